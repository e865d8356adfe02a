#pragma once
// Byte streams the writers write to (and the TIFF writer reads back from when
// it appends a page).
//
// Contract: Write returns the number of bytes written; a short count means the
// medium failed (full disk, I/O error) and the caller decides what to do (the
// encoders set their abort flag). Errors opening a file throw EVelmaroError.
// Streams are used from one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;
    virtual std::size_t Write(const void* data, std::size_t count) = 0;
    virtual std::size_t Read(void* data, std::size_t count) = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;

    void SeekToEnd() { Seek(Size()); }
    // Write helpers; they return false on a short write.
    bool WriteByte(uint8_t b) { return Write(&b, 1) == 1; }
    bool WriteString(const std::string& s) { return Write(s.data(), s.size()) == s.size(); }
};

// A growable in-memory stream.
class TMemoryStream : public TStream {
public:
    std::size_t Write(const void* data, std::size_t count) override;
    std::size_t Read(void* data, std::size_t count) override;
    void Seek(uint64_t position) override { FPos = position; }
    uint64_t Position() const override { return FPos; }
    uint64_t Size() const override { return FData.size(); }

    const std::vector<uint8_t>& Data() const { return FData; }
    std::vector<uint8_t>& Data() { return FData; }
    std::string AsString() const { return std::string(FData.begin(), FData.end()); }
    void Clear() { FData.clear(); FPos = 0; }

private:
    std::vector<uint8_t> FData;
    uint64_t FPos = 0;
};

// A buffered stream on a POSIX file descriptor. Creating the first one in a
// process sets SIGXFSZ to be ignored (unless the program handles it), so that
// a file-size limit is a failed write with the system's reason, not a silent
// end of the program.
class TFileStream : public TStream {
public:
    enum class Mode { Create, ReadWrite, Read };
    // Opens (Create truncates or creates with mode 0666 & ~umask).
    TFileStream(const std::string& path, Mode mode);
    // Adopts an open descriptor (closed by the destructor).
    TFileStream(int fd, std::string path);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Write(const void* data, std::size_t count) override;
    std::size_t Read(void* data, std::size_t count) override;
    void Seek(uint64_t position) override;
    uint64_t Position() const override { return FPos; }
    uint64_t Size() const override;

    // Writes buffered bytes; false when the medium refused some.
    bool Flush();
    // Flushes and fsyncs; throws EVelmaroError with the system's reason.
    void Sync();
    // Flushes and closes; throws EVelmaroError when buffered data could not be written.
    void Close();
    const std::string& Path() const { return FPath; }
    int Handle() const { return FFd; }
    // The system's error of the first write that failed (0 when none did).
    int WriteError() const { return FErrno; }

private:
    int FFd = -1;
    std::string FPath;
    uint64_t FPos = 0;        // logical position
    uint64_t FFileSize = 0;   // size on disk, without the buffer
    std::vector<uint8_t> FBuf;
    uint64_t FBufStart = 0;   // file offset of FBuf[0]
    bool FFailed = false;
    int FErrno = 0;
};

// A temporary file created exclusively in the system's temporary folder and
// removed from the folder at once, so it vanishes when the stream is closed
// or the process ends, whatever happens.
class TTempFileStream : public TFileStream {
public:
    TTempFileStream();

private:
    explicit TTempFileStream(std::pair<int, std::string> opened);
};

// Writes a file that appears under its name only when complete, so that
// nothing half-written is ever seen under the target's name, and a kill at
// any moment leaves nothing behind in the folder.
//
// The file is created unnamed in the target's folder (O_TMPFILE) and given
// its name on Commit(): linked straight to the target when there is none,
// else linked under a short hidden name and renamed over the target. On a
// file system without unnamed files it is written under a short hidden name
// (".velmaro-XXXXXX", so a target name of 255 bytes still works) that is
// removed on every error path. If the writer is destroyed without Commit(),
// or Commit() fails, the target is untouched and nothing stays behind.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& targetPath);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // The stream's path is the target's, for messages.
    TFileStream& Stream() { return *FStream; }
    // Flushes, syncs, names the file and closes it; throws EVelmaroError.
    void Commit();
    const std::string& TargetPath() const { return FTarget; }
    // The hidden name the data is written under; empty while it has none.
    const std::string& TempPath() const { return FTemp; }
    // False when the folder's file system had no unnamed files.
    bool Unnamed() const { return FUnnamed; }

private:
    std::string FTarget;
    std::string FFolder;
    std::string FTemp;
    TFileStream* FStream = nullptr;
    bool FUnnamed = false;
    bool FDone = false;
};
