#pragma once
// What a long write shares with its caller: the abort flag, which row loops
// test between rows, and the percentage callback.
//
// The flag is set by the caller (the user cancelled, from within OnProgress)
// or by the writer itself when the medium refused data. The writers throw
// EVelmaroError for the latter after setting the flag, so a failed write is
// never mistaken for a finished one.
#include <functional>

struct TIEProgressRecord {
    bool Aborting = false;
    // Called with 0..100; may set Aborting to stop the write.
    std::function<void(int percent)> OnProgress;

    void Report(int percent)
    {
        if (OnProgress) OnProgress(percent);
    }
};
