#pragma once
// Reads the text of a run of pages on several engines at once and hands the
// results back in page order.
//
// Each worker is a thread with its own single-threaded TOcrEngine, loaded
// once when the queue is made and reused for every page it reads. Pages go
// in with Submit in order and come out with Next in the same order; Submit
// waits while Capacity() pages are in the queue (read or not yet taken), so
// memory holds at most that many page bitmaps however long the run.
//
// Threads: Submit, Next, Put, Drain and Run belong to one thread at a time
// (the one that made the queue, or one it hands the queue to and joins
// before taking it back); Cancel may be called from any thread. The
// destructor cancels what is left and waits for the workers.
#include "TOcrPage.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TIEBitmap;
class TOcrEngine;

class TOcrQueue {
public:
    // Starts workers (0 = one per core) and loads their engines side by side;
    // returns when all are ready. Throws EVelmaroError as TOcrEngine does.
    explicit TOcrQueue(const std::string& languages, int workers = 0, const std::string& folder = {});
    ~TOcrQueue();
    TOcrQueue(const TOcrQueue&) = delete;
    TOcrQueue& operator=(const TOcrQueue&) = delete;

    int Workers() const { return int(FThreads.size()); }
    int Capacity() const { return 2 * Workers(); }
    static int DefaultWorkers();

    // Queues a page; the queue holds a reference until its result is taken.
    // pageNumber (from 1) names the page in the result's message.
    void Submit(std::shared_ptr<const TIEBitmap> page, int pageNumber);
    // The result of the oldest page not yet taken, waiting for it when
    // needed. Throws EVelmaroError when no page is queued.
    TOcrPage Next();
    bool HasPending() const;

    // Pages being read end early with the words found so far; pages not yet
    // started come back with no words. Both are marked Cancelled.
    void Cancel();
    bool IsCancelled() const { return FCancel.load(); }

    // The whole loop for count pages: load(i) gives page i (called on this
    // thread, at most Capacity() pages ahead of done) and done(i, page,
    // result) receives them in order on this thread. Page i is named i + 1.
    using TLoad = std::function<std::shared_ptr<const TIEBitmap>(int index)>;
    using TDone = std::function<void(int index, const std::shared_ptr<const TIEBitmap>& page, TOcrPage result)>;
    void Run(int count, const TLoad& load, const TDone& done);

    // For pages that come one at a time, a scanner's: Put first hands
    // finished pages to give, in order, while the queue is full (so it never
    // waits for room), then queues the page; Drain hands over every page
    // left. Run is the two over a known count.
    using TGive = std::function<void(const std::shared_ptr<const TIEBitmap>& page, TOcrPage result)>;
    void Put(std::shared_ptr<const TIEBitmap> page, int pageNumber, const TGive& give);
    void Drain(const TGive& give);

private:
    struct TSlot {
        std::shared_ptr<const TIEBitmap> Page;
        int PageNumber = 0;
        bool Started = false;
        std::optional<TOcrPage> Result;
    };

    void Work(int index, const std::string& languages, const std::string& folder);
    // The oldest page and its result, waiting for it.
    std::pair<std::shared_ptr<const TIEBitmap>, TOcrPage> Take();
    void MakeRoom(const TGive& give);

    std::vector<std::thread> FThreads;
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::shared_ptr<TSlot>> FSlots;
    std::atomic<bool> FCancel{false};
    bool FStop = false;
    int FReady = 0;
    std::string FLoadError;
};
