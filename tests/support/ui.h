// Driving the real windows in tests: the message boxes they show, and keys and clicks.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QTimer;
class QWidget;
class QWindow;
class TControl;
class TMenuItem;

namespace ui {

struct ShownBox {
    std::string Caption; // as the programs' cp1252 text
    std::string Text;
    bool ErrorIcon;
    const QWindow *Owner; // the window it is transient for
    int Width = 0;        // as shown, frame not counted
};

// Answers every message box that appears while it lives: records it and presses its button.
class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    const std::vector<ShownBox> &Boxes() const { return boxes_; }
    std::vector<std::string> Texts() const;

private:
    void Poll();
    std::vector<ShownBox> boxes_;
    QTimer *timer_;
};

// Waits until the window of the control is shown and active.
void WaitActive(QWidget *window);
// Keys go where the keyboard is: the focused widget, or the active window.
QWidget *KeyTarget();
void Key(int key, int modifiers = 0);
void Alt(char letter);
void Type(const QString &text);
void Click(TControl *control);
// Opens a menu of the menu bar as the user does, and returns the captions it shows
// (separators as "-"), then closes it again.
std::vector<std::string> OpenMenu(TMenuItem *topEntry);
// The object name of the widget holding the keyboard, "" when none does.
std::string FocusName();

} // namespace ui
