// Tmain: the page list, the page view and zoom, opening files and storing
// incoming pages.
#include "Tmain.h"

#include "BmpPageFile.h"
#include "EPageDamaged.h"
#include "FileKind.h"
#include "ImageRotate.h"
#include "QImageBridge.h"
#include "TDataModule1.h"
#include "TLocalizer.h"
#include "TCropFrame.h"
#include "TMessageDlg.h"
#include "TPageEditing.h"
#include "TOpenImageDialog.h"
#include "TPageListModel.h"
#include "TPageLoader.h"
#include "TPageView.h"
#include "TUnsavedPages.h"
#include "TThumbnailLoader.h"
#include "TThumbnailView.h"
#include "VelmaroError.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QToolButton>
#include <QTransform>
#include <QUrl>

namespace {

// The message key for a source that cannot be read, by the kind of file.
const char* LoadErrorKey(const QString& path)
{
    switch (FileKindOf(path)) {
    case TFileKind::Pdf: return "ErrorEncounteredLoadingPDFfile";
    case TFileKind::Tiff: return "ErrorEncounteredLoadingTIFFfile";
    case TFileKind::Image: break;
    }
    return "ErrorEncounteredLoadingFile";
}

} // namespace

// ---------------------------------------------------------------------------
// Page list

int Tmain::PageCount() const
{
    return FPages->Count();
}

QList<int> Tmain::PageTags() const
{
    return FPages->Tags();
}

TScanInfo& Tmain::PageRecord(int tag) const
{
    return WorkValue().dictionary3()->Items(tag);
}

int Tmain::ImageEnMView1CreateImage()
{
    // 1.
    ImageEnMView1->DeselectAll();
    // 2.
    TScanInfo& r = WorkValue().dictionary3()->AddNew();
    Q_ASSERT(WorkValue().dictionary3()->Count() - 1 == var_counter_tag);
    r.SetMultiPageFilePath(cur_FileOpen);
    r.SetMultiPageFileIndex(cur_FileOpenIndexPage);
    r.SetContrast(0);
    r.SetBrightness(0);
    r.CropPos().SetLeft(0);
    r.CropPos().SetTop(0);
    r.SetCropDataYES(false);
    // 3. and 4. The size and resolution captions are set when the image is
    //    loaded (ImageEnMView1ImageLoaded).
    const int row = FPages->AppendPage(var_counter_tag, QString(), QString());
    // 5. Checked by AppendPage; selected from code, so the caller shows it.
    ImageEnMView1->SelectOnly(row);
    // 6.
    ++var_counter_tag;
    ++cur_FileOpenIndexPage;
    return row;
}

void Tmain::ImageEnMView1ImageLoaded(int tag, int width, int height, int dpi)
{
    TScanInfoList* list = WorkValue().dictionary3();
    if (!list || tag < 0 || tag >= list->Count())
        return;
    TScanInfo& r = list->Items(tag);
    // The first of the two reports (thumbnail or page shown) sets the frame;
    // a frame the user already moved is never reset.
    if (r.Width() == 0 && r.Height() == 0 && !r.CropDataYES()) {
        // A page turned before its size was known: the record holds the page
        // as shown, so a quarter turn of the source swaps its sides.
        const bool quarterTurn = !r.BrushYES() && (r.Rotate() == 90 || r.Rotate() == 270);
        const int shownWidth = quarterTurn ? height : width;
        const int shownHeight = quarterTurn ? width : height;
        r.CropPos().SetRight(shownWidth);
        r.CropPos().SetBottom(shownHeight);
        r.SetWidth(shownWidth);
        r.SetHeight(shownHeight);
    }
    const int row = FPages->RowOfTag(tag);
    if (row >= 0 && FPages->data(FPages->index(row), TPageListModel::BottomTextRole).toString().isEmpty()) {
        const QString size = QString::number(width) + QStringLiteral(" x ") + QString::number(height);
        const QString res = dpi > 0 ? QString::number(dpi) + QStringLiteral(" dpi") : QString();
        FPages->SetCaptions(tag, size, res);
    }
}

void Tmain::ImageEnMView1ImageSelect(int row)
{
    if (row == ImageEnMView1->SelectedRow())
        ShowCurImage();
}

void Tmain::btnToUpClick()
{
    if (!PageOperationsAllowed())
        return;
    const int i = ImageEnMView1->SelectedRow();
    if (i - 1 < 0)
        return;
    FPages->MovePages({i}, i - 1);
    ImageEnMView1->SelectOnly(i - 1);
}

void Tmain::btnToDownClick()
{
    if (!PageOperationsAllowed())
        return;
    const int i = ImageEnMView1->SelectedRow();
    if (i < 0 || i + 1 >= PageCount())
        return;
    FPages->MovePages({i}, i + 2);
    ImageEnMView1->SelectOnly(i + 1);
}

void Tmain::btnCheckAllClick()
{
    if (!PageOperationsAllowed())
        return;
    FPages->SetAllChecked(true);
}

void Tmain::btnUnCheckAllClick()
{
    if (!PageOperationsAllowed())
        return;
    FPages->SetAllChecked(false);
}

void Tmain::ClearPageView()
{
    ImageEnView1->Clear();
}

void Tmain::DeleteImagesFromList()
{
    const int row = ImageEnMView1->SelectedRow();
    if (row < 0 || !PageOperationsAllowed())
        return;
    // 1.
    const int t = FPages->Tag(row);
    // 2.
    ImageEnMView1->RemoveRows(ImageEnMView1->SelectedRows());
    // 3.
    if (PageCount() > 0)
        ShowCurImage();
    else
        ClearPageView();
    // 4.
    const QString copy = WorkValue().Path_Tmp() + QString::number(t) + QStringLiteral(".bmp");
    if (QFile::exists(copy)) {
        QFile f(copy);
        if (!f.remove())
            TMessageDlg::Error(this, QStringLiteral("ProblemWhenDeletingAfile"), copy + QStringLiteral(": ") + f.errorString());
    }
}

void Tmain::wdgItemClearItemClick()
{
    // 1. Stays unchecked when the user declines.
    chkitemCrop->setChecked(false);
    FEditing->CropFrame().chkitemCropItemCheckChanged();
    // 2. Pages that would be lost are offered for saving instead.
    if (!PageOperationsAllowed())
        return;
    if (!FUnsaved->Unsaved(WorkValue(), PageTags()).isEmpty()) {
        if (!AskToKeepUnsavedPages())
            return;
    } else if (!TMessageDlg::Confirm(this, QStringLiteral("msgDeleteAllDocs"))) {
        return;
    }
    FUnsaved->Clear();
    // 3.
    var_counter_tag = 0;
    vaR_scan_counter = 0;
    // 4. Thumbnails still being made belong to the pages going away.
    if (FThumbs)
        FThumbs->Cancel();
    ImageEnMView1->setUpdatesEnabled(false);
    ImageEnMView1->ClearPages();
    ClearPageView();
    ImageEnMView1->setUpdatesEnabled(true);
    // 5.
    CardPanel->setCurrentIndex(CardEdit);
    MarkSideItem(SideItemOfCard(CardEdit));
    AdvVerticalPolyList2->setFocus();
    // 6.
    WorkValue().Setdictionary3(std::make_unique<TScanInfoList>());
    // 7.
    TVelmaroWorkValue::ClearFolderImage(WorkValue().Path_Tmp());
    TVelmaroWorkValue::ClearFolderImage(WorkValue().Path_ScanDocs());
    FPageLoader.reset();
}

// ---------------------------------------------------------------------------
// Page view

void Tmain::ShowCurImage()
{
    // 1.
    const int row = ImageEnMView1->SelectedRow();
    if (PageCount() == 0 || row < 0)
        return;
    // 2.
    ImageEnView1->setUpdatesEnabled(false);
    EnterEditMode();
    // 3.
    const int t = FPages->Tag(row);
    TScanInfo& r = PageRecord(t);
    // 4.
    QString source = r.MultiPageFilePath();
    TIEBitmap page;
    QString error;
    bool damaged = false;
    try {
        if (!FPageLoader)
            FPageLoader = std::make_unique<TPageLoader>();
        if (r.BrushYES()) {
            source = WorkValue().Path_Tmp() + QString::number(t) + QStringLiteral(".bmp");
            page = LoadBmpPageFile(source);
        } else {
            page = FPageLoader->Load(source, r.MultiPageFileIndex());
        }
    } catch (const EPageDamaged& e) {
        // What could be read is shown, and the page is marked damaged.
        error = QString::fromUtf8(e.what());
        page = e.Partial();
        damaged = true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        // A document that failed is opened afresh next time.
        FPageLoader.reset();
    }
    if (!page.IsEmpty()) {
        ImageEnMView1ImageLoaded(t, page.Width(), page.Height(), page.DpiX);
        // 5. An edited copy is stored turned already.
        if (!r.BrushYES() && r.Rotate() != 0) {
            try {
                RotateBitmap(page, r.Rotate());
            } catch (const EVelmaroError&) {
                // Only quarter and half turns exist; another angle shows the page as it is.
            }
        }
        ImageEnView1->SetImage(QImageFromBitmap(page));
    } else {
        // A source that has gone or cannot be decoded: an empty page of the
        // size last known, and the reason.
        ImageEnView1->ShowEmptyPage(QSize(r.Width(), r.Height()));
    }
    // 6. and 7. The crop frame from the record, the Crop switch applied,
    //    the Edit card's values (and curBrightness, curContrast) from the record.
    {
        const QScopedValueRollback<bool> g(no_refre, true);
        FEditing->PageShown(r);
    }
    EnterEditMode();
    // 8.
    switch (ActiveCard()) {
    case CardBrush: {
        const QScopedValueRollback<bool> g(no_refre, true);
        EnterBrushMode();
        break;
    }
    case CardSave: EnterSaveMode(); break;
    case CardEdit: EnterEditMode(); break;
    default: break;
    }
    // 9.
    {
        const QScopedValueRollback<bool> g(no_refre, true);
        GetCurrentZoom();
    }
    // 10.
    ImageEnView1->setUpdatesEnabled(true);
    ImageEnView1->viewport()->update();
    if (damaged) {
        MarkDamaged(t, source, error);
    } else if (!error.isEmpty()) {
        // Reported here; the thumbnail's failure for the same file is not shown again.
        FReportedFailures.insert(source);
        if (FOpening)
            FOpenErrors.Add(QString::fromLatin1(LoadErrorKey(source)), error);
        else
            TMessageDlg::Error(this, QString::fromLatin1(LoadErrorKey(source)), error);
    }
}

void Tmain::EnterEditMode()
{
    if (PageCount() == 0)
        return;
    FEditing->EnterEditMode();
}

void Tmain::EnterBrushMode()
{
    if (PageCount() == 0)
        return;
    FEditing->EnterBrushMode();
}

void Tmain::EnterSaveMode()
{
    if (PageCount() == 0)
        return;
    FEditing->EnterSaveMode();
}

double Tmain::GetCurrentZoom()
{
    if (!ImageEnView1)
        return 0;
    double zoom;
    if (btnFitToWidth->isChecked()) {
        ImageEnView1->SetZoomMode(TZoomMode::FitToWidth);
        zoom = ImageEnView1->GetCurrentZoom();
        seZoom->setValue(zoom);
    } else if (btnFitToHeight->isChecked()) {
        ImageEnView1->SetZoomMode(TZoomMode::FitToHeight);
        zoom = ImageEnView1->GetCurrentZoom();
        seZoom->setValue(zoom);
    } else {
        ImageEnView1->SetZoom(seZoom->value());
        zoom = ImageEnView1->Zoom();
    }
    return zoom;
}

void Tmain::btnFitToWidthClick()
{
    btnFitToHeight->setChecked(false);
    const QScopedValueRollback<bool> g(no_refre, true);
    GetCurrentZoom();
}

void Tmain::btnFitToHeightClick()
{
    btnFitToWidth->setChecked(false);
    const QScopedValueRollback<bool> g(no_refre, true);
    GetCurrentZoom();
}

void Tmain::seZoomChange()
{
    if (no_refre)
        return;
    btnFitToWidth->setChecked(false);
    btnFitToHeight->setChecked(false);
    GetCurrentZoom();
}

void Tmain::btnZoom100Click()
{
    btnFitToWidth->setChecked(false);
    btnFitToHeight->setChecked(false);
    const QScopedValueRollback<bool> g(no_refre, true);
    seZoom->setValue(100);
    GetCurrentZoom();
}

void Tmain::btnZoomPlusClick()
{
    btnFitToWidth->setChecked(false);
    btnFitToHeight->setChecked(false);
    {
        const QScopedValueRollback<bool> g(no_refre, true);
        seZoom->setValue(TPageView::NextZoomUp(seZoom->value()));
    }
    GetCurrentZoom();
}

void Tmain::btnZoomMinusClick()
{
    btnFitToWidth->setChecked(false);
    btnFitToHeight->setChecked(false);
    {
        const QScopedValueRollback<bool> g(no_refre, true);
        // The spin box keeps the zoom at the view's positive minimum.
        seZoom->setValue(TPageView::NextZoomDown(seZoom->value()));
    }
    GetCurrentZoom();
}

// ---------------------------------------------------------------------------
// Opening files and incoming pages

void Tmain::OpenFiles(const QStringList& files)
{
    if (files.isEmpty() || !PageOperationsAllowed())
        return;
    FReportedFailures.clear();
    // Every file's failure goes into one message, shown when the pages are
    // in the list and their thumbnails are made.
    FOpening = true;
    // 2.
    ImageEnMView1->DeselectAll();
    // 3.
    QList<QList<TThumbnailRequest>> thumbnails;
    for (const QString& file : files) {
        cur_FileOpen = file;
        cur_FileOpenIndexPage = 0;
        thumbnails.append(AppendFilePages(file));
    }
    // 4. The page is shown before the thumbnails start, so that it does not
    //    share the processor with them.
    ShowCurImage();
    for (const QList<TThumbnailRequest>& t : thumbnails)
        FThumbs->Add(t);
    FOpening = false;
    if (!ThumbnailsPending())
        FOpenErrors.Flush(this);
}

QList<TThumbnailRequest> Tmain::AppendFilePages(const QString& file)
{
    // The pages are counted here, so that the page order, tags and records
    // are settled at once; their thumbnails are made in the background.
    // A TIFF whose chain of frames breaks keeps the frames before the break,
    // and the break is reported after they are in the list.
    int count = 0;
    std::string damage;
    try {
        TPageLoader counter;
        count = counter.ReadablePageCount(file, damage);
    } catch (const std::exception& e) {
        FOpenErrors.Add(QString::fromLatin1(LoadErrorKey(file)), QString::fromUtf8(e.what()));
        return {};
    }
    QList<TThumbnailRequest> requests;
    requests.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int index = cur_FileOpenIndexPage;
        const int row = ImageEnMView1CreateImage();
        requests.append({FPages->Tag(row), file, index});
    }
    if (!damage.empty())
        FOpenErrors.Add(QString::fromLatin1(LoadErrorKey(file)), QString::fromUtf8(damage));
    return requests;
}

void Tmain::OnThumbnailReady(int tag, const QImage& thumb, int width, int height, int dpi)
{
    // The page may have been turned or painted while the loader worked. A
    // painted page's thumbnail comes from its edited copy, which carries the
    // turns and the strokes: it stays. Otherwise the source is turned by the
    // page's angle (counter-clockwise; on screen a positive angle turns
    // clockwise), the same turns the rotator gives a thumbnail already placed.
    TScanInfoList* list = WorkValue().dictionary3();
    const TScanInfo* r = list && tag >= 0 && tag < list->Count() ? &list->Items(tag) : nullptr;
    const int row = FPages->RowOfTag(tag);
    const bool keepEdited = r && r->BrushYES() && row >= 0 && !FPages->Thumbnail(row).isNull();
    if (!keepEdited) {
        const bool turned = r && !r->BrushYES() && r->Rotate() != 0;
        FPages->SetThumbnail(tag, turned ? thumb.transformed(QTransform().rotate(-r->Rotate())) : thumb);
    }
    ImageEnMView1ImageLoaded(tag, width, height, dpi);
}

void Tmain::OnThumbnailFailed(int tag, const QString& message)
{
    // A page that cannot be read leaves the list (its record stays, as for
    // a deleted page); its file is reported once per open.
    const int row = FPages->RowOfTag(tag);
    if (row < 0)
        return;
    const QString path = PageRecord(tag).MultiPageFilePath();
    const bool shown = row == ImageEnMView1->SelectedRow();
    ImageEnMView1->RemoveRows({row});
    if (shown) {
        if (PageCount() > 0)
            ShowCurImage();
        else
            ClearPageView();
    }
    if (!FReportedFailures.contains(path)) {
        FReportedFailures.insert(path);
        FOpenErrors.Add(QString::fromLatin1(LoadErrorKey(path)), message);
        if (!ThumbnailsPending())
            FOpenErrors.Flush(this);
    }
}

void Tmain::OnThumbnailDamaged(int tag, const QString& message)
{
    if (FPages->RowOfTag(tag) >= 0)
        MarkDamaged(tag, PageRecord(tag).MultiPageFilePath(), message);
}

void Tmain::MarkDamaged(int tag, const QString& path, const QString& message)
{
    FPages->SetDamage(tag, LocalizeText(QStringLiteral("PageDamagedMark")) + message);
    // Said once per file and open, whether the thumbnail or the page view
    // found it first.
    if (FReportedFailures.contains(path))
        return;
    FReportedFailures.insert(path);
    FOpenErrors.Add(QString::fromLatin1(LoadErrorKey(path)), message);
    if (!FOpening && !ThumbnailsPending())
        FOpenErrors.Flush(this);
}

void Tmain::OnThumbnailProgress(int done, int total)
{
    if (total <= 0 || done >= total) {
        pbKontra->hide();
        return;
    }
    pbKontra->setRange(0, total);
    pbKontra->setValue(done);
    pbKontra->show();
}

bool Tmain::ThumbnailsPending() const
{
    return FThumbs && FThumbs->IsBusy();
}

bool Tmain::WaitForThumbnails(int timeoutMs)
{
    return !FThumbs || FThumbs->WaitForIdle(timeoutMs);
}

void Tmain::itOpenBrowserItemClick()
{
    const QStringList files = TOpenImageDialog::GetOpenFileNames(this, WorkValue().SaveShowCountPageText());
    if (files.isEmpty())
        return;
    OpenFiles(files);
}

void Tmain::StoreAcquiredPage(const TIEBitmap& bitmap, int dpiX, int dpiY, bool& handled)
{
    (void)dpiY;
    // 1. The number is used up even when the file cannot be written.
    const QString name = WorkValue().Path_ScanDocs() + QString::number(vaR_scan_counter) + QStringLiteral(".bmp");
    ++vaR_scan_counter;
    // 2. and 3.
    TIEBitmap page = bitmap;
    page.DpiX = dpiX;
    page.DpiY = dpiX;
    try {
        SaveBmpPageFile(page, name);
    } catch (const std::exception& e) {
        TMessageDlg::Error(this, QStringLiteral("ErrorSaveFileToScandocFolder"), QString::fromUtf8(e.what()));
    }
    // 4.
    cur_FileOpen = name;
    cur_FileOpenIndexPage = 0;
    // 5. The page's thumbnail is made from the bitmap in hand.
    const int row = ImageEnMView1CreateImage();
    const int tag = FPages->Tag(row);
    FPages->SetThumbnail(tag, WrapBitmap(page));
    ImageEnMView1ImageLoaded(tag, page.Width(), page.Height(), page.DpiX);
    // 6.
    handled = true;
}

void Tmain::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) {
        for (const QUrl& u : e->mimeData()->urls())
            if (u.isLocalFile()) {
                e->acceptProposedAction();
                return;
            }
    }
    e->ignore();
}

void Tmain::dropEvent(QDropEvent* e)
{
    QStringList files;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile() && QFileInfo(u.toLocalFile()).isFile())
            files.append(u.toLocalFile());
    if (files.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // Opened after the drop returns, so the file manager is not held up by
    // message boxes.
    QMetaObject::invokeMethod(this, [this, files] { OpenFiles(files); }, Qt::QueuedConnection);
}
