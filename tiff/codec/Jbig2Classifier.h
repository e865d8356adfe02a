#pragma once
// Sorts distinct component bitmaps into classes of near matches: glyphs of
// about the same size (each side within two pixels) that differ in few
// pixels once aligned. The first bitmap of a class stands for it; the others
// are coded against it by refinement, so a class is never lossy, only a
// guess of what codes cheaply.
//
// Contract: Add() takes each distinct bitmap once, in the order they are
// met, and tells which class it joins and where the class's first bitmap
// lies over it; Find() asks the same without adding. Bitmaps wider than 64
// pixels, or with fewer than kMinBlack black pixels, always start a class of
// their own.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class TJbig2Bitmap;

class TJbig2Classifier {
public:
    struct TMatch {
        int cls = 0;
        // Where the class's first bitmap lies: its pixel (x - dx, y - dy)
        // beside pixel (x, y) of the bitmap added. 0 for that bitmap itself.
        int dx = 0;
        int dy = 0;
    };

    static constexpr std::size_t kMinBlack = 8;

    TJbig2Classifier();
    // `percent`: the most pixels (of the added bitmap's black ones) two
    // members may differ in.
    explicit TJbig2Classifier(int percent);

    // `alone`: the bitmap starts a class of its own whatever it is near.
    TMatch Add(const TJbig2Bitmap& bitmap, bool alone = false);
    // The class the bitmap would join, without adding it; cls is -1 when it
    // would start one of its own.
    TMatch Find(const TJbig2Bitmap& bitmap);
    int Classes() const { return FClasses; }

private:
    struct TShape {
        int cls;
        int width;
        int height;
        std::size_t black;
        std::size_t rows; // first row in FRows
    };
    // Pixels that differ with the shape's top-left corner at (ox, oy) over
    // the w x h bitmap whose rows are `rows`; stops once past `limit`.
    std::size_t Distance(const TShape& s, const uint64_t* rows, int w, int h, int ox, int oy,
                         std::size_t limit) const;
    // Whether a bitmap of this width and black count can join a class.
    static bool Classable(int width, std::size_t black) { return width <= 64 && black >= kMinBlack; }
    // The bitmap's rows into FWork as 64-bit words, the first pixel in the top bit.
    void LoadRows(const TJbig2Bitmap& bitmap);
    // The nearest shape's class within the margin (cls -1 for none), the
    // bitmap's rows left in FWork.
    TMatch Nearest(const TJbig2Bitmap& bitmap, std::size_t black);

    int FPercent;
    int FClasses = 0;
    std::vector<TShape> FShapes;
    std::vector<uint64_t> FRows;
    // Shapes by width and height, each list as (black pixels, shape) in order.
    std::unordered_map<uint32_t, std::vector<std::pair<std::size_t, std::size_t>>> FBySize;
    std::vector<uint64_t> FWork;
};
