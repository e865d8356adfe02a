// Screenshots of the scanning GUI on SANE's test backend, for a person to
// look at: the Scan card in the window after a scan, the device dialog, the
// options dialog with the test options and advanced options shown, the
// progress dialog and the prescan dialog with an area drawn.
//   scan_shots <output folder>     (run under xvfb-run or offscreen)
#include "test_scan_support.h"

#include "TDataModule1.h"
#include "TScanAreaView.h"
#include "TScanCard.h"
#include "TScanProgressDialog.h"
#include "TWorkerOptionAccess.h"
#include "TfrmPreview.h"
#include "TfrmScannerOptions.h"
#include "TfrmSelectSource.h"
#include "Tmain.h"
#include "TmdVelmaroWorkValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void Settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Shot(QWidget* w, const QString& path)
{
    Settle();
    w->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    UsePrivateSaneConfig();
    QTemporaryDir config, data, install;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("VELMARO_INSTALL_DIR", install.path().toLocal8Bit());
    QDir().mkpath(config.path() + "/VELMARO/INI");
    QFile params(config.path() + "/VELMARO/INI/params.ini");
    params.open(QIODevice::WriteOnly);
    params.write("lang=english\r\nScanDevice=test:0\r\ncurResolution=72\r\ncurColor=1\r\nchkitemFeederEnabled=1\r\n"
                 "chkitemShowScannerDialog=0\r\nchkitemVisibleDialog=0\r\n");
    params.close();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/velmaro-shots");
    QDir().mkpath(out);

    TDataModule1 module;
    {
        Tmain main(module);
        main.show();
        main.wdgItemScanItemSelect();
        TScanCard& card = *main.FScanCard;
        ResetTestDevice(card.Worker());
        card.btnScanClick();
        Shot(&main, out + "/window-scan-card.png");
        Shot(&card, out + "/scan-card.png");

        {
            TfrmSelectSource d(card.Worker(), card.DeviceName(), &main);
            d.show();
            Shot(&d, out + "/device-dialog-searching.png");
            QSignalSpy listed(&d, &TfrmSelectSource::Listed);
            if (d.Searching())
                listed.wait(20000);
            Shot(&d, out + "/device-dialog.png");
        }
        {
            SetDeviceOptions(card.Worker(), {{"enable-test-options", "yes"}});
            TWorkerOptionAccess access(card.Worker());
            TfrmScannerOptions d(access, {}, &main);
            d.show();
            Shot(&d, out + "/options-dialog.png");
            d.cbShowAdvanced->setChecked(true);
            Shot(&d, out + "/options-dialog-advanced.png");
            SetDeviceOptions(card.Worker(), {{"enable-test-options", "no"}});
        }
        {
            TScanProgressDialog d(&main);
            d.SetProgress(3, 120 * 1024, 313 * 1024);
            d.show();
            Shot(&d, out + "/progress-dialog.png");
        }
        {
            TScanCardHost host;
            host.WorkValue = [&]() -> TmdVelmaroWorkValue& { return module.VelmaroWorkValue(); };
            host.ShowInformation = [](const QString&) {};
            host.ShowError = [](const QString& k, const QString& m) {
                std::printf("error %s %s\n", qPrintable(k), qPrintable(m));
            };
            SetDeviceOptions(card.Worker(), {{"test-picture", "Color pattern"}});
            module.VelmaroWorkValue().SetcurColor(3);
            module.VelmaroWorkValue().SetcurResolution(50);
            TfrmPreview d(host, card.Worker(), card.DeviceName(), &main);
            d.show();
            Shot(&d, out + "/prescan-empty.png");
            QSignalSpy done(&d, &TfrmPreview::PrescanFinished);
            d.btnPreviewPrescanning->click();
            done.wait(20000);
            d.cbScanAreaEnable->setChecked(true);
            d.cbScanAreaEnableClick();
            d.ImageEnView2->SetArea(QRect(40, 60, 200, 150));
            Shot(&d, out + "/prescan-area.png");
        }
    }
    module.DataModuleDestroy();
    return 0;
}
