/*
 * Implements the tab control and the up-down control on Qt widgets, sending user actions through
 * DispatchEvent or RaiseEvent so handler exceptions stay out of Qt. The up-down has two
 * auto-repeating arrow buttons and may be tied to an edit box: it reads that box's text before
 * each step and rewrites it after. An event filter on the box turns the Up and Down keys into the
 * same Arrow calls. The position, the range and the last reported position are written only by
 * SetRange, SetPosition and Arrow.
 */
#include "comctrls.h"

#include "qtbridge.h"
#include "stdctrls.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

namespace {

// Tabs change by a click or from the keyboard, not by the mouse wheel.
class NoWheel : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows every wheel event before the tab bar sees it; all other events pass
    // through.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Wheel; }
};

// Up and Down in the associated box act as the arrows.
class ArrowKeyFilter : public QObject {
public:
    ArrowKeyFilter(QObject *parent, TUpDown *upDown) : QObject(parent), upDown_(upDown) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !upDown_->ArrowKeys)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare key, or one carrying just the keypad flag, counts, so Shift+Up and the like
        // still reach the box.
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return false;
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            return false;
        TUDBtnType button = key->key() == Qt::Key_Up ? btNext : btPrev;
        // The step runs through DispatchEvent so an OnClick exception reaches the error box, and
        // returning true keeps the key from the box itself.
        DispatchEvent([&] { upDown_->Arrow(button); });
        return true;
    }

private:
    TUpDown *upDown_;
};

// A plain decimal number, as the up-down reads its box; anything else is no number.
bool ReadPlainDecimal(const std::string &text, int &value)
{
    // Nine digits at most keep the value below 1,000,000,000, inside int; a sign, a space or empty
    // text is no number.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

TTabControl::TTabControl(TWinControl *parent, std::string name, const TRect &bounds, const std::vector<std::string> &tabs)
    : TWinControl(parent, std::move(name), bounds, new QWidget), tabBar_(new QTabBar(widget_)), tabs_(tabs)
{
    widget_->setFocusPolicy(Qt::NoFocus);
    for (const auto &tab : tabs)
        tabBar_->addTab(ToQt(tab));
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setFocusPolicy(Qt::StrongFocus);
    tabBar_->installEventFilter(new NoWheel(tabBar_));
    tabBar_->setObjectName(QString::fromStdString(Name()) + QStringLiteral("Tabs"));
    BindControl(tabBar_, this);
    const int tabHeight = tabBar_->sizeHint().height();
    tabBar_->setGeometry(0, 0, bounds.Width, tabHeight);
    auto *pane = new QFrame(widget_);
    pane->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // The pane starts one pixel above the tab bar's bottom and is lowered beneath it, so the tabs
    // overlap its top edge; with a tab height of 24 and a bounds height of 200 it spans y 23 to
    // 200.
    pane->setGeometry(0, tabHeight - 1, bounds.Width, bounds.Height - tabHeight + 1);
    pane->lower();
    // This fires only for changes the bar signals; SetTabIndex blocks those signals, so a
    // selection from code raises nothing.
    QObject::connect(tabBar_, &QTabBar::currentChanged, tabBar_, [this] { RaiseEvent(OnChange, this); });
}

int TTabControl::TabIndex() const
{
    return tabBar_->currentIndex();
}

void TTabControl::SetTabIndex(int index)
{
    QSignalBlocker quiet(tabBar_);
    tabBar_->setCurrentIndex(index);
}

bool TTabControl::DialogChar(char key, bool perform)
{
    for (size_t i = 0; i < tabs_.size(); ++i) {
        // While the control cannot take the focus, every tab is skipped and the key is refused.
        if (!IsAccel(key, tabs_[i]) || !CanFocus())
            continue;
        if (perform) {
            SetTabIndex(static_cast<int>(i));
            // Raised here because SetTabIndex is silent, so the access key raises OnChange even
            // for the current tab.
            RaiseEvent(OnChange, this);
        }
        return true;
    }
    return false;
}

QWidget *TTabControl::FocusWidget() const
{
    return tabBar_;
}

TUpDown::TUpDown(TWinControl *parent, std::string name, const TRect &bounds)
    : TWinControl(parent, std::move(name), bounds, new QWidget)
{
    NeverFocus();
    const int half = bounds.Height / 2;
    const struct {
        Qt::ArrowType arrow;
        TUDBtnType button;
        int top;
        int height;
        const char *name;
    } arrows[] = {{Qt::UpArrow, btNext, 0, half, "Up"}, {Qt::DownArrow, btPrev, half, bounds.Height - half, "Down"}};
    for (const auto &a : arrows) {
        auto *button = new QToolButton(widget_);
        button->setObjectName(QString::fromStdString(Name()) + QLatin1String(a.name));
        button->setArrowType(a.arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setGeometry(0, a.top, bounds.Width, a.height);
        const TUDBtnType which = a.button;
        QObject::connect(button, &QToolButton::clicked, button, [this, which] { DispatchEvent([&] { Arrow(which); }); });
    }
}

void TUpDown::SetAssociate(TEdit *edit)
{
    associate_ = edit;
    // The filter is parented to the line edit and lives as long as it; the box's text changes only
    // at the next SetPosition or Arrow.
    edit->LineEdit()->installEventFilter(new ArrowKeyFilter(edit->LineEdit(), this));
}

void TUpDown::SetRange(int min, int max)
{
    min_ = min;
    max_ = max;
}

void TUpDown::SetPosition(int position)
{
    // Setting reported_ as well means a position set from code never raises OnClick.
    position_ = reported_ = std::clamp(position, min_, max_);
    if (associate_)
        associate_->SetText(std::to_string(position_));
}

void TUpDown::Arrow(TUDBtnType button)
{
    // Start from the number in the box when it is a plain number in range, else from the
    // position shown last.
    int current = position_;
    int typed = 0;
    if (associate_ && ReadPlainDecimal(associate_->Text(), typed) && typed >= min_ && typed <= max_)
        current = typed;
    // With range 0 to 10 and the box showing 7, Up gives 8 and raises OnClick; at 10, Up stays 10
    // and raises nothing if 10 was reported already.
    position_ = std::clamp(current + (button == btNext ? 1 : -1), min_, max_);
    if (associate_)
        associate_->SetText(std::to_string(position_));
    if (position_ != reported_) {
        reported_ = position_;
        if (OnClick)
            OnClick(this, button);
    }
}
