#include "TRectangle.h"

TRectangle::TRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : fCoords{left, top, right, bottom}
{
}

int32_t TRectangle::GetCoord(int index) const
{
    return (index >= 0 && index < 4) ? fCoords[index] : -1;
}

void TRectangle::SetCoord(int index, int32_t value)
{
    if (index >= 0 && index < 4) fCoords[index] = value;
}
