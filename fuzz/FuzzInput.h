#pragma once
// The fuzzers' input as a file: the page sources read paths, so each input
// is written to an anonymous memory file and read back through its
// /proc/self/fd path (nothing touches a disk or needs cleaning up).
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, std::size_t size)
    {
        FFd = ::memfd_create("velmaro-fuzz", MFD_CLOEXEC);
        if (FFd < 0) return;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(FFd, data + done, size - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::lseek(FFd, 0, SEEK_SET);
        FPath = "/proc/self/fd/" + std::to_string(FFd);
    }
    ~TFuzzInput()
    {
        if (FFd >= 0) ::close(FFd);
    }
    TFuzzInput(const TFuzzInput&) = delete;
    TFuzzInput& operator=(const TFuzzInput&) = delete;

    bool Ok() const { return FFd >= 0; }
    const std::string& Path() const { return FPath; }

private:
    int FFd = -1;
    std::string FPath;
};
