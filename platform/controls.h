// Base classes of the class-library stand-in: components, controls and the dispatch point.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class TForm;
class TWinControl;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Colours as the designer stores them: 0x00BBGGRR, or a system colour.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnHighlight = 0x80000014;
constexpr TColor clWindowText = 0x80000008;

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11; // negative: pixels at 96 dpi
    bool Bold = false;
    bool FixedPitch = false;
    TColor Color = clWindowText;
};

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;

// Every event handler runs through here: a library exception ends the handler, is shown in
// the error box, and the message loop goes on. Nothing ever throws into Qt.
void DispatchEvent(const std::function<void()> &handler);
void RaiseEvent(const TNotifyEvent &event, TObject *sender);

// Owned by its window, which frees it when the window goes.
class TComponent : public TObject {
public:
    const std::string &Name() const { return name_; }
    TForm *Owner() const { return owner_; }

protected:
    TComponent(TForm *owner, std::string name);

private:
    TForm *owner_;
    std::string name_;
};

class TControl : public TComponent {
public:
    TWinControl *Parent() const { return parent_; }
    TForm *OwnerForm() const { return form_; }

    virtual bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Visible and enabled, and so are all its parents up to the form.
    bool Showing() const;
    TRect BoundsRect() const { return bounds_; }
    void SetBounds(const TRect &bounds);
    void SetHint(const std::string &hint);
    void SetFont(const TFont &font);
    void SetColor(TColor color);

    // Windowed controls can take the keyboard; labels cannot.
    virtual bool IsWindowed() const { return false; }
    // The access key: the control takes it when its caption has that letter after "&".
    // With perform false it only says whether it would.
    virtual bool DialogChar(char key, bool perform);

    QWidget *Widget() const { return widget_; }

protected:
    TControl(TWinControl *parent, std::string name, const TRect &bounds, QWidget *widget);
    QWidget *widget_;

private:
    friend class TForm;
    TWinControl *parent_;
    TForm *form_;
    TRect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
};

class TWinControl : public TControl {
public:
    bool IsWindowed() const override { return true; }
    void SetFocus();
    bool Focused() const;
    bool CanFocus() const { return Showing(); }
    // Puts it at that place among the parent's windowed controls; those after it move along.
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    const std::vector<TControl *> &Controls() const { return controls_; }

    // Offers an access key to the children: labels first, then the windowed controls,
    // each in the order of creation; the first that has it takes it.
    bool BroadcastDialogChar(char key, bool perform);
    // The windowed controls in tab order, depth first.
    void CollectTabOrder(std::vector<TWinControl *> &chain);

    virtual QWidget *ClientWidget() const { return widget_; }
    virtual QWidget *FocusWidget() const { return widget_; }

protected:
    TWinControl(TWinControl *parent, std::string name, const TRect &bounds, QWidget *widget);
    // Group boxes, panels and up-downs never take the focus, by click, Tab or wheel: a click
    // on one leaves the keyboard in the box the user was typing in.
    void NeverFocus();

private:
    friend class TControl;
    std::vector<TControl *> controls_;
    std::vector<TWinControl *> tabList_;
    bool tabStop_ = true;
};

// "&Zoeken" has the access key Z; "&&" is a literal ampersand.
char AccelChar(const std::string &caption);
bool IsAccel(char key, const std::string &caption);
