#pragma once
// The well-known option names of the SANE standard that the program reads,
// for a build without sane-backends (see sane.h beside it).
#define SANE_NAME_SCAN_MODE "mode"
#define SANE_NAME_BIT_DEPTH "depth"
#define SANE_NAME_SCAN_SOURCE "source"
#define SANE_NAME_SCAN_RESOLUTION "resolution"
#define SANE_NAME_SCAN_X_RESOLUTION "x-resolution"
#define SANE_NAME_SCAN_Y_RESOLUTION "y-resolution"
#define SANE_NAME_SCAN_TL_X "tl-x"
#define SANE_NAME_SCAN_TL_Y "tl-y"
#define SANE_NAME_SCAN_BR_X "br-x"
#define SANE_NAME_SCAN_BR_Y "br-y"
