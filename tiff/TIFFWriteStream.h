#pragma once
// The TIFF page writer (module tiffilt): writes one page as a baseline TIFF 6.0
// image file directory, little-endian, and links it into the file's chain.
//
// Contract:
//  - append == false: a new file starts at the stream's current position.
//    append == true: the stream must be positioned at the start of an existing
//    little-endian TIFF; the page is inserted before directory number
//    params.TIFF_ImageIndex, or appended when the index is at or past the end.
//  - params is normalised to what is actually stored (sample layout,
//    compression, photometric) and the caller sees the changes.
//  - Returns the number of pages in the file after the write. Returns 0, with
//    progress.Aborting set and nothing written, when appending to a stream that
//    is not a little-endian TIFF. Returns 0 without writing a directory when
//    progress.Aborting was set by the caller (the page's strips stay behind as
//    unreferenced bytes; earlier pages are intact).
//  - Throws EVelmaroError (after setting progress.Aborting) when the bitmap is
//    empty (nothing written), when the medium refuses bytes, or when the page
//    would need offsets past 4 GiB. In the latter two cases the page gets no
//    directory and earlier pages stay intact.
//  - Leaves the stream positioned after the new directory.
//  - `end`, when given with append == true, says where the chain ends (the
//    offset of the last directory's link field, and the page count) so the
//    page is appended there without walking the chain: a file of n pages
//    then costs n page writes, not n^2 / 2 directory reads. The index in
//    params is not used then. After any successful write the stream's
//    position minus 4 is the new page's link field: the next `end`.
#include "TIOParams.h"

#include <cstdint>

class TIEBitmap;
class TStream;
struct TIEProgressRecord;

struct TTIFFChainEnd {
    uint64_t LinkField = 0; // offset of the 4-byte link of the last directory
    int Pages = 0;          // directories in the chain
};

int TIFFWriteStream(TStream& stream, bool append, const TIEBitmap& bitmap, TIEProgressRecord& progress,
                    TIOParams& params, const TTIFFChainEnd* end = nullptr);
