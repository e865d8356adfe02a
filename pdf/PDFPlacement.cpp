#include "PDFPlacement.h"

#include <cmath>

int RoundHalfEven(double value)
{
    const double fl = std::floor(value);
    const double diff = value - fl;
    double r = fl;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(fl, 2.0) != 0.0)) r = fl + 1;
    return int(r);
}

TIEPlacementRect PDFPlacementRect(int iw, int ih, int aw, int ah, bool canShrink, bool canEnlarge, bool centerH,
                                  bool centerV)
{
    if (iw == 0 || ih == 0 || aw == 0 || ah == 0) return {};
    int nw = iw, nh = ih;
    if (double(iw) / aw > double(ih) / ah) {
        if ((iw > aw && canShrink) || (iw <= aw && canEnlarge)) {
            const double f = double(aw) / iw;
            nw = RoundHalfEven(iw * f);
            nh = RoundHalfEven(ih * f);
        }
    } else {
        if ((ih > ah && canShrink) || (ih <= ah && canEnlarge)) {
            const double f = double(ah) / ih;
            nh = RoundHalfEven(ih * f);
            nw = RoundHalfEven(iw * f);
        }
    }
    TIEPlacementRect r;
    if (centerH) r.Left = int(std::trunc(aw / 2.0 - nw / 2.0));
    if (centerV) r.Top = int(std::trunc(ah / 2.0 - nh / 2.0));
    r.Right = r.Left + nw;
    r.Bottom = r.Top + nh;
    return r;
}
