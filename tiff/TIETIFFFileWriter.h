#pragma once
// Writes a multi-page TIFF file one page at a time, so the caller never has to
// hold more than the page it is adding.
//
// Contract:
//  - The constructor creates a temporary file beside the target (throws
//    EVelmaroError when it cannot). AddPage writes a page at the end of the
//    file. Commit renames the finished file over the target; only then does
//    the target change. Destroying the writer without Commit (an error, the
//    user cancelled) removes the temporary file and leaves the target as it
//    was.
//  - AddPage normalises `params` (the caller sees what is stored) and returns
//    the number of pages in the file, or 0 without writing when
//    Progress().Aborting is set (the caller cancelled). Write failures throw
//    EVelmaroError; the writer is then unusable and Commit throws.
//  - Commit refuses (throws) a file without pages or after a failure.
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
    bool FFailed = false;
};
