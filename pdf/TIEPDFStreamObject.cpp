#include "TIEPDFStreamObject.h"

#include "PDFFormat.h"
#include "TIEPDFIntegerObject.h"
#include "TIEPDFStreamCache.h"

#include <cassert>

TIEPDFStreamObject::TIEPDFStreamObject() { FDict.AddInteger("Length", 0); }

TIEPDFStreamObject::TIEPDFStreamObject(const void* copydata, std::size_t copylength) : TIEPDFStreamObject()
{
    AddContent(copydata, copylength);
}

TIEPDFStreamObject::~TIEPDFStreamObject() = default;

void TIEPDFStreamObject::AddContent(const void* data, std::size_t datalen)
{
    const auto* p = static_cast<const uint8_t*>(data);
    FData.insert(FData.end(), p, p + datalen);
}

void TIEPDFStreamObject::FlushToCache() { FlushToCache(std::make_shared<TIEPDFStreamCache>()); }

void TIEPDFStreamObject::FlushToCache(const std::shared_ptr<TIEPDFStreamCache>& cache)
{
    assert(!IsCached() && "a stream is moved to its temporary file once");
    if (IsCached()) return; // keep the cached data rather than lose it
    FCacheOffset = cache->Append(FData.data(), FData.size());
    FCacheLength = FData.size();
    FCache = cache;
    FData.clear();
    FData.shrink_to_fit();
}

void TIEPDFStreamObject::Write(TStream& stream)
{
    if (auto* length = dynamic_cast<TIEPDFIntegerObject*>(FDict.Get("Length")))
        length->Value = int64_t(DataLength());
    else {
        FDict.Remove("Length");
        FDict.Insert(0, "Length", std::make_unique<TIEPDFIntegerObject>(int64_t(DataLength())));
    }
    FDict.Write(stream);
    PDFWrite(stream, "\nstream\n");
    if (FCache) FCache->CopyTo(FCacheOffset, FCacheLength, stream);
    PDFWrite(stream, FData.data(), FData.size());
    PDFWrite(stream, "\nendstream");
}
