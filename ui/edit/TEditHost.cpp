#include "TEditHost.h"

#include "TPageListModel.h"
#include "TmdVelmaroWorkValue.h"

TScanInfo& TEditHost::RecordOfTag(int tag) const { return WorkValue().dictionary3()->Items(tag); }

TScanInfo& TEditHost::RecordOfRow(int row) const { return RecordOfTag(Pages().Tag(row)); }
