// The program entry: application object, data module, main window, message
// loop; at the end the main window goes first, then the data module, which
// writes the settings file.
#include "TDataModule1.h"
#include "TNewVersionCheck.h"
#include "TMessageDlg.h"
#include "TVelmaroApplication.h"
#include "Tmain.h"
#include "VelmaroError.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before any window system is needed, so it works headless.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("VELMARO %s\n", qPrintable(TNewVersionCheck::GetFileVersionText()));
            return 0;
        }
    TVelmaroApplication app(argc, argv);
    auto dataModule = std::make_unique<TDataModule1>();
    int rc = 0;
    {
        Tmain mainWindow(*dataModule);
        mainWindow.show();
        // Files named on the command line (a desktop file's %F) open as if
        // chosen in the Browse dialog, once the window is up.
        QStringList files;
        for (const QString& arg : app.arguments().mid(1))
            if (!arg.startsWith(QLatin1Char('-')) || QFileInfo::exists(arg))
                files.append(QFileInfo(arg).absoluteFilePath());
        if (!files.isEmpty())
            QTimer::singleShot(0, &mainWindow, [&mainWindow, files] { mainWindow.OpenFiles(files); });
        rc = app.exec();
    }
    try {
        dataModule->DataModuleDestroy();
    } catch (const EVelmaroError& e) {
        TMessageDlg::Show(nullptr, TMsgDlgType::Error, QString::fromUtf8(e.what()));
    }
    return rc;
}
