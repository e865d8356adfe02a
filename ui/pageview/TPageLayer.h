#pragma once
// One layer of the page view. Layer 0 is the page itself: it always lies at
// (0, 0) with the size of the page image. Layers above it (layer 1 is the
// crop frame) are rectangles in page pixels that draw no picture of their
// own: the view paints them through its draw-layer handler, or, without one,
// by drawing the part of the page that lies under them.

struct TPageLayer {
    // Position and size in page pixels (doubles, so that dragging at any zoom
    // keeps sub-pixel precision; callers round when they record a rectangle).
    double PosX = 0;
    double PosY = 0;
    double Width = 0;
    double Height = 0;

    bool Visible = true;
    // 0.0 (invisible) to 1.0 (opaque).
    double Opacity = 1.0;
    // Whether a click can pick the layer (the page layer is not selectable
    // while the frame is edited).
    bool Selectable = true;
    // Whether the view draws the layer's grips (and, with the default
    // painting, its outline).
    bool ShowBox = true;
};
