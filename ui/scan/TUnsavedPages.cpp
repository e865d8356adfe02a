#include "TUnsavedPages.h"

#include "TScanInfo.h"
#include "TScanInfoList.h"
#include "TmdVelmaroWorkValue.h"

#include <QDateTime>
#include <QFileInfo>

QString TUnsavedPages::State(const TmdVelmaroWorkValue& wv, int tag)
{
    const TScanInfoList* list = wv.dictionary3();
    if (!list || tag < 0 || tag >= list->Count())
        return {};
    const TScanInfo& r = list->Items(tag);
    if (r.BrushYES()) {
        const QFileInfo copy(wv.Path_Tmp() + QString::number(tag) + QStringLiteral(".bmp"));
        return QStringLiteral("brush:") + QString::number(copy.lastModified().toMSecsSinceEpoch()) +
               QLatin1Char(':') + QString::number(copy.size());
    }
    if (!wv.Path_ScanDocs().isEmpty() && r.MultiPageFilePath().startsWith(wv.Path_ScanDocs()))
        return QStringLiteral("scan");
    return {};
}

void TUnsavedPages::MarkSaved(const TmdVelmaroWorkValue& wv, const QList<int>& tags)
{
    for (int tag : tags)
        FSaved.insert(tag, State(wv, tag));
}

bool TUnsavedPages::IsUnsaved(const TmdVelmaroWorkValue& wv, int tag) const
{
    const QString state = State(wv, tag);
    return !state.isEmpty() && FSaved.value(tag) != state;
}

QList<int> TUnsavedPages::Unsaved(const TmdVelmaroWorkValue& wv, const QList<int>& tags) const
{
    QList<int> out;
    for (int tag : tags)
        if (IsUnsaved(wv, tag))
            out.append(tag);
    return out;
}
