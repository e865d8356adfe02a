#pragma once
// Shrinking an 8-bit grey page for display: every output pixel is the mean
// of the source area it covers (partly covered pixels by their share), so
// thin strokes of a 1-bit page turn grey instead of vanishing or breaking up.
// Qt's own smooth scaling takes the grey page through a 32-bit copy first;
// this reads the grey bytes directly and writes the 32-bit result the
// painter blits without conversion.
#include <QImage>

// gray must be Format_Grayscale8; width and height at most its size (and at
// least 1). Returns a Format_RGB32 image of that size.
QImage ShrinkGrayAreaAverage(const QImage& gray, int width, int height);
