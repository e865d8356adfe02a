#pragma once
// The main window's keyboard: Ctrl+O opens files, Ctrl+S the save dialog,
// Ctrl+Z undoes the last brush stroke, Delete removes the selected pages,
// Ctrl+A checks all pages, Page Up/Down and Home/End move through the pages,
// F11 toggles full screen, Ctrl+Q quits. A key does what its button does,
// and nothing while that button is disabled (with no pages) or while the
// window takes no page operations (during a scan);
// text boxes keep their own editing keys. Localize() adds each key to its
// button's tooltip, after the window's texts are (re)set.
//
// User-interface thread only.
#include <QKeySequence>
#include <QObject>

#include <functional>

class Tmain;

class TMainShortcuts : public QObject {
    Q_OBJECT
public:
    explicit TMainShortcuts(Tmain& window);

    void Localize();
    // The key of an action, for tests: "open", "save", "undo", "delete",
    // "checkall", "previous", "next", "first", "last", "fullscreen", "quit".
    static QKeySequence KeyOf(const char* action);

private:
    void Add(const char* action, const std::function<void()>& run);
    // A key that changes the pages or the list: nothing while the window
    // takes no page operations (Tmain::PageOperationsAllowed).
    void AddPageOperation(const char* action, const std::function<void()>& run);
    void ShowPage(int row);

    Tmain& FWindow;
};
