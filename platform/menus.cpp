/*
 * Wraps a Qt menu bar and its menus as components of a form. The main menu creates a QMenuBar and
 * registers itself with its owner form. A bar entry adds a QMenu to that bar, and an entry below
 * it adds an action or a separator to its parent's QMenu. OnClick fires on aboutToShow for bar
 * entries and on triggered for the others, and visibility always goes through the entry's action.
 */
#include "menus.h"

#include "forms.h"
#include "qtbridge.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

TMainMenu::TMainMenu(TForm *owner, std::string name) : TComponent(owner, std::move(name)), bar_(new QMenuBar)
{
    bar_->setObjectName(QString::fromStdString(Name()));
    owner->SetMenu(this);
}

TMenuItem::TMenuItem(TMainMenu *menu, std::string name, const std::string &caption)
    : TComponent(menu->Owner(), std::move(name)), menu_(menu->MenuBar()->addMenu(ToQt(caption)))
{
    action_ = menu_->menuAction();
    menu_->setObjectName(QString::fromStdString(Name()));
    action_->setObjectName(QString::fromStdString(Name()));
    QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { RaiseEvent(OnClick, this); });
}

// The parent must be a bar entry: only that constructor sets menu_, so an entry of an entry would
// dereference a null menu_.
TMenuItem::TMenuItem(TMenuItem *parent, std::string name, const std::string &caption)
    : TComponent(parent->Owner(), std::move(name))
{
    // Qt's menu draws no separator first, last or twice in a row.
    action_ = caption == "-" ? parent->menu_->addSeparator() : parent->menu_->addAction(ToQt(caption));
    action_->setObjectName(QString::fromStdString(Name()));
    QObject::connect(action_, &QAction::triggered, action_, [this] { RaiseEvent(OnClick, this); });
}

bool TMenuItem::Visible() const
{
    return action_->isVisible();
}

void TMenuItem::SetVisible(bool visible)
{
    action_->setVisible(visible);
}
