#include "TIEPDFRawObject.h"

#include "PDFFormat.h"

void TIEPDFRawObject::Write(TStream& stream) { PDFWrite(stream, FText); }
