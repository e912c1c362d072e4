// The main menu of a window and its entries.
#pragma once

#include "controls.h"

class QMenuBar;
class QMenu;
class QAction;

class TMainMenu : public TComponent {
public:
    TMainMenu(TForm *owner, std::string name);
    QMenuBar *MenuBar() const { return bar_; }

private:
    QMenuBar *bar_;
};

class TMenuItem : public TComponent {
public:
    // An entry of the menu bar, which opens a menu.
    TMenuItem(TMainMenu *menu, std::string name, const std::string &caption);
    // An entry of that menu; the caption "-" makes a separator line.
    TMenuItem(TMenuItem *parent, std::string name, const std::string &caption);
    bool Visible() const;
    void SetVisible(bool visible);
    // For an entry of the menu bar: runs each time its menu opens, before it shows.
    TNotifyEvent OnClick;
    QAction *Action() const { return action_; }

private:
    QMenu *menu_ = nullptr;
    QAction *action_;
};
