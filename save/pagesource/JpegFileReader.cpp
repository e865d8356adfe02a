#include "JpegFileReader.h"

#include "EPageDamaged.h"
#include "TPageLimits.h"
#include "VelmaroError.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct TJpegErrorState {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated; // the file ended before the image data did
    bool damaged;   // a warning about lost data (message holds the first)
};

void OnError(j_common_ptr cinfo)
{
    auto* st = reinterpret_cast<TJpegErrorState*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, st->message);
    std::longjmp(st->jump, 1);
}

// Warnings that mean pixels were lost: libjpeg goes on and fills what it
// could not decode with grey, which must never pass for the page. Warnings
// about metadata (an unknown JFIF revision, a bad ICC marker) are not damage.
bool LosesData(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:       // a scan cut short, even when an EOI follows
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
        return true;
    default:
        return false;
    }
}

void OnMessage(j_common_ptr cinfo, int level)
{
    if (level != -1 || !LosesData(cinfo->err->msg_code)) return;
    auto* st = reinterpret_cast<TJpegErrorState*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) st->truncated = true;
    if (!st->damaged) (*cinfo->err->format_message)(cinfo, st->message);
    st->damaged = true;
}

// Errors jump back to the caller's setjmp; warnings about lost data are noted.
void UseErrorState(jpeg_decompress_struct* cinfo, TJpegErrorState* st)
{
    cinfo->err = jpeg_std_error(&st->pub);
    st->pub.error_exit = OnError;
    st->pub.emit_message = OnMessage;
}

struct THeader {
    int width = 0, height = 0, components = 0, dpiX = 0, dpiY = 0;
    bool cmyk = false;
    uint64_t needed = 0;  // fewest bytes the scans could take
    int rowsDone = 0;     // rows decoded before damage
};

enum TDecodeResult { kDecoded = 0, kLibjpegError = 1, kNoMemory = 2, kRefused = 3 };

// Everything between setjmp and its end is C: no object with a destructor
// lives in this frame, so a longjmp out of libjpeg skips nothing. A page
// beyond `limits` or `available` bytes is refused (kRefused) from its header,
// before anything is allocated; the caller says why.
int DecodeJpeg(std::FILE* file, TJpegErrorState* st, const TPageLimits* limits, uint64_t available, THeader* header,
               TIEBitmap* out)
{
    jpeg_decompress_struct cinfo;
    UseErrorState(&cinfo, st);
    if (setjmp(st->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return kLibjpegError;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    header->width = int(cinfo.image_width);
    header->height = int(cinfo.image_height);
    header->components = cinfo.num_components;
    // Every block of the first component is coded with a bit at least in a
    // Huffman-coded file; arithmetic coding can take less and is not judged.
    if (!cinfo.arith_code && cinfo.num_components > 0)
        header->needed = uint64_t(cinfo.comp_info[0].width_in_blocks) * cinfo.comp_info[0].height_in_blocks / 16;
    const uint64_t w = cinfo.image_width, h = cinfo.image_height;
    if (w == 0 || h == 0 || w > uint64_t(limits->MaxSide) || h > uint64_t(limits->MaxSide) ||
        w * h > uint64_t(limits->MaxPixels) || available < header->needed) {
        jpeg_destroy_decompress(&cinfo);
        return kRefused;
    }
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        if (cinfo.density_unit == 1) {
            header->dpiX = cinfo.X_density;
            header->dpiY = cinfo.Y_density;
        } else if (cinfo.density_unit == 2) {
            header->dpiX = int(cinfo.X_density * 2.54 + 0.5);
            header->dpiY = int(cinfo.Y_density * 2.54 + 0.5);
        }
    }
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        header->cmyk = true; // left to the general reader
        jpeg_destroy_decompress(&cinfo);
        return kDecoded;
    }
    cinfo.out_color_space = JCS_EXT_BGR; // libjpeg-turbo writes our row layout directly
    jpeg_start_decompress(&cinfo);
    try {
        out->AllocateForDecoder(int(cinfo.output_width), int(cinfo.output_height), TIEPixelFormat::ie24RGB);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        return kNoMemory;
    }
    // The page ends at the first row decoded after data was lost.
    while (cinfo.output_scanline < cinfo.output_height && !st->damaged) {
        JSAMPROW row = out->Scanline(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (!st->damaged) header->rowsDone = int(cinfo.output_scanline);
    }
    if (!st->damaged) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return kDecoded;
}

// A row at an eighth of libjpeg's largest side (65500), four components.
constexpr std::size_t CheckRowBytes = 8192 * 4;

// Decodes at an eighth of the size, row by row, until the end or the first
// lost data. Returns false when libjpeg gave up (its message in `st`). C only
// between setjmp and the end, as above.
bool CheckJpegData(const uint8_t* data, std::size_t size, TJpegErrorState* st, JSAMPLE* row)
{
    jpeg_decompress_struct cinfo;
    UseErrorState(&cinfo, st);
    if (setjmp(st->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_calc_output_dimensions(&cinfo);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height && !st->damaged) jpeg_read_scanlines(&cinfo, &row, 1);
    if (!st->damaged) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

TIEBitmap ReadJpegFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw EVelmaroError(std::strerror(errno), path);
    struct stat fs {};
    const uint64_t available = ::fstat(fileno(f), &fs) == 0 ? uint64_t(fs.st_size) : UINT64_MAX;
    const TPageLimits limits = TPageLimits::Current();
    TJpegErrorState st{};
    THeader header;
    TIEBitmap out;
    const int rc = DecodeJpeg(f, &st, &limits, available, &header, &out);
    std::fclose(f);
    if (rc == kRefused) {
        TPageLimits::Check(uint64_t(header.width), uint64_t(header.height), path, 1);
        TPageLimits::CheckData(uint64_t(header.width), uint64_t(header.height), available, header.needed, path, 1);
    }
    if (rc == kNoMemory)
        throw EVelmaroError("not enough memory for page 1 (" + std::to_string(header.width) + " x " +
                                std::to_string(header.height) + " pixels)",
                            path);
    if (rc != kDecoded) throw EVelmaroError(std::string("not a readable JPEG file: ") + st.message, path);
    if (st.damaged) {
        // The rows libjpeg filled in after the damage are not the page's.
        for (int y = header.rowsDone; y < out.Height(); ++y) std::memset(out.Scanline(y), 0xFF, out.RowLen());
        out.DpiX = header.dpiX;
        out.DpiY = header.dpiY;
        throw EPageDamaged(std::string(st.truncated ? "the JPEG data is cut short: " : "the JPEG data is damaged: ") +
                               st.message,
                           path, 1, std::move(out));
    }
    if (header.cmyk) return {};
    out.DpiX = header.dpiX;
    out.DpiY = header.dpiY;
    return out;
}

std::string JpegDataDamage(const uint8_t* data, std::size_t size)
{
    std::vector<JSAMPLE> row(CheckRowBytes);
    TJpegErrorState st{};
    if (!CheckJpegData(data, size, &st, row.data())) return std::string("the JPEG data cannot be read: ") + st.message;
    if (st.damaged)
        return std::string(st.truncated ? "the JPEG data is cut short: " : "the JPEG data is damaged: ") + st.message;
    return {};
}
