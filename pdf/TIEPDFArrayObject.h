#pragma once
// An array, written "[" + each item followed by a space + "]", so [0 0 595 842 ].
// Owns its items (see TIEPDFObject).
#include "TIEPDFObject.h"

#include <vector>

class TIEPDFArrayObject : public TIEPDFObject {
public:
    TIEPDFArrayObject() = default;
    void Write(TStream& stream) override;

    // Takes ownership of `item`; returns it.
    TIEPDFObject* Add(TIEPDFElement item);
    template <class T> T* Add(std::unique_ptr<T> item)
    {
        T* added = item.get();
        Add(TIEPDFElement(std::move(item)));
        return added;
    }
    void AddInteger(int64_t value);
    void AddName(std::string value);
    void AddRef(int32_t objNumber);

    std::size_t Count() const { return Items.size(); }
    TIEPDFObject* Item(std::size_t i) const { return Items[i].get(); }

    std::vector<TIEPDFElement> Items;
};
