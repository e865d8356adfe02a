// The program entry: application object, data module, main window, message
// loop; at the end the main window goes first, then the data module, which
// writes the settings file.
#include "TDataModule1.h"
#include "TMessageDlg.h"
#include "TVelmaroApplication.h"
#include "Tmain.h"
#include "VelmaroError.h"

#include <QFileInfo>
#include <QTimer>

int main(int argc, char** argv)
{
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
