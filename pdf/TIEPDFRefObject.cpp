#include "TIEPDFRefObject.h"

#include "PDFFormat.h"

void TIEPDFRefObject::Write(TStream& stream)
{
    PDFWrite(stream, PDFIntToString(ObjectNumber) + " " + PDFIntToString(GenerationNumber) + " R");
}
