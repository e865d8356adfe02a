#pragma once
// The main window: top bar, side bar, the card panel (Scan, Open, Save,
// Edit, Brush), the page view with its zoom bar, the page list with its tool
// column, and the status bar. Its creation is the program's start-up and its
// destruction the program's shut-down (before the data module writes the
// settings file).
//
// Controls are public members named as the rest of the program refers to
// them; later panels fill their cards through them.
//
// Everything runs on the user-interface thread; only the thumbnail loader
// works on other threads and reports back through queued signals.
#include "ISaveCardHost.h"
#include "TOpenErrorList.h"
#include "TScanPanelSettings.h"

#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class TDataModule1;
class TMainShortcuts;
class TIEBitmap;
class TPageListModel;
class TPageLoader;
class TPageEditing;
class TPageView;
class TSaveCard;
class TScanCard;
class TUnsavedPages;
class TScanInfo;
class TThumbnailLoader;
struct TThumbnailRequest;
class TThumbnailView;
class TmdVelmaroWorkValue;
class TNewVersionFooter;

class Tmain : public QMainWindow, public ISaveCardHost {
    Q_OBJECT
public:
    // Sent (QCoreApplication::sendEvent) to the main window after the
    // language changed: it reloads the language and localizes itself before
    // the sender goes on.
    static const QEvent::Type ReLocalizeEvent = QEvent::Type(QEvent::User + 103);

    // Side-bar rows.
    enum TSideItem { ItemClear = 0, ItemOpen, ItemScan, ItemEdit, ItemBrush, ItemSave, ItemSplitter, ItemAbout, ItemOption };
    // Card indexes of the card panel.
    enum TCard { CardScan = 0, CardOpenFile, CardSave, CardEdit, CardBrush };

    // Builds the window and runs the start-up (FormCreate).
    explicit Tmain(TDataModule1& dataModule, QWidget* parent = nullptr);
    // Runs the shut-down (FormDestroy).
    ~Tmain() override;

    TmdVelmaroWorkValue& WorkValue() const;

    // ---- Start-up and shut-down ------------------------------------------
    void FormCreate();
    void FormDestroy();
    void LoadOption();
    void GoLocalize();
    void RefreshGoLocalize();
    // The user's documents folder.
    static QString GetMyDoc();

    // ---- Navigation --------------------------------------------------------
    void wdgItemOpenItemSelect();
    void wdgItemScanItemSelect();
    void wdgItemEditItemSelect();
    void wdgItemBrushItemSelect();
    void wdgItemSaveItemSelect();
    void wdgItemClearItemClick();
    void wdgItemAboutItemClick();
    void wdgItemOptionItemClick();
    // The side-bar row shown as selected (without running its handler).
    void MarkSideItem(int item);
    int MarkedSideItem() const;
    int ActiveCard() const;
    // The side-bar item that names a card.
    static int SideItemOfCard(int card);

    // ---- Page list -------------------------------------------------------
    int PageCount() const;
    // Page tags in page-list order.
    QList<int> PageTags() const;
    TScanInfo& PageRecord(int tag) const;
    // A new thumbnail for the source cur_FileOpen / cur_FileOpenIndexPage:
    // creates its record with the next tag, checks and selects it (from
    // code: the caller shows it) and advances the counters. Returns the row.
    int ImageEnMView1CreateImage();
    // The full-size pixel size of a page became known (thumbnail loaded, or
    // the page shown before its thumbnail): the crop frame of a page that
    // has none yet covers the whole image. width and height are those of the
    // image read: the source, or the edited copy of a painted page.
    void ImageEnMView1ImageLoaded(int tag, int width, int height, int dpi);
    void ImageEnMView1ImageSelect(int row);
    void btnToUpClick();
    void btnToDownClick();
    void btnCheckAllClick();
    void btnUnCheckAllClick();
    void DeleteImagesFromList();

    // ---- Page view ---------------------------------------------------------
    void ShowCurImage();
    void EnterEditMode();
    void EnterBrushMode();
    void EnterSaveMode();
    double GetCurrentZoom();
    void btnFitToWidthClick();
    void btnFitToHeightClick();
    void btnZoomPlusClick();
    void btnZoomMinusClick();
    void btnZoom100Click();
    void seZoomChange();

    // ---- Opening files and incoming pages ----------------------------------
    void itOpenBrowserItemClick();
    // Opens the files in this order, as the Browse dialog does; used for the
    // dialog, for files dropped on the window and for the command line.
    void OpenFiles(const QStringList& files);
    // Stores one delivered page as the page file "<n>.bmp" in the scandocs
    // folder and appends it to the page list (the scanner's per-page event).
    void StoreAcquiredPage(const TIEBitmap& bitmap, int dpiX, int dpiY, bool& handled);
    // True while thumbnails are still being made.
    bool ThumbnailsPending() const;
    // Waits (processing events) until every thumbnail is made; for tests and
    // benchmarks. Returns false on timeout.
    bool WaitForThumbnails(int timeoutMs = 60000);

    // ---- What the save card asks of the window -------------------------
    bool PageViewHasPage() const override;
    std::vector<int> CheckedPageTags() const override;
    bool CropEnabled() const override;
    void RefreshSavePreview() override;
    void ApplyScanPanelSettings(const TScanPanelSettings& settings) override;
    TScanPanelSettings ScanPanelSettings() const override;
    void ShowError(QWidget* parent, const QString& key, const QString& detail) override;
    void PagesSaved() override;

    // ---- Scanning ------------------------------------------------------
    // While a scan runs the window takes no other page operation.
    bool ScanRunning() const;
    // The one check that every command changing the pages or the list
    // (open, save, undo, delete, check all, move, clear) consults first, from
    // its key and from its button: false while a scan runs.
    bool PageOperationsAllowed() const;
    void BlockPageOperations(bool blocked);
    // Scanned or painted pages that no export has written would be lost by
    // closing or "Clear": asks Save / Discard / Cancel. True when the caller
    // may go on (nothing to lose, discarded, or saved completely).
    bool AskToKeepUnsavedPages();

    // ---- State fields ----------------------------------------------------
    bool fInitialized = false;
    bool no_refre = false;
    int var_counter_tag = 0;
    int vaR_scan_counter = 0;
    QString cur_FileOpen;
    int cur_FileOpenIndexPage = 0;
    unsigned char var_ColorBrush_Flag = 0;
    bool changeMode = false;

    // ---- Controls ----------------------------------------------------------
    QWidget* pnlToolbar = nullptr;
    QLabel* Panel2 = nullptr;
    QWidget* Panel6 = nullptr;
    QListWidget* AdvVerticalPolyList2 = nullptr;
    QStackedWidget* CardPanel = nullptr;
    QWidget* cardScan = nullptr;
    QWidget* cardOpenFile = nullptr;
    QWidget* cardSave = nullptr;
    QWidget* cardEdit = nullptr;
    QWidget* cardBrush = nullptr;
    QLabel* seOpen = nullptr;
    QToolButton* itOpenBrowser = nullptr;
    QLabel* seScan = nullptr;
    QLabel* seSaveAs = nullptr;
    QLabel* seEdit = nullptr;
    QLabel* seBrush = nullptr;
    // The editing tools fill the Edit and Brush cards; the save card is cardSave.
    TPageEditing* FEditing = nullptr;
    TSaveCard* FSaveCard = nullptr;
    TScanCard* FScanCard = nullptr;
    QCheckBox* chkitemCrop = nullptr;          // on the Edit card
    QCheckBox* cbSaveMiltiPagePDF = nullptr;   // on the save card
    QWidget* Panel10 = nullptr;
    TPageView* ImageEnView1 = nullptr;
    QWidget* Panel12 = nullptr;
    QDoubleSpinBox* seZoom = nullptr;
    QToolButton* btnFitToWidth = nullptr;
    QToolButton* btnFitToHeight = nullptr;
    QToolButton* btnZoomPlus = nullptr;
    QToolButton* btnZoomMinus = nullptr;
    QToolButton* btnZoom100 = nullptr;
    QSplitter* AdvSplitter1 = nullptr;
    QWidget* Panel8 = nullptr;
    TThumbnailView* ImageEnMView1 = nullptr;
    TPageListModel* FPages = nullptr;
    QWidget* AdvVerticalPolyList6 = nullptr;
    QToolButton* btnToUp = nullptr;
    QToolButton* btnToDown = nullptr;
    QToolButton* btnRotateLeft = nullptr;
    QToolButton* btnRotateRight = nullptr;
    QToolButton* btnRotate180 = nullptr;
    QToolButton* btnDeleteSelectImage = nullptr;
    QToolButton* btnCheckAll = nullptr;
    QToolButton* btnUnCheckAll = nullptr;
    QLabel* StBarPanels[6] = {};
    QProgressBar* pbKontra = nullptr;
    QLabel* lbCheckNewVersion = nullptr;
    // Shows lbCheckNewVersion in its phases and runs the new-version check.
    TNewVersionFooter* FNewVersionFooter = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateSideBar();
    QWidget* CreateCards();
    QWidget* CreateCentre();
    QWidget* CreatePageList();
    void CreateStatusBar();
    void CreateEditing();
    void CreateScanCard();
    void SideItemClicked(QListWidgetItem* item);
    void ShowSettingsError(const QString& message);
    // Appends the pages of one file; returns their thumbnail requests.
    QList<TThumbnailRequest> AppendFilePages(const QString& file);
    // A thumbnail of the page's source, as the loader read it; placed as
    // the page's record says at the moment it arrives.
    void OnThumbnailReady(int tag, const QImage& thumb, int width, int height, int dpi);
    void OnThumbnailFailed(int tag, const QString& message);
    // A page whose source is damaged: marked in the list, its file reported
    // once per open.
    void OnThumbnailDamaged(int tag, const QString& message);
    void MarkDamaged(int tag, const QString& path, const QString& message);
    void OnThumbnailProgress(int done, int total);
    void ClearPageView();

    TDataModule1& FDataModule;
    TThumbnailLoader* FThumbs = nullptr;
    // Reads the page shown; keeps the last document open for paging through it.
    std::unique_ptr<TPageLoader> FPageLoader;
    // Files whose unreadable pages were reported during the current open.
    QSet<QString> FReportedFailures;
    // What went wrong while files were opened: one message when the open
    // and its thumbnails are done.
    TOpenErrorList FOpenErrors;
    bool FOpening = false;
    TMainShortcuts* FShortcuts = nullptr;
    int FMarkedSideItem = ItemScan;
    bool FDestroyed = false;
    // The scan settings stored with the save settings, kept until a scan
    // card shows them.
    TScanPanelSettings FScanSettings;
    // Which scanned or painted pages an export has written.
    std::unique_ptr<TUnsavedPages> FUnsaved;
};
