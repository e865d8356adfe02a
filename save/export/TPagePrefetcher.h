#pragma once
// Prepares the pages of an export in order, one page ahead, on a worker
// thread, while the calling thread encodes and writes the page before. The
// pages come out in the order given whatever the timing, an error surfaces
// at the page that caused it (after the pages before it), and at most three
// pages are in memory (being written, ready, being prepared), so memory does
// not grow with the page count.
//
// Threads: the prepare function runs on the worker thread only, with the
// worker's own page loader; Next() is called from one thread (the export's).
// Without a worker (threaded = false) Next() prepares the page itself.
#include "TIEBitmap.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class TPageLoader;

class TPagePrefetcher {
public:
    using TPrepare = std::function<TIEBitmap(int index, TPageLoader& loader)>;

    TPagePrefetcher(int count, TPrepare prepare, bool threaded);
    // Stops the worker (it finishes the page under way) and waits for it.
    ~TPagePrefetcher();
    TPagePrefetcher(const TPagePrefetcher&) = delete;
    TPagePrefetcher& operator=(const TPagePrefetcher&) = delete;

    // The next page in order; rethrows the error of preparing it.
    TIEBitmap Next();

private:
    struct TSlot {
        TIEBitmap Page;
        std::exception_ptr Error;
    };
    void Run();

    int FCount;
    TPrepare FPrepare;
    int FNext = 0; // the next index Next() returns (threadless mode)
    std::unique_ptr<TPageLoader> FLoader;

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TSlot> FReady;
    bool FStop = false;
    std::thread FWorker;
};
