#include "JpegFileWriter.h"

#include "JPEGEncoder.h"
#include "TStream.h"
#include "VelmaroError.h"

#include <algorithm>
#include <cstring>

int JpegQualityForIndex(int index)
{
    static const int qualities[5] = {100, 75, 50, 25, 0};
    const int q = (index >= 0 && index < 5) ? qualities[index] : qualities[1];
    return std::max(q, 1);
}

void SaveToFileJPEG(const TIEBitmap& bitmap, int quality, int dpi, const std::string& path)
{
    if (bitmap.IsEmpty()) throw EVelmaroError("cannot write an empty page as JPEG", path);
    TJPEGEncodeParams params;
    params.Quality = std::clamp(quality, 1, 100);
    params.ColorSpace = bitmap.PixelFormat() == TIEPixelFormat::ie1g ? ioJPEG_GRAYLEV : ioJPEG_YCbCr;
    params.DpiX = params.DpiY = dpi > 0 ? dpi : 300;
    TAtomicFile file(path);
    try {
        EncodeJPEG(bitmap, params, file.Stream());
    } catch (const EVelmaroError& e) {
        // The system's reason (a full disk, a file-size limit) says more.
        if (const int err = file.Stream().WriteError())
            throw EVelmaroError(std::string("cannot write file: ") + std::strerror(err), path);
        throw EVelmaroError(e.what(), path);
    }
    file.Commit();
}
