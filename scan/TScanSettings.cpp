/*
 * Divides the prescan corners by the prescan's dpi, so left 150 at 75 dpi gives 2 inches; a dpi of
 * zero or less returns an all-zero area.
 */
#include "TScanSettings.h"

TScanAreaInches AreaFromPrescan(int left, int top, int right, int bottom, int prescanDpiX, int prescanDpiY)
{
    TScanAreaInches a;
    if (prescanDpiX <= 0 || prescanDpiY <= 0) return a;
    a.Left = double(left) / prescanDpiX;
    a.Top = double(top) / prescanDpiY;
    a.Width = double(right - left) / prescanDpiX;
    a.Height = double(bottom - top) / prescanDpiY;
    return a;
}
