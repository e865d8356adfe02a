#pragma once
// Pages of a PDF file rendered by Poppler at 144 dots per inch (the size at
// which pages of opened PDF files are shown and saved), as 24-bit bitmaps.
// Poppler's own messages are collected, not printed, and become the reason of
// the EVelmaroError raised for a file or page that cannot be read.
//
// One object reads one file from one thread at a time.
#include "TIEBitmap.h"

#include <QString>

#include <memory>

namespace Poppler {
class Document;
}

class TPdfFile {
public:
    static constexpr int RenderDpi = 144;

    // Loads the document; throws EVelmaroError when it cannot be read,
    // is locked by a password or has no pages.
    explicit TPdfFile(const QString& path);
    ~TPdfFile();
    TPdfFile(const TPdfFile&) = delete;
    TPdfFile& operator=(const TPdfFile&) = delete;

    int PageCount() const;
    // Page `index` counted from 0.
    TIEBitmap RenderPage(int index);

    const QString& Path() const { return FPath; }

private:
    QString FPath;
    std::unique_ptr<Poppler::Document> FDoc;
};
