#include "TIEPDFDictionaryObject.h"

#include "PDFFormat.h"
#include "TIEPDFBooleanObject.h"
#include "TIEPDFIntegerObject.h"
#include "TIEPDFNameObject.h"
#include "TIEPDFRealObject.h"
#include "TIEPDFRefObject.h"
#include "TIEPDFStringObject.h"

#include <algorithm>

void TIEPDFDictionaryObject::Write(TStream& stream)
{
    PDFWrite(stream, "<< ");
    for (auto& [key, value] : FItems) {
        PDFWrite(stream, "/" + key + " ");
        value->Write(stream);
        PDFWrite(stream, "\n");
    }
    PDFWrite(stream, ">>");
}

TIEPDFObject* TIEPDFDictionaryObject::Add(std::string key, TIEPDFElement value)
{
    FItems.emplace_back(std::move(key), std::move(value));
    return FItems.back().second.get();
}

TIEPDFObject* TIEPDFDictionaryObject::Insert(std::size_t index, std::string key, TIEPDFElement value)
{
    index = std::min(index, FItems.size());
    const auto at = FItems.emplace(FItems.begin() + std::ptrdiff_t(index), std::move(key), std::move(value));
    return at->second.get();
}

void TIEPDFDictionaryObject::AddInteger(std::string key, int64_t value)
{
    Add(std::move(key), std::make_unique<TIEPDFIntegerObject>(value));
}
void TIEPDFDictionaryObject::AddReal(std::string key, double value)
{
    Add(std::move(key), std::make_unique<TIEPDFRealObject>(value));
}
void TIEPDFDictionaryObject::AddBoolean(std::string key, bool value)
{
    Add(std::move(key), std::make_unique<TIEPDFBooleanObject>(value));
}
void TIEPDFDictionaryObject::AddName(std::string key, std::string value)
{
    Add(std::move(key), std::make_unique<TIEPDFNameObject>(std::move(value)));
}
void TIEPDFDictionaryObject::AddString(std::string key, std::string value)
{
    Add(std::move(key), std::make_unique<TIEPDFStringObject>(std::move(value)));
}
void TIEPDFDictionaryObject::AddRef(std::string key, int32_t objNumber)
{
    Add(std::move(key), std::make_unique<TIEPDFRefObject>(objNumber, 0));
}

TIEPDFObject* TIEPDFDictionaryObject::Get(std::string_view key) const
{
    for (const auto& [k, v] : FItems)
        if (SameTextIgnoringCase(k, key)) return v.get();
    return nullptr;
}

bool TIEPDFDictionaryObject::Remove(std::string_view key)
{
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [&](const auto& e) { return SameTextIgnoringCase(e.first, key); });
    if (it == FItems.end()) return false;
    FItems.erase(it);
    return true;
}
