#include "TVelmaroApplication.h"

#include "TMessageDlg.h"

#include <exception>

TVelmaroApplication::TVelmaroApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("VELMARO"));
    setApplicationDisplayName(QStringLiteral("VELMARO"));
    setApplicationVersion(QStringLiteral(VELMARO_VERSION));
    setDesktopFileName(QStringLiteral("velmaro"));
    setQuitOnLastWindowClosed(true);
}

bool TVelmaroApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        TMessageDlg::Show(activeWindow(), TMsgDlgType::Error, QString::fromLocal8Bit(e.what()));
    }
    return false;
}
