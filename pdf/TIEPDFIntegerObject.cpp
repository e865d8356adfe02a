#include "TIEPDFIntegerObject.h"

#include "PDFFormat.h"

void TIEPDFIntegerObject::Write(TStream& stream) { PDFWrite(stream, PDFIntToString(Value)); }
