#include "TIEPDFBooleanObject.h"

#include "PDFFormat.h"

void TIEPDFBooleanObject::Write(TStream& stream) { PDFWrite(stream, Value ? "true" : "false"); }
