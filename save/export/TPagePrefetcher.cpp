#include "TPagePrefetcher.h"

#include "TPageLoader.h"

TPagePrefetcher::TPagePrefetcher(int count, TPrepare prepare, bool threaded)
    : FCount(count), FPrepare(std::move(prepare)), FLoader(std::make_unique<TPageLoader>())
{
    if (threaded && count > 1) FWorker = std::thread([this] { Run(); });
}

TPagePrefetcher::~TPagePrefetcher()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    if (FWorker.joinable()) FWorker.join();
}

void TPagePrefetcher::Run()
{
    for (int i = 0; i < FCount; ++i) {
        TSlot slot;
        try {
            slot.Page = FPrepare(i, *FLoader);
        } catch (...) {
            slot.Error = std::current_exception();
        }
        const bool failed = bool(slot.Error);
        std::unique_lock<std::mutex> lock(FMutex);
        // One page waits ready; the next is prepared only once it is taken.
        FChanged.wait(lock, [this] { return FStop || FReady.empty(); });
        if (FStop) return;
        FReady.push_back(std::move(slot));
        FChanged.notify_all();
        if (failed) return; // nothing after a failed page is wanted
    }
}

TIEBitmap TPagePrefetcher::Next()
{
    if (!FWorker.joinable()) return FPrepare(FNext++, *FLoader);
    TSlot slot;
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [this] { return !FReady.empty(); });
        slot = std::move(FReady.front());
        FReady.pop_front();
    }
    FChanged.notify_all();
    if (slot.Error) std::rethrow_exception(slot.Error);
    return std::move(slot.Page);
}
