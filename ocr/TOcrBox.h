#pragma once
// A rectangle in page pixels: row 0 is the top row, Right and Bottom are one
// past the last column and row the box covers.
struct TOcrBox {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TOcrBox&) const = default;
};
