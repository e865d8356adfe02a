#pragma once
// Reading frames of TIFF files with libtiff. Bilevel frames stay 1-bit
// (min-is-white is inverted to our 1 = white; libtiff undoes the fill order
// while decoding); 8-bit RGB and grey frames in strips are read row by row;
// everything else goes through libtiff's RGBA reader to 24 bits. libtiff's
// errors are collected per file (never printed) and raised as EVelmaroError
// with the file's path; its warnings are dropped.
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
    [[noreturn]] void Fail(const std::string& what);
    TIEBitmap ReadBilevel(bool minIsWhite);
    TIEBitmap ReadContig8(int samples);
    TIEBitmap ReadRGBA();
    // Decodes the frame's strips and hands each packed row to `row`.
    void ForEachStripRow(std::size_t rowBytes, const std::function<void(uint32_t y, const uint8_t* row)>& row);

    std::string FPath;
    tiff* FTif = nullptr;
    std::string FError; // first error libtiff reported since the last call
    int FCount = -1;
    std::string FCountError; // why the chain of frames ended early
};
