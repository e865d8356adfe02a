#pragma once
#include "TVelmaroWorkValue.h"

#include <QObject>
#include <QPointer>

class TmdVelmaroWorkValue : public TVelmaroWorkValue {
public:
    TmdVelmaroWorkValue() = default;
    ~TmdVelmaroWorkValue() override = default;

    // The main window; the options dialog sends its re-localize event to it.
    QPointer<QObject> FOwner;
    QObject* Owner() const { return FOwner; }
    void SetOwner(QObject* owner) { FOwner = owner; }

    // Black-and-white threshold (0..255); 128 from start-up.
    VELMARO_PROPERTY(int, ConvertToBWThreshold)
};
