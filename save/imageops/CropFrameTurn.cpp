#include "CropFrameTurn.h"

TPageFrame VertexRotate270(const TPageFrame& f)
{
    return {f.PageHeight - (f.Y + f.Height), f.X, f.Height, f.Width, f.PageHeight, f.PageWidth};
}

TPageFrame VertexRotate90(const TPageFrame& f)
{
    return {f.Y, f.PageWidth - (f.X + f.Width), f.Height, f.Width, f.PageHeight, f.PageWidth};
}
