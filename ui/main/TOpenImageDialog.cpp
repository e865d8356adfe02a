#include "TOpenImageDialog.h"

#include "TLocalizer.h"
#include "TMessageDlg.h"
#include "TPageLoader.h"
#include "TThumbnailLoader.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString& LastFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QStringList TOpenImageDialog::Filters()
{
    QStringList patterns = {"*.pdf", "*.tif", "*.tiff", "*.fax", "*.g3n", "*.g3f", "*.xif"};
    for (const QByteArray& f : QImageReader::supportedImageFormats()) {
        const QString p = QStringLiteral("*.") + QString::fromLatin1(f).toLower();
        if (!patterns.contains(p))
            patterns.append(p);
    }
    return {QStringLiteral("PDF / TIFF / ") + QStringLiteral("BMP / PNG / JPEG / GIF (") + patterns.join(' ') +
                QStringLiteral(")"),
            QStringLiteral("* (*)")};
}

TOpenImageDialog::TOpenImageDialog(QWidget* parent) : QFileDialog(parent)
{
    // Qt's own dialog, so that the preview can sit beside the file list.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(Filters());
    setWindowTitle(LocalizeText(QStringLiteral("wdgItemOpen")));
    setLabelText(QFileDialog::Accept, LocalizeText(QStringLiteral("wdgItemOpen")));
    setLabelText(QFileDialog::Reject, TMessageDlg::StandardText(QStringLiteral("SCancelButton")));
    setLabelText(QFileDialog::LookIn, LocalizeText(QStringLiteral("dlgOpenLookIn")));
    setLabelText(QFileDialog::FileName, LocalizeText(QStringLiteral("dlgOpenFileName")));
    setLabelText(QFileDialog::FileType, LocalizeText(QStringLiteral("dlgOpenFileType")));
    setDirectory(LastFolder().isEmpty() ? QFileDialog::directory().path() : LastFolder());

    auto* side = new QWidget(this);
    auto* l = new QVBoxLayout(side);
    l->setContentsMargins(8, 0, 0, 0);
    FPreview = new QLabel(side);
    FPreview->setFixedSize(TThumbnailLoader::ThumbWidth + 12, TThumbnailLoader::ThumbHeight + 12);
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setStyleSheet(QStringLiteral("background: white; border: 1px solid #c9d1dc;"));
    FInfo = new QLabel(side);
    FInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FInfo->setWordWrap(true);
    l->addWidget(FPreview);
    l->addWidget(FInfo);
    l->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    resize(900, 520);
    connect(this, &QFileDialog::currentChanged, this, &TOpenImageDialog::UpdatePreview);
}

void TOpenImageDialog::UpdatePreview(const QString& path)
{
    FPreview->clear();
    FInfo->clear();
    if (!QFileInfo(path).isFile())
        return;
    const TThumbnailLoader::TResult r = TThumbnailLoader::MakeThumbnail(path, 0);
    if (!r.Error.isEmpty()) {
        FInfo->setText(r.Error);
        return;
    }
    FPreview->setPixmap(QPixmap::fromImage(r.Thumb));
    QString info = QString::number(r.Width) + QStringLiteral(" x ") + QString::number(r.Height);
    if (r.Dpi > 0)
        info += QStringLiteral("\n") + QString::number(r.Dpi) + QStringLiteral(" dpi");
    try {
        const int pages = PageCountOf(path);
        if (pages > 1)
            info += QStringLiteral("\n") + QString::number(pages) + QStringLiteral(" ") + FPagesWord;
    } catch (const std::exception&) {
    }
    FInfo->setText(info);
}

QStringList TOpenImageDialog::GetOpenFileNames(QWidget* parent, const QString& pagesWord)
{
    TOpenImageDialog dlg(parent);
    dlg.FPagesWord = pagesWord;
    if (dlg.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dlg.selectedFiles();
    if (!files.isEmpty())
        LastFolder() = QFileInfo(files.first()).absolutePath();
    return files;
}
