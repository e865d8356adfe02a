#pragma once
// The Browse dialog of the Open card: several files at once, with a preview
// of the first page of the file under the cursor, its pixel size, resolution
// and page count. The folder last used is offered again during the run.
#include <QFileDialog>

class QLabel;

class TOpenImageDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenImageDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; the chosen files in the order the dialog
    // lists them, or nothing when cancelled.
    // pagesWord follows the page count in the preview ("4 pages").
    static QStringList GetOpenFileNames(QWidget* parent, const QString& pagesWord);
    // The name filters: every supported kind first, then all files.
    static QStringList Filters();

private:
    void UpdatePreview(const QString& path);

    QLabel* FPreview = nullptr;
    QLabel* FInfo = nullptr;
    QString FPagesWord;
};
