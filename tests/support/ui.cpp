/*
 * Drives the programs' Qt windows from tests as a user would: keys go to the focused widget or
 * else the active window, clicks land on a widget's centre, and menus are opened through the menu
 * bar and read back as cp1252 captions. A BoxWatcher polls every 10 ms while it lives for a
 * visible modal message box, records it and clicks its first button, so code that shows boxes goes
 * on without a person. Its timer fires only while an event loop runs, such as a QTest wait or the
 * nested loop of a box being shown.
 */
#include "ui.h"

#include "controls.h"
#include "cp1252.h"
#include "menus.h"
#include "stdctrls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace ui {

namespace {

std::string Ansi(const QString &text)
{
    // Qt's text goes through UTF-8 into cp1252, so recorded captions compare directly with the
    // programs' own strings.
    return Utf8ToAnsi(text.toStdString());
}

} // namespace

BoxWatcher::BoxWatcher() : timer_(new QTimer)
{
    // The lambda captures this, with the timer as its context object, so deleting the timer in the
    // destructor ends the callbacks before the watcher's members go.
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Poll(); });
    timer_->start(10);
}

BoxWatcher::~BoxWatcher()
{
    delete timer_;
}

void BoxWatcher::Poll()
{
    // Only the topmost modal widget is looked at; a box not yet visible is left for a later tick.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    boxes_.push_back({Ansi(box->windowTitle()), Ansi(box->text()), box->icon() == QMessageBox::Critical,
                      box->windowHandle()->transientParent(), box->width()});
    // The first button is pressed, whatever its role; for a box with a single button this answers
    // it.
    box->buttons().first()->click();
}

std::vector<std::string> BoxWatcher::Texts() const
{
    std::vector<std::string> texts;
    for (const auto &box : boxes_)
        texts.push_back(box.Text);
    return texts;
}

void WaitActive(QWidget *window)
{
    window->activateWindow();
    // Qt counts a window as active while a window it owns has the focus: wait for its own turn.
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        qWarning("window %s did not become active", qPrintable(window->objectName()));
}

QWidget *KeyTarget()
{
    // With no focused widget the active window takes the keys; this is null when no window is
    // active.
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void Key(int key, int modifiers)
{
    QTest::keyClick(KeyTarget(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
}

void Alt(char letter)
{
    // Digits map to Key_0 to Key_9 and letters to Key_A onward, so letters must be capitals: 'V'
    // gives Key_A + 21, Key_V.
    const int key = letter >= '0' && letter <= '9' ? Qt::Key_0 + (letter - '0') : Qt::Key_A + (letter - 'A');
    Key(key, Qt::AltModifier);
}

void Type(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            // For ASCII, keyClicks finds the key from the character itself.
            QTest::keyClicks(KeyTarget(), QString(c));
        } else {
            // Beyond ASCII Qt names a letter's key by its capital, as for A to Z.
            QTest::sendKeyEvent(QTest::Click, KeyTarget(), static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        }
    }
}

void Click(TControl *control)
{
    QWidget *widget = control->Widget();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

std::vector<std::string> OpenMenu(TMenuItem *topEntry)
{
    QAction *action = topEntry->Action();
    QMenuBar *bar = nullptr;
    // The first menu bar among the objects showing the action is kept; later ones are passed over.
    for (QObject *object : action->associatedObjects())
        bar = bar ? bar : qobject_cast<QMenuBar *>(object);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
    QMenu *menu = action->menu();
    // The short wait lets the opened menu lay out its entries, since unplaced entries report an
    // empty geometry.
    QTest::qWait(20);
    // What the open menu draws: the visible entries that got a place in it.
    std::vector<std::string> shown;
    for (QAction *entry : menu->actions()) {
        if (entry->isVisible() && !menu->actionGeometry(entry).isEmpty())
            shown.push_back(entry->isSeparator() ? "-" : Ansi(entry->text()));
    }
    // Closing and waiting again sends the next key or click to the window, not to a menu still
    // open.
    menu->close();
    QTest::qWait(10);
    return shown;
}

std::string FocusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
}

} // namespace ui
