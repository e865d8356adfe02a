#pragma once
// Quarter and half turns of the selected pages.
//
// A page's source is never rewritten: its record holds the angle (degrees,
// counter-clockwise: a left turn is +90) applied whenever it is shown or
// saved. A page painted with the brush is shown and saved from its edited
// copy, which already carries every turn: turning it turns the copy in place
// and keeps the angle at 0. Each turn also turns the thumbnail, the page's
// crop frame (so that it stays on the same part of the page) and swaps the
// page's recorded width and height.
//
// Everything runs on the user-interface thread.
#include "TEditHost.h"

#include <QObject>

class TScanInfo;

class TPageRotator : public QObject {
    Q_OBJECT
public:
    explicit TPageRotator(TEditHost host, QObject* parent = nullptr);

    void btnRotateLeftItemClick();
    void btnRotateRightItemClick();
    void btnRotate180ItemClick();
    // Turns every selected page a quarter turn (clockwise when toRight), in
    // list order, then shows the current page again.
    void ImageRotateFULL(bool toRight);
    // Turns the page at `row` counter-clockwise by `angle` (0, 90, 180 or
    // 270) as that many left or right turns of the buttons would, without
    // showing the page again. False, with the reason in `error`, when its
    // edited copy could not be turned.
    bool TurnRow(int row, int angle, QString& error);

    // The angle after one more turn: 0, 90, 180 or 270.
    static int NextAngle(int angle, bool toRight);
    // Turn the frame of the page at row `index` of the page list and swap
    // its width and height: clockwise (270) and counter-clockwise (90).
    void VertexRotate270(int index);
    void VertexRotate90(int index);

private:
    bool TurnPage(int row, bool toRight, QString& error);
    void TurnFrame(TScanInfo& record, bool toRight);

    TEditHost FHost;
};
