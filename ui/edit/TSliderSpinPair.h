#pragma once
// A track bar and its spin field that show one value of a card (brightness,
// contrast, brush size): set up together, and kept in step when the user
// moves one of them.
//
// When either control changes, the pair does nothing while the main window's
// no_refre flag is set (the program is putting values in); otherwise it holds
// the page view's repainting, calls the card's Refre method (RefreEdit,
// RefreBrush) with the name the card gives the control that moved, releases
// the repainting and runs the card's step after a change. The Refre method,
// under no_refre, calls Follow with that name, which moves the partner, and
// records the value it returns.
//
// The pair does not own the controls (their parent widget does) and is made
// after them, so the card's focus order stays the order of creation.
// Everything runs on the user-interface thread.
#include "TEditHost.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QSlider;
class QSpinBox;

class TSliderSpinPair {
public:
    TSliderSpinPair() = default;
    // trackName, spinName: what the card's Refre method is called with.
    TSliderSpinPair(QSlider* track, QSpinBox* spin, QString trackName, QString spinName);

    // Range and value of both; the track bar lies horizontal with page steps
    // of ten, the spin field is at least spinMinimumWidth wide.
    void Setup(int min, int max, int value, int spinMinimumWidth) const;
    // The card's change handlers of the track bar and of the spin field run
    // on each change of that control. The connections end with context.
    void Connect(QObject* context, std::function<void()> trackChange, std::function<void()> spinChange) const;
    // What a change handler does, as said above: refre(name) and then
    // afterChange(), unless no_refre is set.
    static void Changed(const TEditHost& host, const QString& name, const std::function<void(const QString&)>& refre,
                        const std::function<void()>& afterChange);
    // Both controls show value (spin field first); their change events run,
    // so callers set no_refre around it.
    void Show(int value) const;
    // The partner of the control named `name` takes its value, which is
    // returned; nothing for a name of neither control.
    std::optional<int> Follow(const QString& name) const;

private:
    QSlider* FTrack = nullptr;
    QSpinBox* FSpin = nullptr;
    QString FTrackName;
    QString FSpinName;
};
