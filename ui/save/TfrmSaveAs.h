#pragma once
// The save dialog: output folder, base name with its counter, the optional
// date-time and page-count parts, a preview of the composed name with a
// warning when that file exists, and Save, which validates the input, runs
// the export with a progress dialog and remembers the input for next time.
//
// Created by the save card's Save button, shown modally, destroyed when it
// closes. Runs on the user-interface thread; the export itself runs on a
// worker thread (see RunExport) while the window keeps painting.
#include "TSaveExportRun.h"

#include <QDialog>
#include <QString>

#include <functional>

class ISaveCardHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TSaveCardModel;
class TmdVelmaroWorkValue;

class TfrmSaveAs : public QDialog {
    Q_OBJECT
public:
    TfrmSaveAs(TmdVelmaroWorkValue& workValue, ISaveCardHost& host, const TSaveCardModel& card,
               QWidget* parent = nullptr);
    ~TfrmSaveAs() override;

    void GoLocalize();
    // Composes var_FULL_Name, shows it and refreshes the warning row.
    void SavePreviewFileName();
    // Shows the warning row when the file exists.
    void checkFile(const QString& path);
    // Stores the dialog's input into the settings fields and keys.
    void saveOption();
    void btnSaveSaveASClick();
    void btnSaveIncreaseCounterClick();
    void btnSaveDecreaseCounterClick();
    void SpeedButton2Click();
    void lbSaveMessageFileExistsClick();

    // The composed name of the next file, and the existing file the warning
    // row refers to.
    QString var_FULL_Name;
    QString var_file_exists_path;

    // Asks the user for a folder (starting in `current`); empty text when
    // cancelled. A folder dialog by default; tests replace it.
    std::function<QString(QWidget*, const QString& current)> ChooseFolder;

    QPlainTextEdit* memoSaveSelectFolder = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPlainTextEdit* memoSaveFileName = nullptr;
    QToolButton* btnSaveIncreaseCounter = nullptr;
    QToolButton* btnSaveDecreaseCounter = nullptr;
    QLabel* lbSavePreviewFileName = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lbSaveMessageFileExists = nullptr;
    QGroupBox* grSaveAdditionally = nullptr;
    QCheckBox* cbSaveUseDateTime = nullptr;
    QCheckBox* cbSaveUseNumberPagesValuesFileName = nullptr;
    QLineEdit* edtSavePages = nullptr;
    QPushButton* btnSaveSaveAS = nullptr;
    QPushButton* bntSaveCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // memoSaveFileNameChange / memoSaveSelectFolderChange: one line, row height.
    void MemoChange(QPlainTextEdit* memo);
    void AdjustMemoHeight(QPlainTextEdit* memo);
    void SetLinkHover(bool hover);
    QString FolderText() const;
    QString BaseName() const;
    void SetBaseName(const QString& name);
    // Runs the export with a progress dialog; false when it failed (the
    // error has been shown).
    bool RunExport();
    // The export of the checked pages with this dialog's folder and name and
    // the card's effective settings, taken now, to run on a worker thread.
    TSaveExportRun::Job ExportJob() const;
    void ShowError(const QString& key, const QString& detail = {});

    TmdVelmaroWorkValue& FWV;
    ISaveCardHost& FHost;
    const TSaveCardModel& FCard;
    bool FInMemoChange = false;
};
