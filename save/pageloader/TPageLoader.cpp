#include "TPageLoader.h"

#include "TLoadCancel.h"
#include "TPageFiles.h"

TPageLoader::TPageLoader() = default;
TPageLoader::~TPageLoader() = default;

TPageFiles& TPageLoader::Files()
{
    if (!FFiles) FFiles = TPageFiles::New();
    FFiles->Share(TLoadCancel::Watched(), TPageLimits::Current());
    return *FFiles;
}

TIEBitmap TPageLoader::Load(const QString& path, int index) { return Files().Load(path, index); }

int TPageLoader::PageCount(const QString& path) { return Files().PageCount(path); }

int TPageLoader::ReadablePageCount(const QString& path, std::string& damage)
{
    return Files().ReadablePageCount(path, damage);
}

void TPageLoader::Close()
{
    if (FFiles) FFiles->Close();
}

TIEBitmap LoadPage(const QString& path, int index)
{
    TPageLoader loader;
    return loader.Load(path, index);
}

int PageCountOf(const QString& path)
{
    TPageLoader loader;
    return loader.PageCount(path);
}
