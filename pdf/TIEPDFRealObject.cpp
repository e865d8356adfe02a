#include "TIEPDFRealObject.h"

#include "PDFFormat.h"

void TIEPDFRealObject::Write(TStream& stream) { PDFWrite(stream, FormatPDFReal(Value)); }
