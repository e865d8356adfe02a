#include "TIEPDFStringObject.h"

#include "PDFFormat.h"

void TIEPDFStringObject::Write(TStream& stream) { PDFWrite(stream, "(" + EscapePDFString(Value) + ")"); }
