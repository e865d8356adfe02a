#include "TSliderSpinPair.h"

#include "TPageView.h"

#include <QSlider>
#include <QSpinBox>

TSliderSpinPair::TSliderSpinPair(QSlider* track, QSpinBox* spin, QString trackName, QString spinName)
    : FTrack(track)
    , FSpin(spin)
    , FTrackName(std::move(trackName))
    , FSpinName(std::move(spinName))
{
}

void TSliderSpinPair::Setup(int min, int max, int value, int spinMinimumWidth) const
{
    FTrack->setOrientation(Qt::Horizontal);
    FTrack->setRange(min, max);
    FTrack->setPageStep(10);
    FTrack->setValue(value);
    FSpin->setRange(min, max);
    FSpin->setValue(value);
    FSpin->setMinimumWidth(spinMinimumWidth);
}

void TSliderSpinPair::Connect(QObject* context, std::function<void()> trackChange,
                              std::function<void()> spinChange) const
{
    QObject::connect(FSpin, &QSpinBox::valueChanged, context, [spinChange = std::move(spinChange)] { spinChange(); });
    QObject::connect(FTrack, &QSlider::valueChanged, context,
                     [trackChange = std::move(trackChange)] { trackChange(); });
}

void TSliderSpinPair::Changed(const TEditHost& host, const QString& name,
                              const std::function<void(const QString&)>& refre, const std::function<void()>& afterChange)
{
    if (host.NoRefre())
        return;
    TPageView& view = host.View();
    view.setUpdatesEnabled(false);
    refre(name);
    view.setUpdatesEnabled(true);
    afterChange();
}

void TSliderSpinPair::Show(int value) const
{
    FSpin->setValue(value);
    FTrack->setValue(value);
}

std::optional<int> TSliderSpinPair::Follow(const QString& name) const
{
    if (name == FSpinName)
        FTrack->setValue(FSpin->value());
    else if (name == FTrackName)
        FSpin->setValue(FTrack->value());
    else
        return std::nullopt;
    return FSpin->value();
}
