#include "TIEPDFNameObject.h"

#include "PDFFormat.h"

void TIEPDFNameObject::Write(TStream& stream) { PDFWrite(stream, "/" + EscapePDFName(Value)); }
