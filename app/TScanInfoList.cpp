#include "TScanInfoList.h"

#include "VelmaroError.h"

#include <string>

int TScanInfoList::Add(std::unique_ptr<TScanInfo> record)
{
    FItems.push_back(record ? std::move(record) : std::make_unique<TScanInfo>());
    return Count() - 1;
}

TScanInfo& TScanInfoList::AddNew()
{
    return *FItems[Add(nullptr)];
}

const TScanInfo& TScanInfoList::Items(int tag) const
{
    if (tag < 0 || tag >= Count())
        throw EVelmaroError("page tag " + std::to_string(tag) + " out of range (" +
                            std::to_string(Count()) + " page records)");
    return *FItems[std::size_t(tag)];
}

TScanInfo& TScanInfoList::Items(int tag)
{
    return const_cast<TScanInfo&>(static_cast<const TScanInfoList*>(this)->Items(tag));
}
