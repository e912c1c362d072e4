// Panels, pictures and timers.
#pragma once

#include "controls.h"
#include "graphics.h"

class QLabel;
class QTimer;

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    TPanel(TWinControl *parent, std::string name, const TRect &bounds, TBevelCut inner, TBevelCut outer);
};

// A picture drawn at its own size from the top left corner: not stretched, not centred.
class TImage : public TControl {
public:
    TImage(TWinControl *parent, std::string name, const TRect &bounds);
    void SetPicture(const TBitmap &picture);
    bool HasPicture() const;

private:
    QLabel *label_;
};

class TTimer : public TComponent {
public:
    // Enabled from its creation, as the designer leaves it.
    TTimer(TForm *owner, std::string name, int interval);
    int Interval() const; // milliseconds
    ~TTimer() override;
    TNotifyEvent OnTimer;

private:
    QTimer *timer_;
};
