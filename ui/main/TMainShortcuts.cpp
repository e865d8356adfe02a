#include "TMainShortcuts.h"

#include "TBrushCard.h"
#include "TPageEditing.h"
#include "TSaveCard.h"
#include "TThumbnailView.h"
#include "Tmain.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

struct TKey {
    const char* Action;
    QKeySequence Key;
};

const TKey& Key(const char* action)
{
    static const TKey keys[] = {
        {"open", QKeySequence(Qt::CTRL | Qt::Key_O)},   {"save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},   {"delete", QKeySequence(Qt::Key_Delete)},
        {"checkall", QKeySequence(Qt::CTRL | Qt::Key_A)}, {"previous", QKeySequence(Qt::Key_PageUp)},
        {"next", QKeySequence(Qt::Key_PageDown)},        {"first", QKeySequence(Qt::Key_Home)},
        {"last", QKeySequence(Qt::Key_End)},             {"fullscreen", QKeySequence(Qt::Key_F11)},
        {"quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const TKey& k : keys)
        if (std::strcmp(k.Action, action) == 0)
            return k;
    Q_ASSERT(false);
    return keys[0];
}

// The button's own tooltip (or its text) followed by its key.
void ShowKey(QAbstractButton* button, const char* action)
{
    if (!button)
        return;
    const QString suffix = QStringLiteral(" (") + Key(action).Key.toString(QKeySequence::NativeText) + QLatin1Char(')');
    QString base = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    if (!base.endsWith(suffix))
        button->setToolTip(base + suffix);
}

} // namespace

TMainShortcuts::TMainShortcuts(Tmain& window) : QObject(&window), FWindow(window)
{
    Tmain& w = FWindow;
    AddPageOperation("open", [&w] { w.itOpenBrowser->click(); });
    AddPageOperation("save", [&w] {
        if (w.PageCount() == 0 || !w.FSaveCard->btnSave->isEnabled())
            return;
        if (w.ActiveCard() != Tmain::CardSave)
            w.wdgItemSaveItemSelect();
        w.FSaveCard->btnSave->click();
    });
    AddPageOperation("undo", [&w] { w.FEditing->BrushCard()->itmUndo->click(); });
    AddPageOperation("delete", [&w] { w.btnDeleteSelectImage->click(); });
    AddPageOperation("checkall", [&w] { w.btnCheckAll->click(); });
    Add("previous", [this] { ShowPage(FWindow.ImageEnMView1->SelectedRow() - 1); });
    Add("next", [this] { ShowPage(FWindow.ImageEnMView1->SelectedRow() + 1); });
    Add("first", [this] { ShowPage(0); });
    Add("last", [this] { ShowPage(FWindow.PageCount() - 1); });
    Add("fullscreen", [&w] { w.isFullScreen() ? w.showNormal() : w.showFullScreen(); });
    Add("quit", [&w] { w.close(); });
}

QKeySequence TMainShortcuts::KeyOf(const char* action) { return Key(action).Key; }

void TMainShortcuts::Add(const char* action, const std::function<void()>& run)
{
    auto* s = new QShortcut(Key(action).Key, &FWindow);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, run);
}

void TMainShortcuts::AddPageOperation(const char* action, const std::function<void()>& run)
{
    // A hidden card's button still takes a click, so the key asks the window.
    Tmain& w = FWindow;
    Add(action, [&w, run] {
        if (w.PageOperationsAllowed())
            run();
    });
}

void TMainShortcuts::ShowPage(int row)
{
    // Like a click on the thumbnail: the page is selected and shown.
    if (FWindow.PageCount() == 0)
        return;
    row = std::clamp(row, 0, FWindow.PageCount() - 1);
    if (row == FWindow.ImageEnMView1->SelectedRow())
        return;
    FWindow.ImageEnMView1->SelectOnly(row);
    FWindow.ImageEnMView1->scrollTo(FWindow.ImageEnMView1->model()->index(row, 0));
    FWindow.ShowCurImage();
}

void TMainShortcuts::Localize()
{
    ShowKey(FWindow.itOpenBrowser, "open");
    ShowKey(FWindow.FSaveCard->btnSave, "save");
    ShowKey(FWindow.FEditing->BrushCard()->itmUndo, "undo");
    ShowKey(FWindow.btnDeleteSelectImage, "delete");
    ShowKey(FWindow.btnCheckAll, "checkall");
}
