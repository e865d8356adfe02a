#pragma once
// The record of one page of the page list. Its page tag is its index in the
// page-record list (TScanInfoList).
#include "TRectangle.h"
#include "VelmaroProperty.h"

#include <QString>

class TScanInfo {
public:
    VELMARO_PROPERTY(int, Brightness)
    VELMARO_PROPERTY(int, Contrast)
    // Crop frame in pixels of the page image: Left = x, Top = y,
    // Right = width, Bottom = height.
    VELMARO_OWNED(TRectangle, CropPos)
    VELMARO_PROPERTY(int, BrushSize)
    // Degrees applied when the page is shown.
    VELMARO_PROPERTY(int, Rotate)
    // The user moved or resized the crop frame.
    VELMARO_PROPERTY(bool, CropDataYES)
    // The file the page comes from (a page file in scandocs, or an opened file)
    // and the index of the page or frame inside it, from 0.
    VELMARO_PROPERTY(QString, MultiPageFilePath)
    VELMARO_PROPERTY(int, MultiPageFileIndex)
    // The page has an edited copy "<tag>.bmp" in the tmp folder.
    VELMARO_PROPERTY(bool, BrushYES)
    VELMARO_PROPERTY(int, Width)
    VELMARO_PROPERTY(int, Height)
    // 1 when a non-zero brightness or contrast is applied on export, else 0.
    VELMARO_PROPERTY(int, ContrastBrightnessZERRO)
};
