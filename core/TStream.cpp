#include "TStream.h"

#include "VelmaroError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

// A file-size limit (ulimit -f) would otherwise end the program with SIGXFSZ
// and no message; ignored, it is a write that fails with EFBIG like a full
// disk. A program that handles the signal itself keeps its handler.
void IgnoreFileSizeSignal()
{
    static const bool done = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

std::string SystemReason(int err) { return std::strerror(err); }

// Writes all bytes or reports how many were written before the medium failed.
std::size_t WriteAll(int fd, const uint8_t* data, std::size_t count, uint64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, data + done, count - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;
        done += std::size_t(n);
    }
    return done;
}

} // namespace

// ---- TMemoryStream ---------------------------------------------------------

std::size_t TMemoryStream::Write(const void* data, std::size_t count)
{
    if (count == 0) return 0;
    const uint64_t end = FPos + count;
    if (end > FData.size()) FData.resize(end);
    std::memcpy(FData.data() + FPos, data, count);
    FPos = end;
    return count;
}

std::size_t TMemoryStream::Read(void* data, std::size_t count)
{
    if (FPos >= FData.size()) return 0;
    const std::size_t n = std::min<uint64_t>(count, FData.size() - FPos);
    std::memcpy(data, FData.data() + FPos, n);
    FPos += n;
    return n;
}

// ---- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const std::string& path, Mode mode) : FPath(path)
{
    IgnoreFileSizeSignal();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Read: flags |= O_RDONLY; break;
    }
    FFd = ::open(path.c_str(), flags, 0666);
    if (FFd < 0) throw EVelmaroError("cannot open file: " + SystemReason(errno), path);
    struct stat st {};
    if (::fstat(FFd, &st) == 0) FFileSize = uint64_t(st.st_size);
}

TFileStream::TFileStream(int fd, std::string path) : FFd(fd), FPath(std::move(path))
{
    IgnoreFileSizeSignal();
    struct stat st {};
    if (::fstat(FFd, &st) == 0) FFileSize = uint64_t(st.st_size);
}

TFileStream::~TFileStream()
{
    if (FFd >= 0) {
        Flush();
        ::close(FFd);
    }
}

bool TFileStream::Flush()
{
    if (FBuf.empty()) return !FFailed;
    errno = 0;
    const std::size_t n = WriteAll(FFd, FBuf.data(), FBuf.size(), FBufStart);
    if (n != FBuf.size()) {
        FFailed = true;
        if (!FErrno) FErrno = errno ? errno : ENOSPC; // a write of 0 bytes: the medium is full
    }
    FFileSize = std::max(FFileSize, FBufStart + n);
    FBuf.clear();
    return !FFailed;
}

std::size_t TFileStream::Write(const void* data, std::size_t count)
{
    if (count == 0) return 0;
    if (FFailed) return 0;
    // Keep the buffer contiguous with the logical position.
    if (!FBuf.empty() && FBufStart + FBuf.size() != FPos) {
        if (!Flush()) return 0;
    }
    if (FBuf.empty()) FBufStart = FPos;
    const auto* p = static_cast<const uint8_t*>(data);
    if (FBuf.size() + count > kBufferSize) {
        if (!Flush()) return 0;
        FBufStart = FPos;
        if (count >= kBufferSize) {
            errno = 0;
            const std::size_t n = WriteAll(FFd, p, count, FPos);
            FPos += n;
            FFileSize = std::max(FFileSize, FPos);
            if (n != count) {
                FFailed = true;
                if (!FErrno) FErrno = errno ? errno : ENOSPC;
            }
            return n;
        }
    }
    if (FBuf.capacity() < kBufferSize) FBuf.reserve(kBufferSize);
    FBuf.insert(FBuf.end(), p, p + count);
    FPos += count;
    return count;
}

std::size_t TFileStream::Read(void* data, std::size_t count)
{
    if (!Flush()) return 0;
    std::size_t done = 0;
    auto* p = static_cast<uint8_t*>(data);
    while (done < count) {
        const ssize_t n = ::pread(FFd, p + done, count - done, off_t(FPos + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;
        done += std::size_t(n);
    }
    FPos += done;
    return done;
}

void TFileStream::Seek(uint64_t position) { FPos = position; }

uint64_t TFileStream::Size() const
{
    uint64_t size = FFileSize;
    if (!FBuf.empty()) size = std::max(size, FBufStart + FBuf.size());
    return size;
}

void TFileStream::Sync()
{
    if (!Flush()) throw EVelmaroError("cannot write file: " + SystemReason(FErrno ? FErrno : EIO), FPath);
    if (::fsync(FFd) != 0 && errno != EINVAL && errno != EROFS)
        throw EVelmaroError("cannot write file: " + SystemReason(errno), FPath);
}

void TFileStream::Close()
{
    if (FFd < 0) return;
    const bool ok = Flush();
    const int rc = ::close(FFd);
    FFd = -1;
    if (!ok) throw EVelmaroError("cannot write file: " + SystemReason(FErrno ? FErrno : EIO), FPath);
    if (rc != 0) throw EVelmaroError("cannot write file: " + SystemReason(errno), FPath);
}

// ---- TTempFileStream -------------------------------------------------------

namespace {

std::pair<int, std::string> CreateVanishingTempFile()
{
    const char* dir = std::getenv("TMPDIR");
    std::string base = (dir && *dir) ? dir : "/tmp";
    std::string templ = base + "/velmaro-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL, so no other process can race us to the name.
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) throw EVelmaroError("cannot create temporary file: " + SystemReason(errno), base);
    // Unlinked at once: the data lives as long as the descriptor.
    ::unlink(buf.data());
    return {fd, std::string(buf.data())};
}

} // namespace

TTempFileStream::TTempFileStream() : TTempFileStream(CreateVanishingTempFile()) {}

TTempFileStream::TTempFileStream(std::pair<int, std::string> opened)
    : TFileStream(opened.first, std::move(opened.second))
{
}

// ---- TAtomicFile -----------------------------------------------------------

namespace {

// Naming an unnamed file needs /proc (or the capability to link by
// descriptor, which root has); without either the file could never get its
// name, so it is not made unnamed in the first place.
bool CanNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

bool LinkDescriptor(int fd, const std::string& path)
{
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

std::string HiddenName(const std::string& folder)
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = folder + "/.velmaro-";
    for (int i = 0; i < 10; ++i) name += letters[rng() % (sizeof letters - 1)];
    return name;
}

} // namespace

TAtomicFile::TAtomicFile(const std::string& targetPath) : FTarget(targetPath)
{
    const std::size_t slash = targetPath.rfind('/');
    FFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : targetPath.substr(0, slash);
    int fd = -1;
    if (CanNameUnnamedFiles()) {
        // The mode is filtered by the umask like any create.
        fd = ::open(FFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw EVelmaroError("cannot create file: " + SystemReason(errno), targetPath);
    }
    if (fd >= 0) {
        FUnnamed = true;
    } else {
        for (int tries = 0; fd < 0 && tries < 100; ++tries) {
            FTemp = HiddenName(FFolder);
            fd = ::open(FTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                throw EVelmaroError("cannot create file: " + SystemReason(errno), targetPath);
        }
        if (fd < 0) throw EVelmaroError("cannot create file: no free temporary name", targetPath);
    }
    FStream = new TFileStream(fd, FTarget);
}

TAtomicFile::~TAtomicFile()
{
    delete FStream;
    if (!FDone && !FTemp.empty()) ::unlink(FTemp.c_str());
}

void TAtomicFile::Commit()
{
    FStream->Sync();
    if (FUnnamed) {
        // Straight to the target when it does not exist: the name appears
        // with the whole file behind it. An existing target is replaced by a
        // rename, which needs a name to rename from.
        if (!LinkDescriptor(FStream->Handle(), FTarget)) {
            if (errno != EEXIST) throw EVelmaroError("cannot write file: " + SystemReason(errno), FTarget);
            for (int tries = 0;; ++tries) {
                FTemp = HiddenName(FFolder);
                if (LinkDescriptor(FStream->Handle(), FTemp)) break;
                const int err = errno;
                FTemp.clear();
                if (err != EEXIST || tries == 100)
                    throw EVelmaroError("cannot write file: " + SystemReason(err), FTarget);
            }
        }
    }
    if (!FTemp.empty() && ::rename(FTemp.c_str(), FTarget.c_str()) != 0)
        throw EVelmaroError("cannot write file: " + SystemReason(errno), FTarget);
    FTemp.clear();
    FDone = true;
    FStream->Close();
}
