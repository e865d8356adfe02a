#include "TfrmSaveAs.h"

#include "ISaveCardHost.h"
#include "TSaveCardModel.h"
#include "TSaveExportRun.h"
#include "TSaveSettingsKeys.h"

#include <FileNaming.h>
#include <SaveToPdf.h>
#include <TScanInfoList.h>
#include <TLocalizer.h>
#include <TOcrPage.h>
#include <TmdVelmaroWorkValue.h>
#include <VelmaroLog.h>

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

template <class W>
W* Named(const char* name, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPlainTextEdit* Memo(const char* name, QWidget* parent)
{
    auto* m = Named<QPlainTextEdit>(name, parent);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setTabChangesFocus(true);
    m->setFixedWidth(330);
    return m;
}

QString WithoutLineBreaks(QString s)
{
    return s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(QChar::ParagraphSeparator));
}

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

TfrmSaveAs::TfrmSaveAs(TmdVelmaroWorkValue& workValue, ISaveCardHost& host, const TSaveCardModel& card,
                       QWidget* parent)
    : QDialog(parent), FWV(workValue), FHost(host), FCard(card)
{
    setObjectName(QStringLiteral("frmSaveAs"));
    ChooseFolder = [](QWidget* parent, const QString& current) {
        return QFileDialog::getExistingDirectory(parent, QString(), current);
    };

    memoSaveSelectFolder = Memo("memoSaveSelectFolder", this);
    memoSaveSelectFolder->setReadOnly(true);
    memoSaveSelectFolder->viewport()->setCursor(Qt::PointingHandCursor);
    memoSaveSelectFolder->installEventFilter(this);
    memoSaveSelectFolder->viewport()->installEventFilter(this);
    SpeedButton2 = Named<QToolButton>("SpeedButton2", this);
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    memoSaveFileName = Memo("memoSaveFileName", this);
    memoSaveFileName->setPlainText(QStringLiteral("image"));
    btnSaveDecreaseCounter = Named<QToolButton>("btnSaveDecreaseCounter", this);
    btnSaveDecreaseCounter->setText(QStringLiteral("\u2212"));
    btnSaveIncreaseCounter = Named<QToolButton>("btnSaveIncreaseCounter", this);
    btnSaveIncreaseCounter->setText(QStringLiteral("+"));

    lbSavePreviewFileName = Named<QLabel>("lbSavePreviewFileName", this);
    lbSavePreviewFileName->setTextFormat(Qt::PlainText);
    QFont preview = lbSavePreviewFileName->font();
    preview.setBold(true);
    lbSavePreviewFileName->setFont(preview);

    Panel1 = Named<QWidget>("Panel1", this);
    Image1 = Named<QLabel>("Image1", Panel1);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    lbSaveMessageFileExists = Named<QLabel>("lbSaveMessageFileExists", Panel1);
    lbSaveMessageFileExists->setTextFormat(Qt::PlainText);
    lbSaveMessageFileExists->setCursor(Qt::PointingHandCursor);
    lbSaveMessageFileExists->installEventFilter(this);
    SetLinkHover(false);
    auto* warning = new QHBoxLayout(Panel1);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->addWidget(Image1);
    warning->addWidget(lbSaveMessageFileExists, 1);
    Panel1->setVisible(false);

    grSaveAdditionally = Named<QGroupBox>("grSaveAdditionally", this);
    cbSaveUseDateTime = Named<QCheckBox>("cbSaveUseDateTime", grSaveAdditionally);
    cbSaveUseNumberPagesValuesFileName = Named<QCheckBox>("cbSaveUseNumberPagesValuesFileName", grSaveAdditionally);
    edtSavePages = Named<QLineEdit>("edtSavePages", grSaveAdditionally);
    edtSavePages->setText(QStringLiteral("pages"));
    edtSavePages->setMaximumWidth(90);
    auto* group = new QVBoxLayout(grSaveAdditionally);
    group->addWidget(cbSaveUseDateTime);
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(cbSaveUseNumberPagesValuesFileName);
    pagesRow->addWidget(edtSavePages);
    pagesRow->addStretch(1);
    group->addLayout(pagesRow);

    btnSaveSaveAS = Named<QPushButton>("btnSaveSaveAS", this);
    btnSaveSaveAS->setDefault(true);
    bntSaveCancel = Named<QPushButton>("bntSaveCancel", this);

    // Inputs on the left, the two buttons on the right.
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(memoSaveSelectFolder);
    folderRow->addWidget(SpeedButton2, 0, Qt::AlignTop);
    folderRow->addStretch(1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(memoSaveFileName);
    nameRow->addWidget(btnSaveDecreaseCounter, 0, Qt::AlignTop);
    nameRow->addWidget(btnSaveIncreaseCounter, 0, Qt::AlignTop);
    nameRow->addStretch(1);
    auto* inputs = new QVBoxLayout;
    inputs->addLayout(folderRow);
    inputs->addLayout(nameRow);
    inputs->addWidget(lbSavePreviewFileName);
    inputs->addWidget(Panel1);
    inputs->addWidget(grSaveAdditionally);
    inputs->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnSaveSaveAS);
    buttons->addWidget(bntSaveCancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(inputs, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // A fixed-size window that still follows its rows as they grow.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(memoSaveFileName, &QPlainTextEdit::textChanged, this, [this] { MemoChange(memoSaveFileName); });
    connect(memoSaveSelectFolder, &QPlainTextEdit::textChanged, this, [this] { MemoChange(memoSaveSelectFolder); });
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmSaveAs::SpeedButton2Click);
    connect(btnSaveIncreaseCounter, &QToolButton::clicked, this, &TfrmSaveAs::btnSaveIncreaseCounterClick);
    connect(btnSaveDecreaseCounter, &QToolButton::clicked, this, &TfrmSaveAs::btnSaveDecreaseCounterClick);
    connect(cbSaveUseDateTime, &QCheckBox::toggled, this, &TfrmSaveAs::SavePreviewFileName);
    connect(cbSaveUseNumberPagesValuesFileName, &QCheckBox::toggled, this, &TfrmSaveAs::SavePreviewFileName);
    connect(edtSavePages, &QLineEdit::textChanged, this, [this](const QString& word) {
        FWV.FSaveShowCountPageText = word;
        SavePreviewFileName();
    });
    connect(btnSaveSaveAS, &QPushButton::clicked, this, &TfrmSaveAs::btnSaveSaveASClick);
    connect(bntSaveCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

TfrmSaveAs::~TfrmSaveAs() = default;

void TfrmSaveAs::GoLocalize()
{
    btnSaveDecreaseCounter->setToolTip(LocalizeText(QStringLiteral("btnSaveDecreaseCounter")));
    btnSaveIncreaseCounter->setToolTip(LocalizeText(QStringLiteral("btnSaveIncreaseCounter")));
    lbSaveMessageFileExists->setText(LocalizeText(QStringLiteral("lbSaveMessageFileExists")));
    cbSaveUseDateTime->setText(LocalizeText(QStringLiteral("cbSaveUseDateTime")));
    cbSaveUseNumberPagesValuesFileName->setText(LocalizeText(QStringLiteral("cbSaveUseNumberPagesValuesFileName")));
    bntSaveCancel->setText(LocalizeText(QStringLiteral("bntSaveCancel")));
    grSaveAdditionally->setTitle(LocalizeText(QStringLiteral("grSaveAdditionally")));
    const QString caption = LocalizeText(QStringLiteral("frmSaveCaption"));
    setWindowTitle(caption);
    btnSaveSaveAS->setText(caption);
}

void TfrmSaveAs::FormCreate()
{
    GoLocalize();
    const TParamsList& list = FWV.paramsINI();

    const QString folder = list.Values(QStringLiteral("SaveCurFolder"));
    memoSaveSelectFolder->setPlainText(TSaveSettingsKeys::IsBlank(folder)
                                           ? TVelmaroWorkValue::GetSpecialFolderPath(TVelmaroWorkValue::CSIDL_PERSONAL)
                                           : folder);
    const QString name = list.Values(QStringLiteral("SaveCurNameFile"));
    SetBaseName(TSaveSettingsKeys::IsBlank(name) ? QStringLiteral("image") : name);

    const QSignalBlocker b1(cbSaveUseDateTime);
    const QSignalBlocker b2(cbSaveUseNumberPagesValuesFileName);
    cbSaveUseDateTime->setChecked(list.Values(QStringLiteral("SaveUseDateTime")) == QLatin1String("1"));
    cbSaveUseNumberPagesValuesFileName->setChecked(list.Values(QStringLiteral("SaveUseNumberPages")) ==
                                                   QLatin1String("1"));
    // The page count only makes sense when all pages go into one file.
    if (!FWV.FSaveMultiPage) {
        cbSaveUseNumberPagesValuesFileName->setChecked(false);
        cbSaveUseNumberPagesValuesFileName->setVisible(false);
        edtSavePages->setVisible(false);
    }
    const QString word = list.Values(QStringLiteral("SavePagesCaption"));
    edtSavePages->setText(TSaveSettingsKeys::IsBlank(word) ? QStringLiteral("pages") : word);

    for (QPlainTextEdit* memo : {memoSaveSelectFolder, memoSaveFileName}) {
        memo->moveCursor(QTextCursor::End);
        memo->ensureCursorVisible();
        AdjustMemoHeight(memo);
    }
    SavePreviewFileName();
}

QString TfrmSaveAs::FolderText() const { return memoSaveSelectFolder->toPlainText(); }

QString TfrmSaveAs::BaseName() const { return memoSaveFileName->toPlainText(); }

void TfrmSaveAs::SetBaseName(const QString& name) { memoSaveFileName->setPlainText(name); }

void TfrmSaveAs::MemoChange(QPlainTextEdit* memo)
{
    if (FInMemoChange)
        return;
    FInMemoChange = true;
    // One line only: line breaks (typed or pasted) are dropped, the caret stays.
    const QString text = memo->toPlainText();
    const QString oneLine = WithoutLineBreaks(text);
    if (oneLine != text) {
        const int caret = WithoutLineBreaks(text.left(memo->textCursor().position())).size();
        memo->setPlainText(oneLine);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(caret);
        memo->setTextCursor(cursor);
    }
    AdjustMemoHeight(memo);
    FInMemoChange = false;
    SavePreviewFileName();
}

void TfrmSaveAs::AdjustMemoHeight(QPlainTextEdit* memo)
{
    // The row grows with its (wrapped) lines.
    const int fontSize = std::max(1, memo->font().pointSize() > 0 ? memo->font().pointSize()
                                                                   : QFontMetrics(memo->font()).height() - 4);
    int lines = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    const int height = memo->toPlainText().isEmpty() ? fontSize + 16 : lines * (fontSize + 9) + 7;
    memo->setFixedHeight(std::max(height, QFontMetrics(memo->font()).height() + 2 * memo->frameWidth() + 8));
}

void TfrmSaveAs::SavePreviewFileName()
{
    TFileNameParts parts;
    parts.BaseName = Utf8(BaseName());
    parts.UseDateTime = cbSaveUseDateTime->isChecked();
    parts.UseNumberPages = cbSaveUseNumberPagesValuesFileName->isChecked();
    parts.PageCount = FHost.CheckedPageCount();
    parts.PagesWord = Utf8(edtSavePages->text());
    parts.Extension = Utf8(FWV.FSaveFileEXT);
    const std::string composed = ComposeFileName(parts, TNameDateTime::Now());
    var_FULL_Name = FromUtf8(composed);
    lbSavePreviewFileName->setText(FromUtf8(PreviewFileName(composed)));
    lbSavePreviewFileName->setToolTip(var_FULL_Name);
    checkFile(QDir(FolderText()).filePath(var_FULL_Name));
}

void TfrmSaveAs::checkFile(const QString& path)
{
    if (QFileInfo::exists(path)) {
        var_file_exists_path = path;
        Panel1->setVisible(true);
    } else {
        Panel1->setVisible(false);
    }
}

void TfrmSaveAs::btnSaveIncreaseCounterClick()
{
    SetBaseName(FromUtf8(SaveIncDecCounter(Utf8(BaseName()), TCounterStep::Inc)));
}

void TfrmSaveAs::btnSaveDecreaseCounterClick()
{
    SetBaseName(FromUtf8(SaveIncDecCounter(Utf8(BaseName()), TCounterStep::Dec)));
}

void TfrmSaveAs::SpeedButton2Click()
{
    const QString chosen = ChooseFolder ? ChooseFolder(this, FolderText()) : QString();
    if (!chosen.isEmpty())
        memoSaveSelectFolder->setPlainText(chosen);
}

void TfrmSaveAs::lbSaveMessageFileExistsClick()
{
    if (!var_file_exists_path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(var_file_exists_path));
}

void TfrmSaveAs::SetLinkHover(bool hover)
{
    QPalette pal = lbSaveMessageFileExists->palette();
    QFont font = lbSaveMessageFileExists->font();
    font.setUnderline(hover);
    pal.setColor(QPalette::WindowText, hover ? QColor(Qt::red) : palette().color(QPalette::Link));
    lbSaveMessageFileExists->setPalette(pal);
    lbSaveMessageFileExists->setFont(font);
}

bool TfrmSaveAs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbSaveMessageFileExists) {
        if (event->type() == QEvent::Enter)
            SetLinkHover(true);
        else if (event->type() == QEvent::Leave)
            SetLinkHover(false);
        else if (event->type() == QEvent::MouseButtonRelease)
            lbSaveMessageFileExistsClick();
    } else if (watched == memoSaveSelectFolder || watched == memoSaveSelectFolder->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            SpeedButton2Click();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Tab still moves on; any other key opens the folder dialog.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
                SpeedButton2Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSaveAs::saveOption()
{
    FWV.FSaveCurFolder = FolderText();
    FWV.FSaveCurNameFile = BaseName();
    FWV.FSaveUseDateTime = cbSaveUseDateTime->isChecked();
    FWV.FSaveUseNumberPages = cbSaveUseNumberPagesValuesFileName->isChecked();
    FWV.FSavePagesCaption = edtSavePages->text();
    TParamsList& list = FWV.paramsINI();
    list.SetValues(QStringLiteral("SaveCurFolder"), FWV.FSaveCurFolder);
    list.SetValues(QStringLiteral("SaveCurNameFile"), FWV.FSaveCurNameFile);
    list.SetValues(QStringLiteral("SaveUseDateTime"), TSaveSettingsKeys::CheckValue(FWV.FSaveUseDateTime));
    list.SetValues(QStringLiteral("SaveUseNumberPages"), TSaveSettingsKeys::CheckValue(FWV.FSaveUseNumberPages));
    list.SetValues(QStringLiteral("SavePagesCaption"), FWV.FSavePagesCaption);
}

void TfrmSaveAs::btnSaveSaveASClick()
{
    SavePreviewFileName();
    // The default folder (the documents folder) is missing on a fresh
    // account: it is made. A folder the user chose that has gone is not.
    const QString documents = TVelmaroWorkValue::GetSpecialFolderPath(TVelmaroWorkValue::CSIDL_PERSONAL);
    if (!documents.isEmpty() && FolderText() == documents && !QFileInfo::exists(documents))
        QDir().mkpath(documents);
    if (!QFileInfo(FolderText()).isDir()) {
        ShowError(QStringLiteral("TheOutputFolderDoesNotExist"));
    } else if (!SaveTestFileName(Utf8(BaseName())) || !SaveTestFileName(Utf8(var_FULL_Name))) {
        // The page word becomes part of the name too, so the composed name is tested as well.
        ShowError(QStringLiteral("TheOutputFileNameContainsOneOrMoreInvalidCharacters"));
    } else if (RunExport()) {
        saveOption();
    }
    accept();
}

void TfrmSaveAs::ShowError(const QString& key, const QString& detail) { FHost.ShowError(this, key, detail); }

bool TfrmSaveAs::RunExport()
{
    TSaveExportRun run(this);
    // The name box follows the counter after every file, so a later save
    // (now or next time) does not reuse a name.
    run.OnFileWritten = [this](const QString&) { btnSaveIncreaseCounterClick(); };
    // With recognition the wait is mostly the engines': the label says so.
    if (!FCard.OcrSetting().isEmpty())
        run.PageText = LocalizeText(QStringLiteral("SaveProgressRecognising"));
    const bool ok = run.Run(ExportJob());
    if (!ok)
        ShowError(QString(), run.Error());
    else if (!run.WasCancelled())
        FHost.PagesSaved();
    return ok;
}

TSaveExportRun::Job TfrmSaveAs::ExportJob() const
{
    // Everything the worker reads is copied now: the window may repaint and
    // its page list may change while the export runs.
    TExportSettings settings;
    settings.SaveFileEXT = Utf8(FWV.FSaveFileEXT);
    settings.SaveColorPaper = Utf8(FWV.FSaveColorPaper);
    settings.ConvertToBWThreshold = FWV.FConvertToBWThreshold;
    settings.BlackWhiteMethod = FCard.AdaptiveBW() ? TBlackWhiteMethod::Adaptive : TBlackWhiteMethod::Threshold;
    settings.curPDF_Compression = FWV.FcurPDF_Compression;
    settings.SaveSizePaperPDF = Utf8(FWV.FSaveSizePaperPDF);
    settings.SaveDPI = FWV.FSaveDPI;
    settings.SaveMultiPage = FWV.FSaveMultiPage;
    settings.SaveQualityJPEG = FWV.FSaveQualityJPEG;
    settings.TIFFColorIndex = FCard.ColorIndex();
    settings.TIFFCompressionItem = Utf8(FCard.CompressionText());
    settings.Crop = FHost.CropEnabled();
    settings.PathTmp = Utf8(FWV.Path_Tmp());
    settings.OcrLanguages = Utf8(FCard.OcrSetting());

    TExportNaming naming;
    naming.Folder = Utf8(FolderText());
    naming.Name.BaseName = Utf8(BaseName());
    naming.Name.UseDateTime = cbSaveUseDateTime->isChecked();
    naming.Name.UseNumberPages = cbSaveUseNumberPagesValuesFileName->isChecked();
    naming.Name.PagesWord = Utf8(edtSavePages->text());

    auto records = std::make_shared<TScanInfoList>();
    if (const TScanInfoList* pages = FWV.dictionary3())
        for (int tag = 0; tag < pages->Count(); ++tag)
            records->Add(std::make_unique<TScanInfo>(pages->Items(tag)));
    const std::vector<int> tags = FHost.CheckedPageTags();

    return [settings, naming, records, tags](TSaveExportRun::Feedback& feedback) {
        TExportCallbacks callbacks;
        callbacks.Progress = [&feedback](int page, int total) { feedback.Progress(page, total); };
        callbacks.Cancelled = [&feedback] { return feedback.Cancelled(); };
        callbacks.FileWritten = [&feedback](const std::string& path) { feedback.FileWritten(FromUtf8(path)); };
        // A page without text, too small to read or cut short is noted in
        // the log, by its number; the page itself is still written.
        callbacks.PageRecognised = [](const TOcrPage& page) {
            if (!page.Message.empty())
                qCInfo(lcExport).noquote() << FromUtf8(page.Message);
        };
        SaveToPdf(*records, tags, settings, naming, callbacks);
    };
}
