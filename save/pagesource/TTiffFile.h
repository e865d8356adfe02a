#pragma once
// Reading frames of TIFF files with libtiff. Bilevel frames stay 1-bit
// (min-is-white is inverted to our 1 = white; libtiff undoes the fill order
// while decoding); 8-bit RGB and grey frames in strips are read row by row;
// everything else goes through libtiff's RGBA reader to 24 bits. libtiff's
// messages are collected per file (never printed). Its errors are raised as
// EVelmaroError with the file's path. Its warnings while a frame's pixels are
// decoded (a fax row cut short, a strip that decodes to too few bytes) mean
// lost data: the frame is raised as EPageDamaged with what was decoded;
// warnings about the directory (an unknown tag, tags out of order) are not.
//
// Before a frame is allocated its size is checked against TPageLimits, and
// its strips or tiles must lie inside the file and be large enough to hold
// the rows they claim for their compression.
//
// One object reads one file from one thread at a time.
#include "TIEBitmap.h"

#include <cstdint>
#include <functional>
#include <string>

struct tiff;

class TTiffFile {
public:
    // Opens the file; throws EVelmaroError when it is not a readable TIFF.
    explicit TTiffFile(std::string path);
    ~TTiffFile();
    TTiffFile(const TTiffFile&) = delete;
    TTiffFile& operator=(const TTiffFile&) = delete;

    // The number of frames. Throws EVelmaroError when the chain of frames is
    // broken (a damaged or cut file), since frames would silently be missing.
    int FrameCount();
    // The frames that can be reached before a break in the chain (all of
    // them in a sound file); never throws. For showing what can be shown of
    // a damaged file before reporting it.
    int ReadableFrameCount();
    // Frame `index` counted from 0; throws when it is missing or unreadable.
    TIEBitmap ReadFrame(int index);

    const std::string& Path() const { return FPath; }

private:
    // What libtiff said through the handlers of this file.
    struct TMessages {
        std::string Error;     // first error since it was last cleared
        std::string Warning;   // first warning while Decoding
        bool Decoding = false; // pixels are being decoded
    };

    [[noreturn]] void Fail(const std::string& what);
    std::string Reason(const std::string& text) const;
    // Refuses a frame whose strips or tiles cannot hold what it claims.
    void CheckData(uint32_t w, uint32_t h);
    TIEBitmap ReadBilevel(bool minIsWhite);
    TIEBitmap ReadContig8(int samples);
    TIEBitmap ReadRGBA();
    // Decodes the frame's strips and hands each packed row to `row`. Returns
    // the rows handed over; fewer than the height when a strip was damaged,
    // with the reason in `damage`.
    uint32_t ForEachStripRow(std::size_t rowBytes, const std::function<void(uint32_t y, const uint8_t* row)>& row,
                             std::string& damage);
    // Fills the rows not decoded white and raises the frame as damaged.
    [[noreturn]] void Damaged(TIEBitmap& partial, uint32_t rowsDone, const std::string& reason);

    std::string FPath;
    tiff* FTif = nullptr;
    TMessages FMessages;
    int FFrame = 0;          // the frame being read, from 0
    int FCount = -1;
    std::string FCountError; // why the chain of frames ended early
};
