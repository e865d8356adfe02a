#pragma once
// The page-record list (dictionary3 of the settings object). It owns its
// records; records are only appended, so a page's tag (its index) never
// changes until the list is replaced.
#include "TScanInfo.h"

#include <memory>
#include <vector>

class TScanInfoList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Appends and returns the new record's tag.
    int Add(std::unique_ptr<TScanInfo> record);
    // Appends a new record and returns it; its tag is Count() - 1.
    TScanInfo& AddNew();
    // Throws EVelmaroError (range error) for a tag outside 0 .. Count() - 1.
    TScanInfo& Items(int tag);
    const TScanInfo& Items(int tag) const;
    TScanInfo& operator[](int tag) { return Items(tag); }
    const TScanInfo& operator[](int tag) const { return Items(tag); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TScanInfo>> FItems;
};
