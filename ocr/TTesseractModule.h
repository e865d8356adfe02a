#pragma once
// Tesseract lives in a module of its own (velmaro-tesseract.so), loaded on
// the first page that needs it (see TModuleLoader): the library and the
// thirty-odd libraries it brings (network, archives, cryptography) would
// otherwise cost every command a dozen milliseconds at its start.
#include <memory>
#include <string>

struct Pix;
struct TOcrPage;

// One engine with the data of its languages loaded.
class TTextReader {
public:
    virtual ~TTextReader() = default;
    // Reads the words of pix (the caller's) into page's lines and words; the
    // resolution, when above 0, is the engine's source resolution. cancel
    // (with cancelThis) is asked between words. Returns the engine's code:
    // 0 when the page was read. Throws what the engine throws (bad_alloc).
    virtual int Read(Pix* pix, int dpi, bool (*cancel)(void*, int), void* cancelThis, TOcrPage& page) = 0;
};

// The engine's orientation check alone (the legacy engine's "osd" data).
class TOrientationReader {
public:
    virtual ~TOrientationReader() = default;
    // The counter-clockwise turn that sets the text of pix upright, and the
    // engine's confidence in it; false when the engine cannot tell.
    virtual bool Detect(Pix* pix, int dpi, int& degrees, float& confidence) = 0;
};

namespace TTesseractModule {

// The engine for `languages` ("eng+deu") with data from folder `dir`; null
// when the engine cannot load that data. Throws EVelmaroError when the
// module cannot be loaded.
std::unique_ptr<TTextReader> NewTextReader(const std::string& dir, const std::string& languages);
// The orientation check with data from `dir`; null when its data cannot be
// loaded. Throws like NewTextReader.
std::unique_ptr<TOrientationReader> NewOrientationReader(const std::string& dir);

// What the module exports (extern "C", looked up by these names): the
// readers above, made with new; null where the factories return null.
using TNewTextReader = TTextReader* (*)(const char* dir, const char* languages);
using TNewOrientationReader = TOrientationReader* (*)(const char* dir);
inline constexpr const char kFileName[] = "velmaro-tesseract.so";
inline constexpr const char kNewTextReader[] = "VelmaroNewTextReader";
inline constexpr const char kNewOrientationReader[] = "VelmaroNewOrientationReader";

} // namespace TTesseractModule
