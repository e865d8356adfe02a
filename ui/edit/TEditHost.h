#pragma once
// What the page-editing tools need from the main window. The main window
// fills one TEditHost with small lambdas over its own members; tests fill
// it with a page view, a page list model and a settings object of their own.
// Every member is called on the user-interface thread, and only while the
// tools run, so the lambdas may refer to controls created after the tools.
#include <QList>
#include <QString>

#include <functional>

class TIEBitmap;
class TPageListModel;
class TPageView;
class TScanInfo;
class TmdVelmaroWorkValue;

struct TEditHost {
    std::function<TPageView&()> View;              // ImageEnView1
    std::function<TPageListModel&()> Pages;        // the page list's rows
    std::function<TmdVelmaroWorkValue&()> WorkValue;
    // The selected page (the row the page view shows), or -1.
    std::function<int()> SelectedRow;
    // All selected rows, ascending (the page list's multi-selection).
    std::function<QList<int>()> SelectedRows;
    // The main window's guard flag: while true, change handlers ignore events.
    std::function<bool&()> NoRefre;
    // Whether the Save card is the active card, and its colour list position
    // (0 black and white, 1 grey, 2 colour; -1 none).
    std::function<bool()> SaveCardActive;
    std::function<int()> SaveColorIndex;
    // Whether the Save card makes pages black and white by the adaptive
    // method (may be left empty: the fixed threshold).
    std::function<bool()> SaveAdaptiveBW;
    // Shows the selected page again (the main window's ShowCurImage).
    std::function<void()> ShowCurImage;
    // An error box: the localized text of `key` followed by `detail`.
    std::function<void(const QString& key, const QString& detail)> ShowError;
    // A short note in the status bar (may be left empty: no note is shown).
    std::function<void(const QString& text)> ShowStatus;

    // The page record of a page tag, and of the page in a row of the list.
    TScanInfo& RecordOfTag(int tag) const;
    TScanInfo& RecordOfRow(int row) const;
    // The page's edited copy, "<tag>.bmp" in the tmp folder: once written it
    // replaces the page's source when the page is shown, turned or saved.
    QString EditedCopyPath(int tag) const;
    // Writes the page as its edited copy and marks the record (BrushYES).
    // Throws EVelmaroError when the file cannot be written.
    void WriteEditedCopy(int tag, const TIEBitmap& page) const;
};
