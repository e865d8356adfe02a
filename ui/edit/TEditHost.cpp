#include "TEditHost.h"

#include "BmpPageFile.h"
#include "TPageListModel.h"
#include "TScanInfo.h"
#include "TmdVelmaroWorkValue.h"

TScanInfo& TEditHost::RecordOfTag(int tag) const { return WorkValue().dictionary3()->Items(tag); }

TScanInfo& TEditHost::RecordOfRow(int row) const { return RecordOfTag(Pages().Tag(row)); }

QString TEditHost::EditedCopyPath(int tag) const
{
    return WorkValue().Path_Tmp() + QString::number(tag) + QStringLiteral(".bmp");
}

void TEditHost::WriteEditedCopy(int tag, const TIEBitmap& page) const
{
    SaveBmpPageFile(page, EditedCopyPath(tag));
    RecordOfTag(tag).SetBrushYES(true);
}
