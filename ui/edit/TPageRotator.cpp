#include "TPageRotator.h"

#include "BmpPageFile.h"
#include "CropFrameTurn.h"
#include "ImageRotate.h"
#include "TPageListModel.h"
#include "TScanInfo.h"
#include "TScanInfoList.h"
#include "TmdVelmaroWorkValue.h"

#include <QScopedValueRollback>
#include <QTransform>

TPageRotator::TPageRotator(TEditHost host, QObject* parent)
    : QObject(parent)
    , FHost(std::move(host))
{
}

void TPageRotator::btnRotateLeftItemClick() { ImageRotateFULL(false); }
void TPageRotator::btnRotateRightItemClick() { ImageRotateFULL(true); }

void TPageRotator::btnRotate180ItemClick()
{
    ImageRotateFULL(false);
    ImageRotateFULL(false);
}

int TPageRotator::NextAngle(int r, bool toRight)
{
    if (toRight)
        return r == 0 ? 270 : r - 90;
    return r + 90 == 360 ? 0 : r + 90;
}

void TPageRotator::ImageRotateFULL(bool toRight)
{
    TPageListModel& pages = FHost.Pages();
    if (pages.Count() == 0)
        return;
    QString errors;
    {
        const QScopedValueRollback<bool> g(FHost.NoRefre(), true);
        for (int row : FHost.SelectedRows()) {
            QString error;
            if (!TurnPage(row, toRight, error))
                errors += error + QLatin1Char('\n');
        }
    }
    FHost.ShowCurImage();
    if (!errors.isEmpty())
        FHost.ShowError(QStringLiteral("ErrorEncounteredLoadingFile"), errors.trimmed());
}

bool TPageRotator::TurnRow(int row, int angle, QString& error)
{
    const QScopedValueRollback<bool> g(FHost.NoRefre(), true);
    switch (NormalizeQuarterAngle(angle)) {
    case 90: return TurnPage(row, false, error);
    case 180: return TurnPage(row, false, error) && TurnPage(row, false, error);
    case 270: return TurnPage(row, true, error);
    default: return true;
    }
}

// One page, all or nothing: a page whose edited copy cannot be turned keeps
// its angle, frame and thumbnail, so that what is shown, the frame and what
// is saved still agree.
bool TPageRotator::TurnPage(int row, bool toRight, QString& error)
{
    TPageListModel& pages = FHost.Pages();
    const int tag = pages.Tag(row);
    TScanInfo& r = FHost.RecordOfTag(tag);

    if (r.BrushYES()) {
        const QString copy = FHost.EditedCopyPath(tag);
        try {
            TIEBitmap page = LoadBmpPageFile(copy);
            RotateBitmap(page, toRight ? 270 : 90);
            SaveBmpPageFile(page, copy);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return false;
        }
        r.SetRotate(0);
    } else {
        r.SetRotate(NextAngle(r.Rotate(), toRight));
    }

    // Screen rotation is clockwise for positive angles (y grows downward).
    const QImage thumb = pages.Thumbnail(row);
    if (!thumb.isNull())
        pages.SetThumbnail(tag, thumb.transformed(QTransform().rotate(toRight ? 90 : -90)));

    if (toRight)
        VertexRotate270(row);
    else
        VertexRotate90(row);
    return true;
}

void TPageRotator::VertexRotate270(int index)
{
    TurnFrame(FHost.RecordOfRow(index), true);
}

void TPageRotator::VertexRotate90(int index)
{
    TurnFrame(FHost.RecordOfRow(index), false);
}

void TPageRotator::TurnFrame(TScanInfo& r, bool toRight)
{
    TRectangle& c = r.CropPos();
    const TPageFrame before{c.Left(), c.Top(), c.Right(), c.Bottom(), r.Width(), r.Height()};
    const TPageFrame after = toRight ? ::VertexRotate270(before) : ::VertexRotate90(before);
    c.SetLeft(after.X);
    c.SetTop(after.Y);
    c.SetRight(after.Width);
    c.SetBottom(after.Height);
    r.SetWidth(after.PageWidth);
    r.SetHeight(after.PageHeight);
}
