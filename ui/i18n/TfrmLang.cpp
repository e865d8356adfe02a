#include "TfrmLang.h"

#include "LanguageFileWriter.h"
#include "LanguageFolder.h"
#include "TLanguageFile.h"
#include "TLocalizer.h"
#include "TProductAddresses.h"
#include "TVelmaroWorkValue.h"
#include "TextFile.h"
#include "TfrmSelectLang.h"
#include "VelmaroError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int KeyRole = Qt::UserRole + 1;

// Only the translation column takes an editor.
class TTranslationOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != TfrmLang::ColTranslation || !index.parent().isValid())
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

} // namespace

TfrmLang::TfrmLang(TVelmaroWorkValue& wv, QWidget* parent, const QString& languageFolder)
    : QDialog(parent), FWorkValue(wv), FLangFolder(languageFolder)
{
    setObjectName(QStringLiteral("frmLang"));
    setWindowTitle(QStringLiteral("Language"));
    resize(980, 620);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lbLang = new QLabel(QStringLiteral("Select the Language:"), this);
    cbLang = new QComboBox(this);
    cbLang->setEditable(true);
    cbLang->setInsertPolicy(QComboBox::NoInsert);
    cbLang->setMinimumWidth(200);
    NewLoca = new QPushButton(QStringLiteral("New Language"), this);
    top->addWidget(lbLang);
    top->addWidget(cbLang);
    top->addWidget(NewLoca);
    top->addStretch(1);
    outer->addLayout(top);

    auto* body = new QHBoxLayout;
    ASG = new QTreeWidget(this);
    ASG->setObjectName(QStringLiteral("ASG"));
    ASG->setColumnCount(4);
    ASG->setHeaderLabels({QString(), QStringLiteral("Key"), QStringLiteral("English"), QStringLiteral("Translation")});
    ASG->setRootIsDecorated(true);
    ASG->setIndentation(0);
    ASG->setUniformRowHeights(true);
    ASG->setAlternatingRowColors(false);
    ASG->setItemDelegate(new TTranslationOnlyDelegate(ASG));
    ASG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    ASG->header()->setSectionResizeMode(QHeaderView::Interactive);
    ASG->header()->setStretchLastSection(false);
    ASG->viewport()->installEventFilter(this);
    body->addWidget(ASG, 1);

    auto* side = new QGroupBox(QStringLiteral("Save the localization"), this);
    side->setFixedWidth(230);
    auto* sl = new QVBoxLayout(side);
    Button1 = new QPushButton(QStringLiteral("Save"), side);
    Button1->setDefault(true);
    CheckBox1 = new QCheckBox(side);
    CheckBox1->setChecked(true);
    auto* note = new QTextBrowser(side);
    note->setOpenExternalLinks(true);
    const QString mail = TProductAddresses::SupportMail(wv);
    note->setHtml(QStringLiteral("<p>Save the translation into the program's language folder (this needs "
                                 "administrator rights), or save it into another folder and send the file to "
                                 "<a href=\"mailto:%1\">%1</a>, so that it ships with the next version.</p>")
                      .arg(mail.toHtmlEscaped()));
    sl->addWidget(Button1);
    // The long check-box text wraps in a label beside a bare box.
    auto* cbRow = new QHBoxLayout;
    cbRow->addWidget(CheckBox1, 0, Qt::AlignTop);
    auto* cbText = new QLabel(QStringLiteral("Open the localization folder after saving"), side);
    cbText->setWordWrap(true);
    cbText->setBuddy(CheckBox1);
    cbRow->addWidget(cbText, 1);
    sl->addLayout(cbRow);
    sl->addWidget(note, 1);
    body->addWidget(side);
    outer->addLayout(body, 1);

    StBar = new QLabel(this);
    StBar->setObjectName(QStringLiteral("StBar"));
    StBar->setFrameShape(QFrame::StyledPanel);
    StBar->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(StBar);

    ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    BrowseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
    };
    PickLanguage = [this]() -> QString {
        TfrmSelectLang picker(this);
        return picker.exec() == QDialog::Accepted ? picker.Code() : QString();
    };
    OpenFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };

    connect(cbLang, &QComboBox::activated, this, [this] { cbLangChange(); });
    connect(cbLang->lineEdit(), &QLineEdit::returnPressed, this, [this] { cbLangChange(); });
    connect(NewLoca, &QPushButton::clicked, this, &TfrmLang::NewLocaClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmLang::Button1Click);
    connect(ASG, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        if (column == ColTranslation)
            PaintRow(row);
    });

    // FormCreate
    LoadEtalon();
    if (FLangFolder.isEmpty())
        FLangFolder = LanguageFolder();
    LoadListLang();
}

void TfrmLang::LoadEtalon()
{
    LoadDefaultLocalize();
    const QSignalBlocker block(ASG);
    ASG->clear();
    QTreeWidgetItem* heading = nullptr;
    for (const TLocalizeEntry& e : Localizer().LocalizeStrings()) {
        if (e.Key.contains(BlockMarkerPrefix)) {
            heading = new QTreeWidgetItem(ASG);
            heading->setText(ColMark, e.Key.mid(e.Key.indexOf(BlockMarkerPrefix) + BlockMarkerPrefix.size()));
            heading->setFlags(Qt::ItemIsEnabled);
            heading->setFirstColumnSpanned(true);
            QFont f = heading->font(ColMark);
            f.setBold(true);
            heading->setFont(ColMark, f);
            heading->setBackground(ColMark, palette().button());
            heading->setForeground(ColMark, Qt::black);
            heading->setExpanded(true);
            continue;
        }
        if (e.Text.isEmpty() || !heading)
            continue;
        auto* row = new QTreeWidgetItem(heading);
        row->setText(ColKey, e.Key);
        row->setData(ColKey, KeyRole, e.Key);
        row->setText(ColEnglish, QLatin1Char('\'') + e.Text + QLatin1Char('\''));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        PaintRow(row);
    }
    ASG->expandAll();
    asg_Stretch_col();
}

void TfrmLang::PaintRow(QTreeWidgetItem* row)
{
    // Missing translations stand out in the tooltip colour.
    const bool empty = row->text(ColTranslation).trimmed().isEmpty();
    const QSignalBlocker block(ASG);
    row->setBackground(ColTranslation, empty ? palette().toolTipBase() : palette().base());
}

void TfrmLang::asg_Stretch_col()
{
    const int w = ASG->viewport()->width();
    ASG->setColumnWidth(ColMark, 20);
    const int each = qRound((w - 80) / 3.0);
    for (int c = ColKey; c <= ColTranslation; ++c)
        ASG->setColumnWidth(c, qMax(60, each));
}

void TfrmLang::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    asg_Stretch_col();
}

bool TfrmLang::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ASG->viewport() && event->type() == QEvent::Resize)
        asg_Stretch_col();
    return QDialog::eventFilter(watched, event);
}

QTreeWidgetItem* TfrmLang::RowOf(const QString& key) const
{
    for (int b = 0; b < ASG->topLevelItemCount(); ++b) {
        QTreeWidgetItem* block = ASG->topLevelItem(b);
        for (int r = 0; r < block->childCount(); ++r)
            if (block->child(r)->data(ColKey, KeyRole).toString() == key)
                return block->child(r);
    }
    return nullptr;
}

QString TfrmLang::Translation(const QString& key) const
{
    const QTreeWidgetItem* row = RowOf(key);
    return row ? row->text(ColTranslation) : QString();
}

void TfrmLang::SetTranslation(const QString& key, const QString& text)
{
    if (QTreeWidgetItem* row = RowOf(key))
        row->setText(ColTranslation, text);
}

QString TfrmLang::StatusText() const
{
    return StBar->text();
}

void TfrmLang::LoadListLang()
{
    cbLang->clear();
    cbLang->addItems(LanguageNamesInFolder(FLangFolder, Localizer()));
    const int i = cbLang->findText(FWorkValue.CurLang(), Qt::MatchFixedString);
    cbLang->setCurrentIndex(i);
    if (i >= 0)
        cbLangChange();
    else
        cbLang->setEditText(QString());
}

void TfrmLang::cbLangChange()
{
    const QString name = cbLang->currentText();
    if (name.isEmpty()) {
        ShowMessage(LocalizeText(QStringLiteral("LanguageIsEmptySelectLanguage")));
        return;
    }
    LoadDefaultLocalize();
    const QString code = Localizer().LanguageCodeForName(name);
    const QString path = code.isEmpty() ? QString() : FLangFolder + QStringLiteral("language.") + code;
    StBar->setText(QStringLiteral("path: ") + path);
    TLanguageFile file;
    try {
        if (path.isEmpty())
            throw EVelmaroError("no language of this name", name.toStdString());
        file = TLanguageFile::Load(path);
    } catch (const EVelmaroError& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    const QSignalBlocker block(ASG);
    for (int b = 0; b < ASG->topLevelItemCount(); ++b) {
        QTreeWidgetItem* blockItem = ASG->topLevelItem(b);
        for (int r = 0; r < blockItem->childCount(); ++r) {
            QTreeWidgetItem* row = blockItem->child(r);
            row->setText(ColTranslation, file.Value(row->data(ColKey, KeyRole).toString()));
            PaintRow(row);
        }
    }
}

void TfrmLang::NewLocaClick()
{
    const QString code = PickLanguage();
    if (code.isEmpty())
        return;
    LoadDefaultLocalize();
    const QString name = Localizer().LanguageNameForCode(code);
    if (!LanguageFileWithCode(FLangFolder, code).isEmpty()) {
        cbLang->setCurrentIndex(cbLang->findText(name));
    } else {
        QFile f(FLangFolder + QStringLiteral("language.") + code);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            ShowMessage(LocalizeText(QStringLiteral("TheFileCannotBeCreated")));
            return;
        }
        f.close();
        cbLang->addItem(name);
        cbLang->setCurrentIndex(cbLang->count() - 1);
    }
    cbLangChange();
}

void TfrmLang::Button1Click()
{
    LoadDefaultLocalize();
    const QString code = Localizer().LanguageCodeForName(cbLang->currentText());
    if (code.isEmpty())
        return;
    const QString fileName = QStringLiteral("language.") + code;
    const QString target = FLangFolder + fileName;
    const QString fallback = QDir(FWorkValue.Path_Tmp()).filePath(fileName);
    // Only a language the editor knows a file of is saved.
    if (!QFileInfo::exists(target))
        return;

    // The rows in table order: block markers stay, every other entry takes
    // its translation (the writer trims and quotes it).
    std::vector<TLocalizeEntry> entries;
    for (const TLocalizeEntry& e : Localizer().LocalizeStrings()) {
        if (IsBlockMarker(e.Key))
            entries.push_back(e);
        else if (!e.Text.isEmpty())
            entries.push_back({e.Key, Translation(e.Key)});
    }
    QString written;
    try {
        WriteLanguageFile(target, entries);
        written = target;
    } catch (const EVelmaroError&) {
        ShowMessage(LocalizeText(QStringLiteral("ThereIsNoWriteAccessToTheFolder")) + QLatin1Char(' ') + FLangFolder +
                    QLatin1Char('\n') + LocalizeText(QStringLiteral("SaveTheLocalizationToAnotherFolder")));
        const QString folder = BrowseFolder();
        const QString other = folder.isEmpty() ? fallback : QDir(folder).filePath(fileName);
        try {
            WriteLanguageFile(other, entries);
            written = other;
        } catch (const EVelmaroError& e) {
            ShowMessage(QString::fromUtf8(e.what()));
            return;
        }
    }
    FLastWritten = written;
    StBar->setText(QStringLiteral("path: ") + written);
    if (CheckBox1->isChecked())
        OpenFolder(QFileInfo(written).absolutePath());
}
