#pragma once
// Writes a multi-page TIFF file one page at a time, so the caller never has to
// hold more than the page it is adding.
//
// Contract:
//  - The constructor creates the file, unnamed, in the target's folder
//    (throws EVelmaroError when it cannot; see TAtomicFile). AddPage writes a page at the end of the
//    file. Commit gives the finished file the target's name; only then does
//    the target change. Destroying the writer without Commit (an error, the
//    user cancelled) leaves nothing behind and the target as it was.
//  - AddPage normalises `params` (the caller sees what is stored) and returns
//    the number of pages in the file, or 0 without writing when
//    Progress().Aborting is set (the caller cancelled). Write failures throw
//    EVelmaroError; the writer is then unusable and Commit throws.
//  - Commit refuses (throws) a file without pages or after a failure.
//  - Each page costs the same whatever the page count: the writer keeps the
//    offset of the last directory's link and patches only that.
#include <cstdint>
#include <memory>
#include <string>

class TAtomicFile;
class TIEBitmap;
struct TIOParams;
struct TIEProgressRecord;

class TIETIFFFileWriter {
public:
    // progress: the caller's record (abort flag), or nullptr for the writer's own.
    explicit TIETIFFFileWriter(const std::string& path, TIEProgressRecord* progress = nullptr);
    ~TIETIFFFileWriter();
    TIETIFFFileWriter(const TIETIFFFileWriter&) = delete;
    TIETIFFFileWriter& operator=(const TIETIFFFileWriter&) = delete;

    int AddPage(const TIEBitmap& bitmap, TIOParams& params);
    void Commit();

    int PageCount() const { return FPages; }
    TIEProgressRecord& Progress() { return *FProgress; }

private:
    std::unique_ptr<TAtomicFile> FFile;
    std::unique_ptr<TIEProgressRecord> FOwnProgress;
    TIEProgressRecord* FProgress;
    int FPages = 0;
    uint64_t FLastLink = 0; // link field of the last page's directory
    bool FFailed = false;
};
