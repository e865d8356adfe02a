#pragma once
// A page whose decoder reported lost data: damaged pixel data, a strip or
// scan cut short, a decoder warning about the data. It is an error like any
// other (the command line exits 1 and writes nothing for it), and it carries
// what was decoded before the damage, so the window can show the page as far
// as it goes and mark it damaged.
#include "TIEBitmap.h"
#include "VelmaroError.h"

#include <memory>
#include <string>

class EPageDamaged : public EVelmaroError {
public:
    // `page` counts from 1; `partial` may be empty when nothing usable was
    // decoded. The message reads "<path>: page <n> is damaged: <reason>".
    EPageDamaged(const std::string& reason, std::string path, int page, TIEBitmap partial = {})
        : EVelmaroError("page " + std::to_string(page) + " is damaged: " + reason, std::move(path)),
          FPage(page), FPartial(std::make_shared<const TIEBitmap>(std::move(partial)))
    {
    }

    int Page() const { return FPage; }
    const TIEBitmap& Partial() const { return *FPartial; }

private:
    int FPage;
    std::shared_ptr<const TIEBitmap> FPartial; // shared: exceptions are copied
};
