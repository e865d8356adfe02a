#pragma once
// What the save card's and save dialog's tests share: a stand-in for the
// main window, private settings folders, and answering modal windows.
#include <ISaveCardHost.h>
#include <TLocalizer.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class FakeSaveHost : public ISaveCardHost {
public:
    bool hasPage = true;
    std::vector<int> tags{0, 1, 2};
    bool crop = false;
    int previews = 0;
    TScanPanelSettings scan;
    TScanPanelSettings applied;

    bool PageViewHasPage() const override { return hasPage; }
    std::vector<int> CheckedPageTags() const override { return tags; }
    bool CropEnabled() const override { return crop; }
    void RefreshSavePreview() override { ++previews; }
    void ApplyScanPanelSettings(const TScanPanelSettings& s) override { applied = s; }
    TScanPanelSettings ScanPanelSettings() const override { return scan; }
    // A real message box, so that tests answer it as a user would.
    void ShowError(QWidget* parent, const QString& key, const QString& detail) override
    {
        QMessageBox box(QMessageBox::Critical, QString(), LocalizeText(key) + detail, QMessageBox::Ok, parent);
        box.exec();
    }
};

// Points the settings, data and install folders into `home`.
inline bool UsePrivateFolders(const QTemporaryDir& home)
{
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "VELMARO_INSTALL_DIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(var));
        if (!QDir().mkpath(dir))
            return false;
        qputenv(var, dir.toUtf8());
    }
    return true;
}

// Runs `action`, answering every modal window that opens meanwhile: message
// boxes with OK, other windows (but the progress dialog) by closing them. Returns what opened: the
// message texts, or the window's class name.
inline QStringList AnswerModals(const std::function<void()>& action)
{
    QStringList seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The export's progress dialog closes by itself.
        if (!modal || qobject_cast<QProgressDialog*>(modal))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            box->button(QMessageBox::Ok)->click();
        } else {
            seen << modal->metaObject()->className();
            modal->close();
        }
    });
    timer.start(20);
    action();
    return seen;
}
