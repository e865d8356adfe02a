#include "TOpenErrorList.h"

#include "TMessageDlg.h"
#include "VelmaroLog.h"

#include <TLocalizer.h>

void TOpenErrorList::Add(const QString& key, const QString& detail)
{
    const QString line = LocalizeText(key) + detail;
    // A file reported by its pages and by its thumbnails is listed once.
    if (!FLines.contains(line)) {
        FLines.append(line);
        qCWarning(lcOpen).noquote() << key << detail.trimmed();
    }
}

void TOpenErrorList::Flush(QWidget* parent)
{
    if (FLines.isEmpty())
        return;
    const QString text = FLines.join(QLatin1Char('\n'));
    FLines.clear();
    TMessageDlg::Show(parent, TMsgDlgType::Error, text, QMessageBox::Ok);
}
