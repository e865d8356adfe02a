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

TIEPDFObject* TIEPDFArrayObject::Add(TIEPDFObject* item)
{
    Items.emplace_back(item);
    return item;
}

void TIEPDFArrayObject::AddInteger(int64_t value) { Add(new TIEPDFIntegerObject(value)); }
void TIEPDFArrayObject::AddName(std::string value) { Add(new TIEPDFNameObject(std::move(value))); }
void TIEPDFArrayObject::AddRef(int32_t objNumber) { Add(new TIEPDFRefObject(objNumber, 0)); }
