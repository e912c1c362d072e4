#include "forms.h"

#include "menus.h"
#include "qtbridge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

TApplication *Application = nullptr;

namespace {

// The frame that a window's outer size counts at 96 dpi (border, title bar, menu bar), to
// turn it into the client size.
constexpr int kSizeableBorder = 4;
constexpr int kDialogBorder = 3;
constexpr int kCaptionHeight = 19;
constexpr int kMenuHeight = 19;

// Password boxes draw every character as "*".
class TavloStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

char KeyChar(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<char>('0' + (key - Qt::Key_0));
    return 0;
}

// The access keys of every window: Alt with the letter, or the letter alone while a button
// has the focus, goes to the first control in the window's order whose caption has it;
// Enter presses the focused or default button.
class KeyDispatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(object);
        TForm *form = FormOf(widget);
        if (!form || !form->Enabled())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const auto modifiers = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const char letter = KeyChar(key->key());
        const bool alt = (modifiers & ~Qt::ShiftModifier) == Qt::AltModifier;
        const bool onButton = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier
                              && dynamic_cast<TButton *>(ControlOf(QApplication::focusWidget()));
        if (letter && (alt || onButton)) {
            if (event->type() == QEvent::ShortcutOverride) {
                if (!form->DialogKey(letter, false))
                    return false;
                event->accept();
                return true;
            }
            if (form->DialogKey(letter, true))
                return true;
        }
        // Alt with a key that would type belongs to the access keys and the menu (which
        // takes its own before the key arrives): one that neither took types nothing.
        if (event->type() == QEvent::KeyPress && alt && (letter || !key->text().isEmpty()))
            return true;
        if (event->type() == QEvent::KeyPress && modifiers == Qt::NoModifier
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return form->PressDefaultButton();
        return false;
    }
};

// An owned window is transient for its owner: the window manager keeps it in front of the
// owner and out of the task bar.
void SetOwnerWindow(QWidget *window, QWidget *owner)
{
    if (!owner || owner == window)
        return;
    window->winId();
    owner->winId();
    window->windowHandle()->setTransientParent(owner->windowHandle());
}

// A refused minimise: once it is through, the window is no longer minimised, and `front`, the
// window itself or the box in front of it, comes to the top with the keyboard. Not a window
// that was hidden meanwhile, as the start-up picture is at its tick.
void RefuseMinimise(QWidget *window, QWidget *front)
{
    QTimer::singleShot(0, front, [window = QPointer<QWidget>(window), front] {
        if (!window || !window->isVisible() || !window->isMinimized())
            return;
        // Maximised stays maximised.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        front->raise();
        front->activateWindow();
    });
}

// A message box with one OK button, at least as wide as a title bar needs for its caption.
// While it is open, neither it nor the window it belongs to is minimised: a window manager
// minimises a window together with the windows it owns, and nothing would bring the box back.
class MessageBox : public QMessageBox {
public:
    MessageBox(Icon icon, const QString &caption, const QString &text) : QMessageBox(icon, caption, text, Ok) {}

    // Watches the box itself and the window it belongs to.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowStateChange && window->isMinimized())
            RefuseMinimise(window, this);
        return false;
    }

protected:
    bool event(QEvent *event) override
    {
        const bool result = QMessageBox::event(event);
        // The box fixes its size from its text and buttons whenever it is shown or laid out.
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
            const int captionWidth = CaptionWidth();
            if (width() < captionWidth)
                setFixedWidth(captionWidth);
        }
        return result;
    }

private:
    // The caption in the desktop's font, bold as title bars draw it, and beside it the window
    // icon and the minimise, maximise and close buttons that a window manager may put on every
    // title bar, a caption-high square each, and one such square of room at either end.
    int CaptionWidth() const
    {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setBold(true);
        return QFontMetrics(font).horizontalAdvance(windowTitle()) + 6 * kCaptionHeight;
    }
};

// A message box belongs to the window the user works in, the main window or one it owns, so
// it stays in front of both.
void ExecMessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    MessageBox box(icon, caption, text);
    QWidget *owner = QApplication::activeWindow();
    if (!FormOf(owner) && Application && Application->MainForm())
        owner = Application->MainForm()->Widget();
    SetOwnerWindow(&box, owner);
    box.installEventFilter(&box);
    if (owner)
        owner->installEventFilter(&box);
    box.exec();
    if (owner)
        owner->removeEventFilter(&box);
}

// SIGTERM and SIGHUP reach the message loop through this pipe: a signal handler may do
// little more than write to it.
int endingPipe[2] = {-1, -1};

void OnEndingSignal(int)
{
    const int savedErrno = errno;
    // A full pipe holds a byte already, and that one ends the program.
    while (write(endingPipe[1], "", 1) < 0 && errno == EINTR) {
    }
    errno = savedErrno;
}

} // namespace

// The top-level window of a form; its close box goes through the form's rules.
class FormWidget : public QWidget {
public:
    TForm *owner = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        // A disabled window takes no input, its close box included.
        if (owner && owner->Enabled())
            DispatchEvent([this] { owner->Close(); });
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // A disabled window is not activated: a window manager that does so anyway gets
        // the open window it owns back in front.
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && owner && !owner->Enabled())
            QTimer::singleShot(0, this, [this] { HandActivationToOwnedWindow(); });
        // A window without a minimise button is not minimised, so no window is left hidden
        // behind a disabled main window.
        if (event->type() == QEvent::WindowStateChange && isMinimized() && !(windowFlags() & Qt::WindowMinimizeButtonHint))
            RefuseMinimise(this, this);
    }

private:
    void HandActivationToOwnedWindow()
    {
        if (!isActiveWindow())
            return;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != this && window->isVisible() && window->isEnabled() && window->windowHandle()
                && window->windowHandle()->transientParent() == windowHandle()) {
                window->raise();
                window->activateWindow();
                return;
            }
        }
    }
};

TForm::TForm(std::string name)
    : TWinControl(nullptr, std::move(name), TRect{}, new FormWidget),
      // The first window the application creates is its main window; it owns all later ones.
      owned_(Application && Application->MainForm())
{
    form_ = this;
    window_ = static_cast<FormWidget *>(widget_);
    window_->owner = this;
    SetBorderIcons(borderIcons_);
    window_->setFont(FontToQt(TFont{}));
    auto *layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(window_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    canvas_ = new QWidget;
    canvas_->setObjectName(QString::fromStdString(Name()) + QStringLiteral("Client"));
    scroll_->setWidget(canvas_);
    layout->addWidget(scroll_);
    window_->hide();
}

TForm::~TForm()
{
    delete window_; // the widgets first: the components they call back into go next
    widget_ = nullptr;
}

void TForm::Own(std::unique_ptr<TComponent> component)
{
    components_.push_back(std::move(component));
}

QWidget *TForm::ClientWidget() const
{
    return canvas_;
}

void TForm::SetCaption(const std::string &caption)
{
    caption_ = caption;
    window_->setWindowTitle(ToQt(caption));
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    SetBorderIcons(borderIcons_);
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    // An owned window is a dialog to the window manager, which is what makes it transient;
    // an owned one without a border is a splash window, with no title and no task-bar entry.
    Qt::WindowFlags flags = owned_ || borderStyle_ == bsDialog ? Qt::Dialog : Qt::Window;
    if (borderStyle_ == bsNone) {
        flags = (owned_ ? Qt::SplashScreen : Qt::Window) | Qt::FramelessWindowHint;
    } else if (borderStyle_ == bsDialog) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons & biSystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (icons & biMinimize)
                flags |= Qt::WindowMinimizeButtonHint;
            if (icons & biMaximize)
                flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    window_->setWindowFlags(flags);
}

void TForm::SetDesignedPlace(int left, int top)
{
    designedLeft_ = left;
    designedTop_ = top;
}

namespace {

int BorderWidth(TFormBorderStyle style)
{
    return style == bsSizeable ? kSizeableBorder : style == bsDialog ? kDialogBorder : 0;
}

} // namespace

void TForm::SetOuterSize(int width, int height)
{
    const int border = BorderWidth(borderStyle_);
    const int caption = borderStyle_ == bsNone ? 0 : kCaptionHeight;
    SetClientSize(width - 2 * border, height - 2 * border - caption - (menu_ ? kMenuHeight : 0));
}

void TForm::SetClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    const int menuBar = menu_ ? menu_->MenuBar()->sizeHint().height() : 0;
    window_->resize(width, height + menuBar);
    if (borderStyle_ == bsDialog)
        window_->setFixedSize(width, height + menuBar);
}

void TForm::SetAutoScroll(bool autoScroll)
{
    const auto policy = autoScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    scroll_->setHorizontalScrollBarPolicy(policy);
    scroll_->setVerticalScrollBarPolicy(policy);
}

void TForm::SetMenu(TMainMenu *menu)
{
    menu_ = menu;
    window_->layout()->setMenuBar(menu->MenuBar());
}

int TForm::Left() const
{
    return window_->frameGeometry().x();
}

int TForm::Top() const
{
    return window_->frameGeometry().y();
}

int TForm::Width() const
{
    return window_->width() + 2 * BorderWidth(borderStyle_);
}

int TForm::Height() const
{
    const int menuBar = menu_ ? menu_->MenuBar()->sizeHint().height() : 0;
    const int caption = borderStyle_ == bsNone ? 0 : kCaptionHeight;
    return window_->height() - menuBar + (menu_ ? kMenuHeight : 0) + caption + 2 * BorderWidth(borderStyle_);
}

void TForm::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

void TForm::SetEnabled(bool enabled)
{
    // Qt forgets a disabled window's focus; the window takes it up again where it was.
    if (!enabled && Enabled())
        focusWhileDisabled_ = dynamic_cast<TWinControl *>(ControlOf(window_->focusWidget()));
    TControl::SetEnabled(enabled);
    if (enabled && focusWhileDisabled_ && focusWhileDisabled_->CanFocus())
        focusWhileDisabled_->FocusWidget()->setFocus(Qt::ActiveWindowFocusReason);
    if (enabled)
        focusWhileDisabled_ = nullptr;
}

void TForm::ApplyTabOrder()
{
    std::vector<TWinControl *> chain;
    CollectTabOrder(chain);
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1]->FocusWidget(), chain[i]->FocusWidget());
}

void TForm::Place()
{
    // The controls' extent: a smaller window gets scroll bars.
    QRect extent;
    for (TControl *c : Controls())
        extent |= c->Widget()->geometry();
    canvas_->setMinimumSize(extent.right() + 1, extent.bottom() + 1);

    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    int left = designedLeft_;
    int top = designedTop_;
    TForm *main = Application ? Application->MainForm() : nullptr;
    if (position_ == poMainFormCenter && main && main != this) {
        left = std::max(0, main->Left() + (main->Width() - Width()) / 2);
        top = std::max(0, main->Top() + (main->Height() - Height()) / 2);
    } else if (position_ != poDesigned) {
        left = desktop.x() + (desktop.width() - Width()) / 2;
        top = desktop.y() + (desktop.height() - Height()) / 2;
    }
    window_->move(left, top);
}

void TForm::Show()
{
    if (shown_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    // A failure while opening is shown first; the window opens all the same.
    RaiseEvent(OnShow, this);
    if (!placed_) {
        ApplyTabOrder();
        Place();
        placed_ = true;
    }
    shown_ = true;
    if (owned_)
        SetOwnerWindow(window_, Application->MainForm()->window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TForm::Hide()
{
    if (!shown_)
        return;
    shown_ = false;
    const bool wasActive = window_->isActiveWindow();
    window_->hide();
    // The keyboard goes back to the main window, as a window manager would hand it on.
    TForm *main = Application ? Application->MainForm() : nullptr;
    if (wasActive && main && main != this && main->Visible())
        main->window_->activateWindow();
}

void TForm::Close()
{
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

TModalResult TForm::ShowModal()
{
    modalResult_ = mrNone;
    window_->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (modalResult_ == mrNone)
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    const TModalResult result = modalResult_;
    Hide();
    window_->setWindowModality(Qt::NonModal);
    return result;
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->quit();
}

bool TForm::DialogKey(char key, bool perform)
{
    return BroadcastDialogChar(key, perform);
}

bool TForm::PressDefaultButton()
{
    auto *focused = dynamic_cast<TButton *>(ControlOf(QApplication::focusWidget()));
    TButton *target = focused && focused->OwnerForm() == this ? focused : nullptr;
    for (const auto &component : components_) {
        auto *button = dynamic_cast<TButton *>(component.get());
        if (!target && button && button->Default && button->CanFocus())
            target = button;
    }
    if (!target)
        return false;
    DispatchEvent([target] { target->Click(); });
    return true;
}

TApplication::TApplication(int &argc, char **argv)
{
    params_.assign(argv, argv + argc);
    Application = this;
    Title = QFileInfo(QString::fromStdString(ExeName())).completeBaseName().toStdString();
    new QApplication(argc, argv);
}

TApplication::~TApplication()
{
    DestroyForms();
    delete qApp;
    Application = nullptr;
}

void TApplication::Initialize()
{
    if (initialized_)
        return;
    initialized_ = true;
    QApplication::setStyle(new TavloStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setFont(FontToQt(TFont{}));
    // The program ends when its main window closes, not when the last window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(new KeyDispatcher(qApp));
}

void TApplication::AddForm(TForm *form)
{
    forms_.push_back(form);
    if (!mainForm_)
        mainForm_ = form;
    if (form->VisibleAtCreation)
        form->Show();
}

void TApplication::Run()
{
    // Without the pipe the signals keep their default, which ends the program at once.
    if (!endingSignals_ && pipe2(endingPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
        endingSignals_ = new QSocketNotifier(endingPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(endingSignals_, &QSocketNotifier::activated, qApp, [this] {
            char bytes[16];
            while (read(endingPipe[0], bytes, sizeof bytes) > 0) {
            }
            Terminate();
        });
        struct sigaction action = {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // a statement or a read in progress goes on
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }
    if (mainForm_ && !mainForm_->Visible())
        mainForm_->Show();
    if (!terminated_)
        QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::quit();
}

void TApplication::DestroyForms()
{
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        delete *it;
    forms_.clear();
    mainForm_ = nullptr;
    terminated_ = false;
}

void TApplication::HandleException(const Exception &e)
{
    std::string message = e.Message;
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    ExecMessageBox(QMessageBox::Critical, ToQt(Title), ToQt(message));
}

bool TApplication::HelpCommand(int command, int)
{
    if (command != HELP_FINDER || HelpFile.empty())
        return false;
    // Standing in for the help viewer: the file is looked for where the program runs and
    // beside the program, and handed to the desktop's opener.
    const QString name = ToQt(HelpFile);
    QFileInfo file(name);
    if (!file.exists())
        file = QFileInfo(QFileInfo(QString::fromStdString(ExeName())).dir(), name);
    if (!file.exists()) {
        ExecMessageBox(QMessageBox::Warning, QStringLiteral("Help"),
                       QStringLiteral("Cannot find the help file %1.").arg(name));
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void TApplication::SetIcon(const TBitmap &icon)
{
    QImage image(icon.Rgb.data(), icon.Width, icon.Height, icon.Width * 3, QImage::Format_RGB888);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
}

std::string TApplication::ParamStr(int index) const
{
    if (index == 0)
        return ExeName();
    if (index < 0 || index >= static_cast<int>(params_.size()))
        return {};
    return params_[static_cast<size_t>(index)];
}

std::string TApplication::ExeName() const
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return params_.empty() ? std::string() : params_[0];
    return std::string(path, static_cast<size_t>(length));
}

void ShowMessage(const std::string &text)
{
    ExecMessageBox(QMessageBox::NoIcon, ToQt(Application->Title), ToQt(text));
}
