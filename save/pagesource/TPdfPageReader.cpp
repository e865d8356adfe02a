#include "TPdfPageReader.h"

#include "InvertBytes.h"
#include "JpegFileReader.h"
#include "TLoadCancel.h"
#include "VelmaroError.h"

#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <goo/GooString.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Where an image's pixels land on the page, at 72 dots per inch with the
// page's turn applied and the origin at the top left. Image row 0 is the
// top row of the image as stored.
struct TPlacement {
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;   // the image's matrix
    int Width = 0;
    int Height = 0;

    // Points per pixel along the image's columns and rows.
    double ColumnStep() const { return std::hypot(A, B) / Width; }
    double RowStep() const { return std::hypot(C, D) / Height; }
    double FinestDpi() const { return 72.0 / std::min(ColumnStep(), RowStep()); }
    // The image's columns run along the page's x axis (not turned a quarter).
    bool Upright() const { return std::abs(B) < 1e-6 * std::abs(A) && std::abs(C) < 1e-6 * std::abs(D); }
    bool Sideways() const { return std::abs(A) < 1e-6 * std::abs(B) && std::abs(D) < 1e-6 * std::abs(C); }
    void Bounds(double& x0, double& y0, double& x1, double& y1) const
    {
        const double xs[4] = {E, E + A, E + C, E + A + C};
        const double ys[4] = {F, F + B, F + D, F + B + D};
        x0 = *std::min_element(xs, xs + 4);
        x1 = *std::max_element(xs, xs + 4);
        y0 = *std::min_element(ys, ys + 4);
        y1 = *std::max_element(ys, ys + 4);
    }
};

// Interprets a page and keeps what matters for its resolution. In the
// extracting pass it also decodes the page's one image.
class TPageSurvey : public OutputDev {
public:
    explicit TPageSurvey(bool extract, bool checkData = false) : FExtract(extract), FCheckData(checkData) { }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }

    void startPage(int, GfxState* state, XRef*) override
    {
        PageWidth = state->getPageWidth();
        PageHeight = state->getPageHeight();
    }

    void stroke(GfxState*) override { OtherContent = true; }
    void fill(GfxState*) override { OtherContent = true; }
    void eoFill(GfxState*) override { OtherContent = true; }
    void setSoftMask(GfxState*, const double*, bool, Function*, GfxColor*) override { OtherContent = true; }

    void drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int, const Unicode*,
                  int) override
    {
        // Render modes 3 and 7 draw nothing: the text layer of a scanned page.
        if ((state->getRender() & 3) != 3)
            OtherContent = true;
    }

    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                       bool interpolate, bool inlineImg) override
    {
        OtherContent = true;
        Note(state, width, height);
        OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
    }

    void drawMaskedImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap*, bool,
                         Stream*, int, int, bool, bool) override
    {
        OtherContent = true;
        Note(state, width, height);
        CheckData(str);
    }

    void drawSoftMaskedImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap*, bool,
                             Stream*, int, int, GfxImageColorMap*, bool) override
    {
        OtherContent = true;
        Note(state, width, height);
        CheckData(str);
    }

    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                   bool interpolate, const int* maskColors, bool inlineImg) override
    {
        const TPlacement& p = Note(state, width, height);
        if (!inlineImg)
            CheckData(str);
        // Inline images, colour-key masks and see-through images are not
        // the plain scanned image this reader is after.
        if (inlineImg || maskColors || state->getFillOpacity() < 1.0)
            OtherContent = true;
        if (FExtract && Images.size() == 1 && !OtherContent)
            Decode(p, str, colorMap);
        else if (inlineImg)
            OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
    }

    // An image page: exactly one image, nothing else visible, the image
    // covering the page (and not clipped), its columns along one of the
    // page's axes.
    bool ImagePage() const
    {
        if (OtherContent || Images.size() != 1)
            return false;
        const TPlacement& p = Images.front();
        if (!p.Upright() && !p.Sideways())
            return false;
        double x0, y0, x1, y1;
        p.Bounds(x0, y0, x1, y1);
        // Within a pixel (or a point) of each edge of the page, and the
        // clip leaves all of it visible.
        const double tol = std::max(1.0, std::max(p.ColumnStep(), p.RowStep()));
        const auto near = [tol](double a, double b) { return std::abs(a - b) <= tol; };
        if (!near(x0, 0) || !near(y0, 0) || !near(x1, PageWidth) || !near(y1, PageHeight))
            return false;
        return Clip[0] <= tol && Clip[1] <= tol && Clip[2] >= PageWidth - tol && Clip[3] >= PageHeight - tol;
    }

    double PageWidth = 0;
    double PageHeight = 0;
    bool OtherContent = false;
    std::vector<TPlacement> Images;
    double Clip[4] = {0, 0, 0, 0};
    TIEBitmap Pixels;   // the decoded image, as the page shows it
    std::string Error;
    std::string DataDamage; // the first loss found by CheckData

private:
    // Poppler's JPEG decoder reports lost data only on stderr and draws
    // grey instead: the image's JPEG data is checked on its own, from the
    // stream below the DCT filter (the stored bytes, or what a filter before
    // it gives).
    void CheckData(Stream* str)
    {
        if (!FCheckData || !DataDamage.empty() || str->getKind() != strDCT)
            return;
        Stream* jpeg = str->getNextStream();
        if (!jpeg)
            return;
        std::vector<uint8_t> bytes;
        unsigned char chunk[65536];
        jpeg->reset();
        for (int n; (n = jpeg->doGetChars(int(sizeof chunk), chunk)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        jpeg->close();
        const std::string loss = JpegDataDamage(bytes.data(), bytes.size());
        if (!loss.empty())
            DataDamage = "image " + std::to_string(Images.size()) + ": " + loss;
    }

    const TPlacement& Note(GfxState* state, int width, int height)
    {
        const double* m = state->getCTM();
        TPlacement p;
        p.A = m[0];
        p.B = m[1];
        p.C = m[2];
        p.D = m[3];
        p.E = m[4];
        p.F = m[5];
        p.Width = width;
        p.Height = height;
        Images.push_back(p);
        if (Images.size() == 1)
            state->getClipBBox(&Clip[0], &Clip[1], &Clip[2], &Clip[3]);
        return Images.back();
    }

    void Decode(const TPlacement& p, Stream* str, GfxImageColorMap* colorMap)
    {
        const int w = p.Width;
        const int h = p.Height;
        const int nComps = colorMap->getNumPixelComps();
        const int bits = colorMap->getBits();
        GfxColorSpace* space = colorMap->getColorSpace();
        GfxColorSpaceMode mode = space->getMode();
        // An ICC-based image keeps its stored samples, as pdfimages gives
        // them: the profile's alternate space says what they are.
        if (mode == csICCBased) {
            GfxColorSpace* alt = static_cast<GfxICCBasedColorSpace*>(space)->getAlt();
            if (alt)
                mode = alt->getMode();
        }
        const bool greyLike = nComps == 1 && (mode == csDeviceGray || mode == csCalGray);
        const bool rgbLike = nComps == 3 && (mode == csDeviceRGB || mode == csCalRGB);
        // Errors are noted, not thrown: the call comes from inside Poppler.
        if (bits > 8) {
            Error = "the page's image has more than 8 bits per sample";
            return;
        }

        TIEBitmap src;
        if (greyLike && bits == 1) {
            // The packed rows as stored; 1 means white unless Decode says otherwise.
            src.AllocateForDecoder(w, h, TIEPixelFormat::ie1g);
            const bool invert = colorMap->getDecodeLow(0) > colorMap->getDecodeHigh(0);
            const int rowBytes = (w + 7) / 8;
            str->reset();
            for (int y = 0; y < h; ++y) {
                uint8_t* row = src.Scanline(y);
                int got = str->doGetChars(rowBytes, row);
                if (got < 0)
                    got = 0;
                // A stream that ends early reads as white, as Poppler draws it.
                std::memset(row + got, 0xFF, std::size_t(rowBytes - got));
                if (invert)
                    InvertBytes(row, row, std::size_t(rowBytes));
            }
            str->close();
        } else {
            src.AllocateForDecoder(w, h, TIEPixelFormat::ie24RGB);
            ImageStream image(str, w, nComps, bits);
            image.reset();
            const int maxValue = (1 << bits) - 1;
            // Stored samples through the Decode array, one table per component.
            std::vector<uint8_t> table(std::size_t(nComps) * std::size_t(maxValue + 1));
            for (int c = 0; c < nComps; ++c) {
                const double lo = colorMap->getDecodeLow(c);
                const double hi = colorMap->getDecodeHigh(c);
                for (int v = 0; v <= maxValue; ++v) {
                    const double x = std::clamp(lo + (hi - lo) * v / maxValue, 0.0, 1.0);
                    table[std::size_t(c) * std::size_t(maxValue + 1) + std::size_t(v)] =
                        uint8_t(std::lround(x * 255.0));
                }
            }
            std::vector<uint8_t> rgb(std::size_t(w) * 3);
            for (int y = 0; y < h; ++y) {
                unsigned char* in = image.getLine();
                uint8_t* out = src.Scanline(y);
                if (!in) {
                    std::memset(out, 0xFF, std::size_t(w) * 3);
                    continue;
                }
                if (greyLike) {
                    for (int x = 0; x < w; ++x)
                        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = table[in[x]];
                } else if (rgbLike) {
                    const uint8_t* t = table.data();
                    const std::size_t n = std::size_t(maxValue + 1);
                    for (int x = 0; x < w; ++x) {
                        out[3 * x] = t[2 * n + in[3 * x + 2]];
                        out[3 * x + 1] = t[n + in[3 * x + 1]];
                        out[3 * x + 2] = t[in[3 * x]];
                    }
                } else {
                    // Palettes, CMYK, Lab, separations: through Poppler's colour map.
                    for (int x = 0; x < w; ++x) {
                        GfxRGB c;
                        colorMap->getRGB(in + std::size_t(x) * std::size_t(nComps), &c);
                        out[3 * x] = colToByte(c.b);
                        out[3 * x + 1] = colToByte(c.g);
                        out[3 * x + 2] = colToByte(c.r);
                    }
                }
            }
            image.close();
        }
        Pixels = Orient(src, p);
    }

    // Turns and mirrors the image as stored into the page's view of it.
    static TIEBitmap Orient(TIEBitmap src, const TPlacement& p)
    {
        // Image column c runs along (A, B), image row r along (-C, -D): row 0
        // is at the top edge of the unit square (its y = 1).
        const bool sideways = p.Sideways();
        const bool colsForward = sideways ? p.B > 0 : p.A > 0;
        const bool rowsForward = sideways ? -p.C > 0 : -p.D > 0;
        const int w = src.Width();
        const int h = src.Height();
        if (!sideways && colsForward && rowsForward)
            return src;
        const bool bilevel = src.PixelFormat() == TIEPixelFormat::ie1g;
        if (!sideways && colsForward) {
            // Upside down: the rows in reverse order.
            for (int y = 0; y < h / 2; ++y)
                std::swap_ranges(src.Scanline(y), src.Scanline(y) + src.RowBytes(), src.Scanline(h - 1 - y));
            return src;
        }
        TIEBitmap out(sideways ? h : w, sideways ? w : h, src.PixelFormat());
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const int along = colsForward ? c : w - 1 - c;
                const int across = rowsForward ? r : h - 1 - r;
                const int x = sideways ? across : along;
                const int y = sideways ? along : across;
                if (bilevel)
                    out.SetBit(x, y, src.GetBit(c, r));
                else
                    out.SetRGB(x, y, src.GetRGB(c, r));
            }
        }
        return out;
    }

    bool FExtract;
    bool FCheckData;
};

std::string PageName(int index) { return "page " + std::to_string(index + 1); }

} // namespace

struct TPdfPageReader::TImpl {
    std::unique_ptr<PDFDoc> Doc;
    std::string Path;

    void Survey(TPageSurvey& survey, int index)
    {
        if (index < 0 || index >= Doc->getNumPages())
            throw EVelmaroError("there is no page " + std::to_string(index + 1) + " (the file has " +
                                    std::to_string(Doc->getNumPages()) + ")",
                                Path);
        // 72 dots per inch: the survey's coordinates are points. A page of
        // millions of operators stops at a cancel here too.
        Doc->displayPage(&survey, index + 1, 72, 72, 0, false, true, false,
                         [](void*) -> bool { return TLoadCancel::Requested(); });
    }
};

TPdfPageReader::TPdfPageReader(const QString& path) : FImpl(std::make_unique<TImpl>())
{
    FImpl->Path = path.toStdString();
    if (!globalParams)
        throw EVelmaroError("the PDF library is not set up", FImpl->Path);
    FImpl->Doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(FImpl->Path));
    if (!FImpl->Doc->isOk())
        throw EVelmaroError("not a readable PDF file", FImpl->Path);
}

TPdfPageReader::~TPdfPageReader() = default;

int TPdfPageReader::PageCount() const { return FImpl->Doc->getNumPages(); }

TPdfPageLayout TPdfPageReader::Layout(int index, std::string* damage)
{
    TPageSurvey survey(false, damage != nullptr);
    FImpl->Survey(survey, index);
    if (damage)
        *damage = survey.DataDamage;
    TPdfPageLayout l;
    l.PageWidthPt = survey.PageWidth;
    l.PageHeightPt = survey.PageHeight;
    for (const TPlacement& p : survey.Images) {
        double x0, y0, x1, y1;
        p.Bounds(x0, y0, x1, y1);
        l.WidestImagePt = std::max(l.WidestImagePt, x1 - x0);
        l.TallestImagePt = std::max(l.TallestImagePt, y1 - y0);
        l.LargestImageAreaPt = std::max(l.LargestImageAreaPt, (x1 - x0) * (y1 - y0));
    }
    if (survey.ImagePage()) {
        const TPlacement& p = survey.Images.front();
        const bool sideways = p.Sideways();
        l.ImagePage = true;
        l.Width = sideways ? p.Height : p.Width;
        l.Height = sideways ? p.Width : p.Height;
        const double stepX = sideways ? p.RowStep() : p.ColumnStep();
        const double stepY = sideways ? p.ColumnStep() : p.RowStep();
        l.DpiX = int(std::lround(72.0 / stepX));
        l.DpiY = int(std::lround(72.0 / stepY));
        return l;
    }
    // Drawn pages: the plain resolution, or the fine one when an image on
    // the page has more detail than the plain one would keep.
    l.RenderDpi = PlainRenderDpi;
    for (const TPlacement& p : survey.Images)
        if (p.Width > 0 && p.Height > 0 && p.FinestDpi() > PlainRenderDpi + 0.5)
            l.RenderDpi = FineRenderDpi;
    // Poppler's page bitmap: the page size at that resolution, rounded.
    l.Width = int(std::lround(survey.PageWidth * l.RenderDpi / 72.0));
    l.Height = int(std::lround(survey.PageHeight * l.RenderDpi / 72.0));
    l.DpiX = l.DpiY = l.RenderDpi;
    return l;
}

TIEBitmap TPdfPageReader::ReadImagePage(int index)
{
    TPdfPageLayout l = Layout(index);
    if (!l.ImagePage)
        throw EVelmaroError(PageName(index) + " is not a single image", FImpl->Path);
    TPageSurvey survey(true);
    FImpl->Survey(survey, index);
    if (survey.Pixels.IsEmpty())
        throw EVelmaroError(survey.Error.empty() ? "cannot decode the image of " + PageName(index)
                                                 : survey.Error + " (" + PageName(index) + ")",
                            FImpl->Path);
    TIEBitmap out = std::move(survey.Pixels);
    out.DpiX = l.DpiX;
    out.DpiY = l.DpiY;
    return out;
}
