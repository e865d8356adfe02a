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

void TSliderSpinPair::Connect(QObject* context, const TEditHost& host, std::function<void(const QString&)> refre,
                              std::function<void()> afterChange) const
{
    const auto changed = [host, refre = std::move(refre), afterChange = std::move(afterChange)](const QString& name) {
        if (host.NoRefre())
            return;
        TPageView& view = host.View();
        view.setUpdatesEnabled(false);
        refre(name);
        view.setUpdatesEnabled(true);
        afterChange();
    };
    QObject::connect(FSpin, &QSpinBox::valueChanged, context, [changed, name = FSpinName] { changed(name); });
    QObject::connect(FTrack, &QSlider::valueChanged, context, [changed, name = FTrackName] { changed(name); });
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
