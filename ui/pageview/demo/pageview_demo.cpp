// Shows one page file in the page view, with a frame layer, for looking at
// the view by eye. With --grab OUT.png it renders the window once into a PNG
// and exits (run it under xvfb-run or QT_QPA_PLATFORM=offscreen).
//   pageview_demo FILE [--grab OUT.png] [--zoom N|width|height]
//                 [--mode edit|save|brush] [--frame X,Y,W,H] [--size WxH]
#include "TPageView.h"

#include <QApplication>
#include <QImageReader>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: pageview_demo FILE [--grab OUT.png] [--zoom N|width|height]"
                             " [--mode edit|save|brush] [--frame X,Y,W,H] [--size WxH]\n");
        return 2;
    }
    QString grab, zoom = "height", mode = "edit", frame, size = "900x700";
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--grab") grab = args[i + 1];
        else if (args[i] == "--zoom") zoom = args[i + 1];
        else if (args[i] == "--mode") mode = args[i + 1];
        else if (args[i] == "--frame") frame = args[i + 1];
        else if (args[i] == "--size") size = args[i + 1];
    }

    TPageView view;
    const QStringList wh = size.split('x');
    view.resize(wh.value(0).toInt(), wh.value(1).toInt());
    view.show();

    QImageReader reader(args[1]);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(args[1]), qPrintable(reader.errorString()));
        view.ShowEmptyPage();
    } else {
        view.SetImage(image);
    }
    if (view.HasPage()) {
        view.Layer(0).Opacity = 0.5;
        QRectF r(0, 0, view.PageSize().width(), view.PageSize().height());
        const QStringList f = frame.split(',');
        if (f.size() == 4)
            r = QRectF(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
        view.AddLayer(r);
    }
    if (zoom == "width") view.SetZoomMode(TZoomMode::FitToWidth);
    else if (zoom == "height") view.SetZoomMode(TZoomMode::FitToHeight);
    else view.SetZoom(zoom.toDouble());
    view.SetMode(mode == "save" ? TPageViewMode::Save
                 : mode == "brush" ? TPageViewMode::Brush : TPageViewMode::Edit);
    view.setWindowTitle(QString("%1 - %2 %").arg(args[1]).arg(view.Zoom(), 0, 'f', 2));
    QObject::connect(&view, &TPageView::ZoomChanged, &view, [&view, &args](double z) {
        view.setWindowTitle(QString("%1 - %2 %").arg(args[1]).arg(z, 0, 'f', 2));
    });

    if (!grab.isEmpty()) {
        QTimer::singleShot(50, &app, [&]() {
            view.RefineNow();
            const bool ok = view.grab().save(grab);
            std::printf("zoom %.2f %%, %s\n", view.Zoom(), ok ? qPrintable(grab) : "grab failed");
            app.exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
