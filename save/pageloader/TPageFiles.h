#pragma once
// The page readers behind TPageLoader, as one interface: a program either
// holds them itself or takes them from the module velmaro-pagefiles.so (see
// TModuleLoader). They bring Qt's image formats and Poppler, whose forty-odd
// libraries would otherwise be mapped at the start of every command, though
// a scan never opens a file.
//
// The rule: a program that holds the PDF reader (TPdfFile: the window, the
// tests of the readers) uses its own readers for all page loading, since
// Poppler reports its messages through one function per process, which only
// one copy of the reader can own. velmaro-cli holds none and loads the module
// on the first file it opens.
//
// Threads: one object serves one thread at a time, like TPageLoader.
#include "TIEBitmap.h"
#include "TPageLimits.h"

#include <QString>

#include <atomic>
#include <memory>
#include <string>

class TPageFiles {
public:
    virtual ~TPageFiles() = default;

    // The caller's load cancel flag (TLoadCancel) and page limits, given
    // before every call: readers in the module keep their own copy of them.
    virtual void Share(const std::atomic<bool>* cancel, const TPageLimits& limits) = 0;
    // As TPageLoader's members of the same names.
    virtual TIEBitmap Load(const QString& path, int index) = 0;
    virtual int PageCount(const QString& path) = 0;
    virtual int ReadablePageCount(const QString& path, std::string& damage) = 0;
    virtual void Close() = 0;

    using TFactory = TPageFiles* (*)();
    // Called once, before main, where the PDF reader is linked in.
    static void UseInProcess(TFactory factory);
    // New readers: the program's own when it has them, else the module's.
    // Throws EVelmaroError when the module cannot be loaded.
    static std::unique_ptr<TPageFiles> New();

    // The module's file and its factory (extern "C", returns new readers).
    static constexpr char kFileName[] = "velmaro-pagefiles.so";
    static constexpr char kNewPageFiles[] = "VelmaroNewPageFiles";
};
