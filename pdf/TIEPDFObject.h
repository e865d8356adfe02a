#pragma once
// The base of the PDF objects a document is built from.
//
// A subclass holds one kind of PDF value and implements Write, which appends
// the value's exact text at the stream's current position (never a trailing
// line feed; the container or the body writer adds separators). Write throws
// EVelmaroError when the stream takes fewer bytes than given.
//
// Ownership: a container (array, dictionary) owns its elements through
// std::unique_ptr and destroys them with itself; nothing is ever lent to a
// container. Indirect objects are owned by the document (TIEPDFBuilder) and
// are referred to from containers only through TIEPDFRefObject values, by
// object number; the document's list in numbering order does not own.
#include <cstdint>
#include <memory>

class TStream;

class TIEPDFObject {
public:
    virtual ~TIEPDFObject() = default;
    virtual void Write(TStream& stream) = 0;

    int32_t Index = 0;    // object number once registered as indirect, else 0
    int64_t Position = 0; // offset of its text in the output (of its "obj" line when indirect)
};

// An element of a container, owned by it.
using TIEPDFElement = std::unique_ptr<TIEPDFObject>;
