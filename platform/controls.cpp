/*
 * Implements the component and control base: ownership by the form, placement of each Qt widget
 * inside its parent, visibility and focus rules, and access-key routing. On creation each control
 * records itself in its parent's child list, and windowed ones also in the parent's tab list.
 * BroadcastDialogChar and CollectTabOrder walk these lists, and SetTabOrder rearranges the tab
 * list before asking the form to reapply it.
 */
#include "controls.h"

#include "cp1252.h"
#include "forms.h"
#include "qtbridge.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

void DispatchEvent(const std::function<void()> &handler)
{
    // Library exceptions pass as they are, other standard exceptions are wrapped with their what()
    // text, and anything else becomes "Unknown error"; none leaves this function.
    try {
        handler();
    } catch (const Exception &e) {
        Application->HandleException(e);
    } catch (const std::exception &e) {
        Application->HandleException(Exception(e.what()));
    } catch (...) {
        Application->HandleException(Exception("Unknown error"));
    }
}

void RaiseEvent(const TNotifyEvent &event, TObject *sender)
{
    if (event)
        DispatchEvent([&] { event(sender); });
}

char AccelChar(const std::string &caption)
{
    // The loop stops one short of the end, so a trailing & is ignored, and "&&" is stepped over.
    // In "A&&B &Cd" the pair at 1 is skipped and the & at 5 gives 'C'; a caption with no & gives
    // 0.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1];
        ++i;
    }
    return 0;
}

bool IsAccel(char key, const std::string &caption)
{
    char accel = AccelChar(caption);
    return accel != 0 && AnsiUpperChar(accel) == AnsiUpperChar(key);
}

TComponent::TComponent(TForm *owner, std::string name) : owner_(owner), name_(std::move(name))
{
    // The owner receives this as a unique_ptr, so an owned component must come from new and must
    // not be freed elsewhere.
    if (owner)
        owner->Own(std::unique_ptr<TComponent>(this));
}

TControl::TControl(TWinControl *parent, std::string name, const TRect &bounds, QWidget *widget)
    : TComponent(parent ? parent->OwnerForm() : nullptr, std::move(name)), widget_(widget), parent_(parent),
      form_(parent ? parent->OwnerForm() : nullptr), bounds_(bounds)
{
    widget->setObjectName(QString::fromStdString(Name()));
    BindControl(widget, this);
    // A control without a parent has no owner form, no geometry and no place in any list; with one
    // it sits in the parent's client widget, which may differ from the parent's own widget.
    if (parent) {
        widget->setParent(parent->ClientWidget());
        widget->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
        parent->controls_.push_back(this);
    }
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (!visible) {
        // A hidden control loses the keyboard to its window, not to the next control.
        QWidget *focus = QApplication::focusWidget();
        // This is checked before the widget hides, while the focus is still inside it.
        if (focus && (focus == widget_ || widget_->isAncestorOf(focus)))
            focus->clearFocus();
    }
    widget_->setVisible(visible);
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

bool TControl::Showing() const
{
    for (const TControl *c = this; c; c = c->parent_) {
        if (!c->visible_ || !c->enabled_)
            return false;
    }
    return true;
}

void TControl::SetBounds(const TRect &bounds)
{
    bounds_ = bounds;
    widget_->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void TControl::SetHint(const std::string &hint)
{
    widget_->setToolTip(ToQt(hint));
}

void TControl::SetFont(const TFont &font)
{
    widget_->setFont(FontToQt(font));
    // The default colour leaves the palette alone, so the widget keeps its style's text colour.
    if (font.Color != clWindowText) {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::WindowText, ColorToQt(font.Color));
        widget_->setPalette(palette);
    }
}

void TControl::SetColor(TColor color)
{
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, ColorToQt(color));
    widget_->setPalette(palette);
    // Without auto-fill the Window colour is not painted behind the widget.
    widget_->setAutoFillBackground(true);
}

bool TControl::DialogChar(char, bool)
{
    return false;
}

TWinControl::TWinControl(TWinControl *parent, std::string name, const TRect &bounds, QWidget *widget)
    : TControl(parent, std::move(name), bounds, widget)
{
    if (parent)
        parent->tabList_.push_back(this);
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw Exception("Cannot focus a disabled or invisible window");
    // Entered as by the Tab key, so an edit box selects its text.
    FocusWidget()->setFocus(Qt::TabFocusReason);
}

bool TWinControl::Focused() const
{
    return FocusWidget()->hasFocus();
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent())
        return;
    auto &list = Parent()->tabList_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The clamp runs after removal: in [A, B, C], C with order 0 gives [C, A, B], and order 99
    // puts it last.
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
    if (OwnerForm())
        OwnerForm()->ApplyTabOrder();
}

void TWinControl::NeverFocus()
{
    tabStop_ = false;
    // Clearing tabStop_ drops only this control from CollectTabOrder; its children are still
    // collected.
    FocusWidget()->setFocusPolicy(Qt::NoFocus);
}

bool TWinControl::BroadcastDialogChar(char key, bool perform)
{
    for (TControl *c : controls_) {
        if (!c->IsWindowed() && c->DialogChar(key, perform))
            return true;
    }
    for (TControl *c : controls_) {
        if (!c->IsWindowed())
            continue;
        if (c->DialogChar(key, perform))
            return true;
        // A windowed child that does not take the key itself offers it to its own children before
        // the next sibling is tried, so the search is depth first.
        if (static_cast<TWinControl *>(c)->BroadcastDialogChar(key, perform))
            return true;
    }
    return false;
}

void TWinControl::CollectTabOrder(std::vector<TWinControl *> &chain)
{
    for (TWinControl *c : tabList_) {
        if (c->TabStop())
            chain.push_back(c);
        c->CollectTabOrder(chain);
    }
}
