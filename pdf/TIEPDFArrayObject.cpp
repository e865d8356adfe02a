#include "TIEPDFArrayObject.h"

#include "PDFFormat.h"
#include "TIEPDFIntegerObject.h"
#include "TIEPDFNameObject.h"
#include "TIEPDFRefObject.h"

void TIEPDFArrayObject::Write(TStream& stream)
{
    PDFWrite(stream, "[");
    for (auto& item : Items) {
        item->Write(stream);
        PDFWrite(stream, " ");
    }
    PDFWrite(stream, "]");
}

TIEPDFObject* TIEPDFArrayObject::Add(TIEPDFElement item)
{
    Items.push_back(std::move(item));
    return Items.back().get();
}

void TIEPDFArrayObject::AddInteger(int64_t value) { Add(std::make_unique<TIEPDFIntegerObject>(value)); }
void TIEPDFArrayObject::AddName(std::string value) { Add(std::make_unique<TIEPDFNameObject>(std::move(value))); }
void TIEPDFArrayObject::AddRef(int32_t objNumber) { Add(std::make_unique<TIEPDFRefObject>(objNumber, 0)); }
