// The standard controls: labels, edit boxes, buttons, group boxes, list boxes and combo boxes.
#pragma once

#include "controls.h"

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;
class QListView;
class ListBoxModel;
class QComboBox;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TEditCharCase { ecNormal, ecUpperCase };
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

class TLabel : public TControl {
public:
    TLabel(TWinControl *parent, std::string name, const std::string &caption, const TRect &bounds);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string &caption);
    // Alt with the label's letter moves the focus here.
    TWinControl *FocusControl = nullptr;
    // Off: the label keeps its designed size instead of fitting its text.
    void SetAutoSize(bool autoSize);
    void SetAlignment(TAlignment alignment);
    void SetWordWrap(bool wordWrap);
    bool DialogChar(char key, bool perform) override;

private:
    QLabel *label_;
    std::string caption_;
    bool autoSize_ = true;
};

class TEdit : public TWinControl {
public:
    TEdit(TWinControl *parent, std::string name, const std::string &text, const TRect &bounds);
    // The text set last, as the box holds it (cut to its length limit, in capitals where asked).
    std::string Text() const;
    // Setting the text it already holds does nothing; another text raises OnChange at once.
    // The widget lays the text out when it is drawn or used, or when the message loop runs.
    void SetText(const std::string &text);
    void SetMaxLength(int maxLength);
    void SetCharCase(TEditCharCase charCase);
    void SetPasswordChar(char passwordChar);
    void SetReadOnly(bool readOnly);
    TNotifyEvent OnChange;
    // The focus moved from this box to another control of the same window.
    TNotifyEvent OnExit;

    // The widget, holding the text set last.
    QLineEdit *LineEdit();

private:
    friend class EditWidget;
    QLineEdit *edit_;
    // A text set from code waits here until the widget needs it: laying a text out is the
    // dear part of setting it, and a box set at every line of a long handler would do it
    // at every line.
    std::optional<std::string> pendingText_;
    bool handOverQueued_ = false;
    bool handingOver_ = false;
    void HandOverText();
    // A box set from a long handler draws its new text now and then, not only when the handler ends.
    void RepaintNowAndThen();
    std::chrono::steady_clock::time_point lastRepaint_{};
};

class TButton : public TWinControl {
public:
    TButton(TWinControl *parent, std::string name, const std::string &caption, const TRect &bounds);
    std::string Caption() const { return caption_; }
    // Enter presses the default button of its window.
    bool Default = false;
    // Pressing the button gives its window this modal result.
    TModalResult ModalResult = mrNone;
    TNotifyEvent OnClick;
    void Click();
    bool DialogChar(char key, bool perform) override;

private:
    QPushButton *button_;
    std::string caption_;
};

// A multi-line edit box: wraps at its width, no scroll bars; Tab moves on to the next control.
class TMemo : public TWinControl {
public:
    TMemo(TWinControl *parent, std::string name, const std::vector<std::string> &lines, const TRect &bounds);
    std::vector<std::string> Lines() const;

private:
    QPlainTextEdit *memo_;
};

class TGroupBox : public TWinControl {
public:
    TGroupBox(TWinControl *parent, std::string name, const std::string &caption, const TRect &bounds);
};

// The lines of a list box; Add appends one line at the end.
class TStrings {
public:
    explicit TStrings(ListBoxModel *model) : model_(model) {}
    void Clear();
    void Add(const std::string &line);
    int Count() const;
    std::string Strings(int index) const;

private:
    ListBoxModel *model_;
};

class TListBox : public TWinControl {
public:
    TListBox(TWinControl *parent, std::string name, const TRect &bounds);
    TStrings *Items() { return &items_; }
    void SetItemHeight(int height);
    QListView *View() const { return view_; }

private:
    QListView *view_;
    ListBoxModel *model_;
    TStrings items_;
};

class TComboBox;

// The entries of a combo box's list. Changing them from code keeps the field's text and
// raises no event.
class TComboBoxStrings {
public:
    explicit TComboBoxStrings(TComboBox *combo) : combo_(combo) {}
    void Clear();
    void Add(const std::string &line);
    // A position outside the list deletes nothing. Deleting the selected entry leaves
    // none selected.
    void Delete(int index);
    // At a position from 0 to Count; any other raises "List index out of bounds (%s)".
    void Insert(int index, const std::string &line);
    int Count() const;
    std::string Strings(int index) const;

private:
    TComboBox *combo_;
};

// An editable text field over a drop-down list: not sorted, no auto-completion.
class TComboBox : public TWinControl {
public:
    TComboBox(TWinControl *parent, std::string name, const TRect &bounds);
    TComboBoxStrings *Items() { return &items_; }
    // The selected entry, -1 when none is.
    int ItemIndex() const;
    // Selecting an entry puts its name into the field; a position outside the list selects
    // none and empties the field. Raises no event.
    void SetItemIndex(int index);
    std::string Text() const;
    // Raises no event.
    void SetText(const std::string &text);
    void SetItemHeight(int height);
    // The user changed the field's text: typing, deleting, cutting or pasting.
    TNotifyEvent OnChange;
    // The user picked an entry, with the mouse in the list or with the arrow keys; its name
    // is in the field already. Without an OnSelect handler a pick raises OnChange instead.
    TNotifyEvent OnSelect;
    // The focus moved from the field to another control of the same window.
    TNotifyEvent OnExit;

    QComboBox *ComboBox() const { return combo_; }

private:
    friend class TComboBoxStrings;
    // Runs a change of the list from code; then selectedAfter is selected and the field
    // holds the text it held before.
    void ChangeList(const std::function<void()> &change, int selectedAfter);
    QComboBox *combo_;
    TComboBoxStrings items_;
};
