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

// A buffered stream on a POSIX file descriptor.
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

private:
    int FFd = -1;
    std::string FPath;
    uint64_t FPos = 0;        // logical position
    uint64_t FFileSize = 0;   // size on disk, without the buffer
    std::vector<uint8_t> FBuf;
    uint64_t FBufStart = 0;   // file offset of FBuf[0]
    bool FFailed = false;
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

// Writes a file under a temporary name beside the target and renames it over
// the target only on Commit(). If the writer is destroyed without Commit(), or
// Commit() fails, the temporary file is removed and the target is untouched.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& targetPath);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    TFileStream& Stream() { return *FStream; }
    // Flushes, syncs, closes and renames over the target; throws EVelmaroError.
    void Commit();
    const std::string& TargetPath() const { return FTarget; }
    const std::string& TempPath() const { return FTemp; }

private:
    std::string FTarget;
    std::string FTemp;
    TFileStream* FStream = nullptr;
    bool FDone = false;
};
