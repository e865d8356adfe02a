#pragma once
// Four 32-bit integers addressed by index: Left (0), Top (1), Right (2),
// Bottom (3). The scan area stores corners in them; a page's crop frame
// stores x, y, width and height.
#include <cstdint>

class TRectangle {
public:
    TRectangle() = default;  // all four 0
    TRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // -1 for an index outside 0..3.
    int32_t GetCoord(int index) const;
    // An index outside 0..3 changes nothing.
    void SetCoord(int index, int32_t value);

    int32_t Left() const { return fCoords[0]; }
    int32_t Top() const { return fCoords[1]; }
    int32_t Right() const { return fCoords[2]; }
    int32_t Bottom() const { return fCoords[3]; }
    void SetLeft(int32_t v) { fCoords[0] = v; }
    void SetTop(int32_t v) { fCoords[1] = v; }
    void SetRight(int32_t v) { fCoords[2] = v; }
    void SetBottom(int32_t v) { fCoords[3] = v; }

    bool operator==(const TRectangle&) const = default;

private:
    int32_t fCoords[4] = {0, 0, 0, 0};
};
