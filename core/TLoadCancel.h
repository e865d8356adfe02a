#pragma once
// The cancel flag that a page load in progress honours: Poppler's rendering
// asks it between drawing steps, so that a cancelled export or a signal to
// the command line stops in the middle of a long page instead of after it.
//
// One flag per process at a time: the command line watches its signal flag
// for its whole life, the window's export watches its Cancel button for the
// length of the export (TScope). Requested() is read from any thread.
#include <atomic>

class TLoadCancel {
public:
    // Loads from now on stop once `flag` is true; nullptr: nothing to watch.
    static void Watch(const std::atomic<bool>* flag) { FFlag.store(flag); }

    // The flag watched now (nullptr: none).
    static const std::atomic<bool>* Watched() { return FFlag.load(); }

    static bool Requested()
    {
        const std::atomic<bool>* flag = FFlag.load();
        return flag && flag->load();
    }

    // Watches a flag while it lives, then the one watched before.
    class TScope {
    public:
        explicit TScope(const std::atomic<bool>& flag) : FBefore(FFlag.exchange(&flag)) { }
        ~TScope() { FFlag.store(FBefore); }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        const std::atomic<bool>* FBefore;
    };

private:
    static inline std::atomic<const std::atomic<bool>*> FFlag{nullptr};
};
