#pragma once
// A dictionary: "<< " + "/key value" LF per entry + ">>". Entries keep their
// insertion order, which is the written order; keys are written as stored.
// Lookups ignore letter case and find the first entry of a key. Owns its
// values (see TIEPDFObject).
#include "TIEPDFObject.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIEPDFDictionaryObject : public TIEPDFObject {
public:
    TIEPDFDictionaryObject() = default;
    void Write(TStream& stream) override;

    // Appends (or, with Insert, places before entry `index`) and takes
    // ownership of `value`; returns it.
    TIEPDFObject* Add(std::string key, TIEPDFElement value);
    TIEPDFObject* Insert(std::size_t index, std::string key, TIEPDFElement value);
    template <class T> T* Add(std::string key, std::unique_ptr<T> value)
    {
        T* added = value.get();
        Add(std::move(key), TIEPDFElement(std::move(value)));
        return added;
    }
    void AddInteger(std::string key, int64_t value);
    void AddReal(std::string key, double value);
    void AddBoolean(std::string key, bool value);
    void AddName(std::string key, std::string value);
    void AddString(std::string key, std::string value);
    void AddRef(std::string key, int32_t objNumber);

    // The first entry of `key` (letter case ignored), or nullptr.
    TIEPDFObject* Get(std::string_view key) const;
    // Removes (and destroys) the first entry of `key`.
    bool Remove(std::string_view key);
    void Clear() { FItems.clear(); }

    std::size_t Count() const { return FItems.size(); }
    const std::string& Key(std::size_t i) const { return FItems[i].first; }
    TIEPDFObject* Value(std::size_t i) const { return FItems[i].second.get(); }

private:
    std::vector<std::pair<std::string, TIEPDFElement>> FItems;
};
