#pragma once
// What every test of the whole window does around it: private settings,
// data and install folders in the environment, and the window started over
// a new data module and shut down again as the program does.
#include "TDataModule1.h"
#include "TMessageDlg.h"
#include "TPageView.h"
#include "Tmain.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

inline void MakeWindowTestFolders(std::unique_ptr<QTemporaryDir>& config, std::unique_ptr<QTemporaryDir>& data,
                                  std::unique_ptr<QTemporaryDir>& install)
{
    config = std::make_unique<QTemporaryDir>();
    data = std::make_unique<QTemporaryDir>();
    install = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data->path().toLocal8Bit());
    qputenv("VELMARO_INSTALL_DIR", install->path().toLocal8Bit());
    TMessageDlg::ResetStandardTexts();
}

// Returns whether the window was shown.
[[nodiscard]] inline bool StartMainWindow(std::unique_ptr<TDataModule1>& module, std::unique_ptr<Tmain>& main)
{
    module = std::make_unique<TDataModule1>();
    main = std::make_unique<Tmain>(*module);
    main->show();
    return QTest::qWaitForWindowExposed(main.get());
}

// The window first, then the data module (which writes the settings file).
inline void StopMainWindow(std::unique_ptr<TDataModule1>& module, std::unique_ptr<Tmain>& main)
{
    main.reset();
    if (module) {
        module->DataModuleDestroy();
        module.reset();
    }
}

// A short brush stroke near the shown page's top-left corner, as the mouse
// draws it with the Brush card active.
inline void DrawBrushStroke(Tmain& main)
{
    main.wdgItemBrushItemSelect();
    QWidget* vp = main.ImageEnView1->viewport();
    const QPoint at = main.ImageEnView1->BmpToScr(QPointF(20, 30)).toPoint();
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseMove(vp, at + QPoint(5, 5));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at + QPoint(5, 5));
}

// While it lives, closes every modal dialog that opens and records its class
// name, so a test can drive what opens one.
class TModalCloser {
public:
    TModalCloser()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                Dialogs << modal->metaObject()->className();
                modal->close();
            }
        });
        FTimer.start(10);
    }
    void stop() { FTimer.stop(); }
    QStringList Dialogs;

private:
    QTimer FTimer;
};
