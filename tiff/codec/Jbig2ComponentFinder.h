#pragma once
// Connected components (8-connected black pixels) of a page, found from the
// black runs of each row.
//
// Contract: Find() labels the whole page; components whose bounding box is
// at most maxSize wide and high come back with their own pixels only (pixels
// of other components inside the same box are not in their bitmap), larger
// ones are left out. Work space is kept between calls.
#include <cstdint>
#include <vector>

#include "Jbig2Bitmap.h"

struct TJbig2Component {
    int x = 0; // top-left corner of the bounding box on the page
    int y = 0;
    TJbig2Bitmap bitmap;
};

class TJbig2ComponentFinder {
public:
    std::vector<TJbig2Component> Find(const TJbig2Bitmap& page, int maxSize);

private:
    struct TRun {
        int x0;
        int x1; // inclusive
        int y;
    };
    int Root(int i);
    void Join(int a, int b);
    static void RowRuns(const uint8_t* row, int width, int y, std::vector<TRun>& out);

    std::vector<TRun> FRuns;
    std::vector<int> FParent;
};
