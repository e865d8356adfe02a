#pragma once
// A small stand-in for the main window, for the page-editing tests: a page
// view, a page list model, a settings object with its working folders under
// a temporary folder, and the editing tools wired to them through TEditHost.
// ShowCurImage loads and turns a page the way the main window does (edited
// copy, else the source turned by its angle).
#include "BmpPageFile.h"
#include "ImageRotate.h"
#include "QImageBridge.h"
#include "TBrushCard.h"
#include "TCropFrame.h"
#include "TEditCard.h"
#include "TPageEditing.h"
#include "TPageListModel.h"
#include "TPageLoader.h"
#include "TPageRotator.h"
#include "TPageUndoHistory.h"
#include "TPageView.h"
#include "TScanInfoList.h"
#include "TmdVelmaroWorkValue.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

// Working folders, settings and install folder of the tests, all under one
// temporary folder (set before the first settings object is made).
inline QTemporaryDir& EditTestHome()
{
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("VELMARO_INSTALL_DIR", (dir.path() + QStringLiteral("/install")).toLocal8Bit());
        QDir().mkpath(dir.path() + QStringLiteral("/install"));
        return true;
    }();
    (void)set;
    return dir;
}

// A page: white with a black block, so turns and strokes are easy to follow.
inline QImage TextPage(int w, int h, QRect black = QRect())
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = black.top(); y <= black.bottom(); ++y)
        for (int x = black.left(); x <= black.right(); ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

// A colour page whose every pixel differs from its neighbours, so that any
// shift, turn or channel swap shows.
inline QImage GradientPage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5 + 3 * x) % 256, (x * y + 40) % 256));
    return img;
}

struct TEditFixture {
    TmdVelmaroWorkValue WV;
    std::unique_ptr<TPageView> View;
    TPageListModel Pages;
    QWidget EditParent, BrushParent;
    std::unique_ptr<TPageEditing> Editing;
    int Row = -1;
    QList<int> Rows;
    bool NoRefre = false;
    bool SaveActive = false;
    int ColorIndex = 2;
    bool Adaptive = false;
    bool BrushActive = false;
    QStringList Errors;
    QStringList Statuses;
    QString SourceDir;

    TEditFixture()
    {
        const QString home = EditTestHome().path();
        WV.SetPathDefault();
        WV.Setdictionary3(std::make_unique<TScanInfoList>());
        WV.SetConvertToBWThreshold(128);
        TVelmaroWorkValue::ClearFolderImage(WV.Path_Tmp());
        static int serial = 0;
        SourceDir = home + QStringLiteral("/sources%1/").arg(++serial);
        QDir().mkpath(SourceDir);

        View = std::make_unique<TPageView>();
        View->resize(700, 500);
        View->SetZoom(100);
        TEditHost host;
        host.View = [this]() -> TPageView& { return *View; };
        host.Pages = [this]() -> TPageListModel& { return Pages; };
        host.WorkValue = [this]() -> TmdVelmaroWorkValue& { return WV; };
        host.SelectedRow = [this] { return Row; };
        host.SelectedRows = [this] { return Rows.isEmpty() && Row >= 0 ? QList<int>{Row} : Rows; };
        host.NoRefre = [this]() -> bool& { return NoRefre; };
        host.SaveCardActive = [this] { return SaveActive; };
        host.SaveColorIndex = [this] { return ColorIndex; };
        host.SaveAdaptiveBW = [this] { return Adaptive; };
        host.ShowCurImage = [this] { ShowCurImage(); };
        host.ShowError = [this](const QString& key, const QString& detail) { Errors << key + QLatin1Char(' ') + detail; };
        host.ShowStatus = [this](const QString& text) { Statuses << text; };
        Editing = std::make_unique<TPageEditing>(host, &EditParent, &BrushParent);
        Editing->Startup();
    }
    ~TEditFixture()
    {
        Editing.reset();
        TVelmaroWorkValue::ClearFolderImage(WV.Path_Tmp());
        QDir(SourceDir).removeRecursively();
    }

    TEditCard& Card() const { return *Editing->EditCard(); }
    TBrushCard& Brush() const { return *Editing->BrushCard(); }
    TCropFrame& Crop() const { return Editing->CropFrame(); }
    TPageRotator& Rotator() const { return Editing->Rotator(); }
    TPageUndoHistory& Undo() const { return Editing->UndoHistory(); }
    TScanInfo& Record(int tag) { return WV.dictionary3()->Items(tag); }
    TScanInfo& Shown() { return Record(Pages.Tag(Row)); }

    // Appends a page whose source is a PNG file of `image` and selects it
    // (not shown yet). Returns its tag.
    int AddPage(const QImage& image)
    {
        TScanInfo& r = WV.dictionary3()->AddNew();
        const int tag = WV.dictionary3()->Count() - 1;
        const QString path = SourceDir + QString::number(tag) + QStringLiteral(".png");
        image.save(path);
        r.SetMultiPageFilePath(path);
        r.SetMultiPageFileIndex(0);
        r.CropPos() = TRectangle(0, 0, image.width(), image.height());
        r.SetWidth(image.width());
        r.SetHeight(image.height());
        Row = Pages.AppendPage(tag, QString(), QString());
        Pages.SetThumbnail(tag, image);
        Rows.clear();
        return tag;
    }

    void Select(int row)
    {
        Row = row;
        Rows.clear();
        ShowCurImage();
    }

    void ShowCurImage()
    {
        if (Pages.Count() == 0 || Row < 0)
            return;
        Editing->EnterEditMode();
        const int tag = Pages.Tag(Row);
        TScanInfo& r = Record(tag);
        TIEBitmap page;
        if (r.BrushYES()) {
            page = LoadBmpPageFile(WV.Path_Tmp() + QString::number(tag) + QStringLiteral(".bmp"));
        } else {
            page = LoadPage(r.MultiPageFilePath(), r.MultiPageFileIndex());
            RotateBitmap(page, r.Rotate());
        }
        View->SetImage(QImageFromBitmap(page));
        Editing->PageShown(r);
        NoRefre = false;
        if (BrushActive) {
            const QScopedValueRollback<bool> g(NoRefre, true);
            Editing->EnterBrushMode();
        } else if (SaveActive) {
            Editing->EnterSaveMode();
        } else {
            Editing->EnterEditMode();
        }
        View->SetZoom(100);
        View->SetScrollPos(QPoint(0, 0));
    }

    void SetCrop(bool on) { Card().chkitemCrop->setChecked(on); }

    // The viewport as painted, 32-bit.
    QImage Grab() const
    {
        return View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QPoint ScreenOf(QPointF pagePos) const
    {
        const QPointF s = View->BmpToScr(pagePos);
        return {int(std::floor(s.x())), int(std::floor(s.y()))};
    }
    // A mouse event at a page position, for driving a tool directly: a
    // left-button press or release, or (Qt::NoButton) a move.
    TPageViewMouse Mouse(QPointF pagePos, Qt::MouseButton button = Qt::LeftButton) const
    {
        return {View->BmpToScr(pagePos), pagePos, button, {}};
    }
    // One brush stroke from `from` to `to` in `steps` moves.
    void Stroke(QPointF from, QPointF to, int steps = 4)
    {
        TBrushTool& t = Brush().Tool();
        t.MousePress(*View, Mouse(from));
        for (int i = 1; i <= steps; ++i)
            t.MouseMove(*View, Mouse(from + (to - from) * (double(i) / steps), Qt::NoButton));
        t.MouseRelease(*View, Mouse(to));
    }
};
