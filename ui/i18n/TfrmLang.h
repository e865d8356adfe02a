#pragma once
// The language editor: every entry of the built-in English table, grouped
// by block, beside an editable translation; it loads the translations of a
// language file, creates the empty file of a new language and saves the file
// in the language-file format. Not localized: it shows the English texts of
// its design.
//
// While it is open the program's string table holds the built-in English
// entries (it reloads them before each operation); whoever opened it applies
// the current language again afterwards.
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TVelmaroWorkValue;

class TfrmLang : public QDialog {
    Q_OBJECT
public:
    // Grid columns.
    enum { ColMark = 0, ColKey, ColEnglish, ColTranslation };

    // languageFolder: where the language files are (empty: the install
    // folder's "Lang/").
    explicit TfrmLang(TVelmaroWorkValue& wv, QWidget* parent = nullptr, const QString& languageFolder = {});

    void LoadEtalon();
    void LoadListLang();
    void cbLangChange();
    void NewLocaClick();
    // Save.
    void Button1Click();
    void asg_Stretch_col();

    // The translation cell of a key, for tests and the grid's own use.
    QTreeWidgetItem* RowOf(const QString& key) const;
    QString Translation(const QString& key) const;
    void SetTranslation(const QString& key, const QString& text);
    QString LastWrittenFile() const { return FLastWritten; }
    QString StatusText() const;

    // Seams for what needs a person (tests replace them):
    std::function<void(const QString&)> ShowMessage;
    // The folder to save into after a failed save; empty when cancelled.
    std::function<QString()> BrowseFolder;
    // The code chosen in the language picker; empty when cancelled.
    std::function<QString()> PickLanguage;
    // Shows a folder in the desktop's file manager.
    std::function<void(const QString&)> OpenFolder;

    QLabel* lbLang = nullptr;
    QComboBox* cbLang = nullptr;
    QPushButton* NewLoca = nullptr;
    QTreeWidget* ASG = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* StBar = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The grid's columns follow its viewport's width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintRow(QTreeWidgetItem* row);

    TVelmaroWorkValue& FWorkValue;
    QString FLangFolder;
    QString FLastWritten;
};
