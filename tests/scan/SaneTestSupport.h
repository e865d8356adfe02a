#pragma once
// SANE's test backend, enabled through a private SANE_CONFIG_DIR made once
// per test program before SANE starts, and scanimage as the reference for
// what the backend delivers.
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The geometry's quantum is lifted (the backend's default rounds the area to
// whole millimetres), so a drawn area scans to its exact pixel size.
inline void UsePrivateSaneConfig()
{
    static TempDir* dir = [] {
        auto* d = new TempDir; // lives until the program ends, after sane_exit
        std::ofstream(d->File("dll.conf")) << "test\n";
        std::ofstream(d->File("test.conf")) << "geometry_quant 0\n";
        ::setenv("SANE_CONFIG_DIR", d->Path().c_str(), 1);
        return d;
    }();
    (void)dir;
}

// Runs a program with stdout into `out`; returns its exit status.
inline int RunToFile(const std::vector<std::string>& argv, const std::string& out)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    return status;
}

// A PNM file as scanimage writes it: P4 (1 = black), P5 or P6 with a
// maxval of 255 or 65535 (big-endian samples).
struct TPnm {
    char kind = 0;
    int width = 0, height = 0, maxval = 1;
    std::vector<unsigned char> data;
};

inline bool ReadPnm(const std::string& path, TPnm& pnm)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    if (!(in >> magic) || magic.size() != 2 || magic[0] != 'P') return false;
    pnm.kind = magic[1];
    auto number = [&in](int& v) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        return bool(in >> v);
    };
    if (!number(pnm.width) || !number(pnm.height)) return false;
    if (pnm.kind != '4' && !number(pnm.maxval)) return false;
    in.get(); // the one whitespace before the samples
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    pnm.data.assign(bytes.begin(), bytes.end());
    return true;
}
