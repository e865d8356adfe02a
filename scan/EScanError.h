#pragma once
// A failure reported by a scanner or the SANE library. It carries the SANE
// status and a detail text (SANE's own text for the status, and what the
// program knows besides: the option name, the page number); what() is the
// program's own English words for the status followed by the detail, which
// the command line prints. The window shows LocalizeText(ScanStatusKey())
// followed by Detail() instead.
//
// Status() is SANE_STATUS_GOOD for a fault found by the program itself (a
// frame that ends early, parameters that make no sense): key
// "ScanErrorBadData".
//
// Keys and English texts (the default string table holds the same):
//   SANE_STATUS_DEVICE_BUSY    ScanErrorDeviceBusy    "The scanner is busy."
//   SANE_STATUS_JAMMED         ScanErrorJammed        "The paper is jammed in the scanner."
//   SANE_STATUS_COVER_OPEN     ScanErrorCoverOpen     "The scanner's cover is open."
//   SANE_STATUS_NO_DOCS        ScanErrorNoDocs        "There are no documents in the feeder."
//   SANE_STATUS_IO_ERROR       ScanErrorIOError       "The scanner cannot be reached; check that it is connected and switched on."
//   SANE_STATUS_ACCESS_DENIED  ScanErrorAccessDenied  "Access to the scanner was denied."
//   SANE_STATUS_NO_MEM         ScanErrorNoMem         "The scanner ran out of memory."
//   SANE_STATUS_INVAL          ScanErrorInvalid       "The scanner refused a setting."
//   SANE_STATUS_UNSUPPORTED    ScanErrorUnsupported   "The scanner does not support this."
//   SANE_STATUS_GOOD           ScanErrorBadData       "The scanner sent an incomplete or inconsistent page."
//   anything else              ScanErrorFailed        "The scan failed."
#include "VelmaroError.h"

#include <sane/sane.h>

#include <string>

class EScanError : public EVelmaroError {
public:
    EScanError(SANE_Status status, const std::string& detail);
    SANE_Status Status() const { return FStatus; }
    const std::string& Detail() const { return FDetail; }

private:
    SANE_Status FStatus;
    std::string FDetail;
};

const char* ScanStatusKey(SANE_Status status);
const char* ScanStatusEnglish(SANE_Status status);
