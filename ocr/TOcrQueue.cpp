#include "TOcrQueue.h"

#include "TIEBitmap.h"
#include "TOcrEngine.h"
#include "TOcrLanguages.h"
#include "VelmaroError.h"

#include <algorithm>

int TOcrQueue::DefaultWorkers() { return std::max(1, int(std::thread::hardware_concurrency())); }

TOcrQueue::TOcrQueue(const std::string& languages, int workers, const std::string& folder)
{
    // A missing language is reported once, before any thread starts.
    TOcrLanguages::Require(languages, folder);
    const int n = workers > 0 ? workers : DefaultWorkers();
    for (int i = 0; i < n; ++i) FThreads.emplace_back(&TOcrQueue::Work, this, i, languages, folder);
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FReady == n; });
    if (!FLoadError.empty()) {
        const std::string error = FLoadError;
        FStop = true;
        lock.unlock();
        FChanged.notify_all();
        for (std::thread& t : FThreads) t.join();
        FThreads.clear();
        throw EVelmaroError(error);
    }
}

TOcrQueue::~TOcrQueue()
{
    FCancel = true;
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& t : FThreads) t.join();
}

void TOcrQueue::Work(int /*index*/, const std::string& languages, const std::string& folder)
{
    std::unique_ptr<TOcrEngine> engine;
    std::string error;
    try {
        engine = std::make_unique<TOcrEngine>(languages, folder);
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::unique_lock lock(FMutex);
    if (!error.empty() && FLoadError.empty()) FLoadError = error;
    ++FReady;
    FChanged.notify_all();
    if (!engine) return;
    for (;;) {
        std::shared_ptr<TSlot> slot;
        FChanged.wait(lock, [&] {
            if (FStop) return true;
            for (const auto& s : FSlots) {
                if (!s->Started) {
                    slot = s;
                    return true;
                }
            }
            return false;
        });
        if (FStop) return;
        slot->Started = true;
        lock.unlock();
        TOcrPage result = engine->Recognise(*slot->Page, slot->PageNumber, &FCancel);
        lock.lock();
        slot->Result = std::move(result);
        FChanged.notify_all();
    }
}

void TOcrQueue::Submit(std::shared_ptr<const TIEBitmap> page, int pageNumber)
{
    if (!page) throw EVelmaroError("no page was given for text recognition");
    auto slot = std::make_shared<TSlot>();
    slot->Page = std::move(page);
    slot->PageNumber = pageNumber;
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return int(FSlots.size()) < Capacity(); });
    FSlots.push_back(std::move(slot));
    lock.unlock();
    FChanged.notify_all();
}

std::pair<std::shared_ptr<const TIEBitmap>, TOcrPage> TOcrQueue::Take()
{
    std::unique_lock lock(FMutex);
    if (FSlots.empty()) throw EVelmaroError("no page is waiting for text recognition");
    FChanged.wait(lock, [&] { return FSlots.front()->Result.has_value(); });
    const std::shared_ptr<TSlot> slot = std::move(FSlots.front());
    FSlots.pop_front();
    lock.unlock();
    FChanged.notify_all();
    return {std::move(slot->Page), std::move(*slot->Result)};
}

TOcrPage TOcrQueue::Next() { return Take().second; }

bool TOcrQueue::HasPending() const
{
    std::lock_guard lock(FMutex);
    return !FSlots.empty();
}

void TOcrQueue::Cancel() { FCancel = true; }

void TOcrQueue::MakeRoom(const TGive& give)
{
    for (;;) {
        {
            std::lock_guard lock(FMutex);
            if (int(FSlots.size()) < Capacity()) return;
        }
        auto [page, result] = Take();
        give(page, std::move(result));
    }
}

void TOcrQueue::Put(std::shared_ptr<const TIEBitmap> page, int pageNumber, const TGive& give)
{
    MakeRoom(give);
    Submit(std::move(page), pageNumber);
}

void TOcrQueue::Drain(const TGive& give)
{
    while (HasPending()) {
        auto [page, result] = Take();
        give(page, std::move(result));
    }
}

void TOcrQueue::Run(int count, const TLoad& load, const TDone& done)
{
    // Room is made before each page is loaded, so at most Capacity() pages
    // are held.
    int taken = 0;
    const TGive give = [&](const std::shared_ptr<const TIEBitmap>& page, TOcrPage result) {
        done(taken++, page, std::move(result));
    };
    for (int i = 0; i < count; ++i) {
        MakeRoom(give);
        Submit(load(i), i + 1);
    }
    Drain(give);
}
