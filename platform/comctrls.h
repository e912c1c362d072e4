// The tab control and the up-down control.
#pragma once

#include "controls.h"

class QTabBar;
class TEdit;

class TTabControl : public TWinControl {
public:
    TTabControl(TWinControl *parent, std::string name, const TRect &bounds, const std::vector<std::string> &tabs);
    int TabIndex() const;
    // Selecting a tab from code raises no OnChange.
    void SetTabIndex(int index);
    // Raised when the user selects another tab, and by a tab's access key even when that
    // tab is selected already.
    TNotifyEvent OnChange;
    bool DialogChar(char key, bool perform) override;
    QWidget *FocusWidget() const override;
    QTabBar *TabBar() const { return tabBar_; }

private:
    QTabBar *tabBar_;
    std::vector<std::string> tabs_;
};

enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject *Sender, TUDBtnType Button)>;

class TUpDown : public TWinControl {
public:
    TUpDown(TWinControl *parent, std::string name, const TRect &bounds);
    // The box whose text shows the position; with ArrowKeys its Up and Down keys act as the arrows.
    void SetAssociate(TEdit *edit);
    void SetRange(int min, int max);
    int Position() const { return position_; }
    void SetPosition(int position);
    bool ArrowKeys = true;
    // Raised after an arrow moved the position away from the one reported last.
    TUDClickEvent OnClick;
    // One press of an arrow, as the mouse or the arrow keys give it.
    void Arrow(TUDBtnType button);

private:
    TEdit *associate_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int reported_ = 0;
};
