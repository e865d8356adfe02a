#pragma once
// Turning a page's crop frame with the page, so that the frame stays on the
// same part of the page. The frame is X, Y, width, height in pixels of the
// page as shown; the page size is the size before the turn. Exact integer
// arithmetic: the frame's corners go where the page's pixels go.
struct TPageFrame {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    int PageWidth = 0;
    int PageHeight = 0;
    bool operator==(const TPageFrame&) const = default;
};

// Quarter turn clockwise (a right turn, 270 degrees counter-clockwise).
TPageFrame VertexRotate270(const TPageFrame& frame);
// Quarter turn counter-clockwise (a left turn).
TPageFrame VertexRotate90(const TPageFrame& frame);
