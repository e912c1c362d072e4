/*
 * Backs a framed panel, a picture control and a timer with Qt widgets: the panel is a QFrame whose
 * bevels set its shadow and line width, the picture is a QLabel holding an RGB bitmap, and the
 * timer raises OnTimer on each tick from creation until it is destroyed.
 */
#include "extctrls.h"

#include "forms.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

TPanel::TPanel(TWinControl *parent, std::string name, const TRect &bounds, TBevelCut inner, TBevelCut outer)
    : TWinControl(parent, std::move(name), bounds, new QFrame)
{
    auto *frame = static_cast<QFrame *>(widget_);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(outer == bvLowered ? QFrame::Sunken : QFrame::Raised);
    // Either bevel at bvNone gives a one-pixel line, otherwise two; only the outer bevel decides
    // sunken or raised.
    frame->setLineWidth(inner == bvNone || outer == bvNone ? 1 : 2);
    NeverFocus();
}

TImage::TImage(TWinControl *parent, std::string name, const TRect &bounds)
    : TControl(parent, std::move(name), bounds, new QLabel), label_(static_cast<QLabel *>(widget_))
{
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setScaledContents(false);
}

void TImage::SetPicture(const TBitmap &picture)
{
    // The QImage borrows the bitmap's packed 3-byte rows; copy() takes its own pixels before the
    // borrowed ones can go away.
    QImage image(picture.Rgb.data(), picture.Width, picture.Height, picture.Width * 3, QImage::Format_RGB888);
    label_->setPixmap(QPixmap::fromImage(image.copy()));
}

bool TImage::HasPicture() const
{
    return !label_->pixmap().isNull();
}

TTimer::TTimer(TForm *owner, std::string name, int interval) : TComponent(owner, std::move(name)), timer_(new QTimer)
{
    timer_->setInterval(interval);
    // With the timer as context, deleting it in the destructor also ends this connection.
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { RaiseEvent(OnTimer, this); });
    timer_->start();
}

int TTimer::Interval() const
{
    return timer_->interval();
}

TTimer::~TTimer()
{
    delete timer_;
}
