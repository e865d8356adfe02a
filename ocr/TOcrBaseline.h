#pragma once
// The line the letters of a text line sit on, through two points in page
// pixels (row 0 at the top). The engine gives one for most lines; a skewed
// scan gives a sloping one.
struct TOcrBaseline {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;

    // The baseline's row at column x (Y1 when the two points share a column).
    double YAt(double x) const
    {
        if (X2 == X1) return Y1;
        return Y1 + (Y2 - Y1) * (x - X1) / double(X2 - X1);
    }
    bool operator==(const TOcrBaseline&) const = default;
};
