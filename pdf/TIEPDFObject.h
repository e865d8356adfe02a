#pragma once
// The base of the PDF objects a document is built from.
//
// A subclass holds one kind of PDF value and implements Write, which appends
// the value's exact text at the stream's current position (never a trailing
// line feed; the container or the body writer adds separators). Write throws
// EVelmaroError when the stream takes fewer bytes than given.
//
// Ownership: a container (array, dictionary) owns its elements and destroys
// them with itself, except an element whose DontFree is set; that element
// belongs to someone else. Indirect objects are owned by the builder and are
// referred to from containers only through TIEPDFRefObject values.
#include <cstdint>
#include <memory>

class TStream;

class TIEPDFObject {
public:
    virtual ~TIEPDFObject() = default;
    virtual void Write(TStream& stream) = 0;

    int32_t Index = 0;     // object number once registered as indirect, else 0
    int64_t Position = 0;  // offset of its text in the output (of its "obj" line when indirect)
    bool DontFree = false; // a container does not destroy it
};

// Deletes an element unless it is marked DontFree.
struct TIEPDFElementDeleter {
    void operator()(TIEPDFObject* object) const
    {
        if (object && !object->DontFree) delete object;
    }
};
using TIEPDFElement = std::unique_ptr<TIEPDFObject, TIEPDFElementDeleter>;
