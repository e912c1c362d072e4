// Windows, the application object and message boxes.
#pragma once

#include "controls.h"
#include "graphics.h"
#include "stdctrls.h"
#include "sysutils.h"

#include <memory>

class QEventLoop;
class QSocketNotifier;
class TMainMenu;
class FormWidget;
class QScrollArea;

enum TPosition { poDesigned, poDesktopCenter, poScreenCenter, poMainFormCenter };
enum TFormBorderStyle { bsNone, bsSizeable, bsDialog };
using TBorderIcons = int;
constexpr TBorderIcons biSystemMenu = 1;
constexpr TBorderIcons biMinimize = 2;
constexpr TBorderIcons biMaximize = 4;
enum TCloseAction { caNone, caHide };
using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;

class TApplication;

class TForm : public TWinControl {
public:
    explicit TForm(std::string name);
    ~TForm() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string &caption);
    void SetBorderStyle(TFormBorderStyle style);
    void SetBorderIcons(TBorderIcons icons);
    void SetPosition(TPosition position) { position_ = position; }
    // The designed place, used by poDesigned.
    void SetDesignedPlace(int left, int top);
    // Outer size at 96 dpi: frame, title bar and menu bar included.
    void SetOuterSize(int width, int height);
    void SetClientSize(int width, int height);
    // Scroll bars appear when the window is smaller than its controls.
    void SetAutoScroll(bool autoScroll);
    void SetMenu(TMainMenu *menu);

    // The outer place and size, as the placement rules count them.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    // Shown as soon as the application has created the window.
    bool VisibleAtCreation = false;
    bool Visible() const override { return shown_; }
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void Show();
    void Hide();
    // The main window's close ends the program; any other window is hidden.
    void Close();
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);

    TNotifyEvent OnShow;
    TCloseEvent OnClose;

    QWidget *ClientWidget() const override;
    // The control whose access key is pressed, in the window's order of controls.
    bool DialogKey(char key, bool perform);
    // Enter: the focused button, or else the default button.
    bool PressDefaultButton();
    void Own(std::unique_ptr<TComponent> component);
    void ApplyTabOrder();

private:
    void Place();
    FormWidget *window_;
    QScrollArea *scroll_;
    QWidget *canvas_;
    std::vector<std::unique_ptr<TComponent>> components_;
    std::string caption_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TMainMenu *menu_ = nullptr;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int designedLeft_ = 0;
    int designedTop_ = 0;
    bool placed_ = false;
    bool shown_ = false;
    TModalResult modalResult_ = mrNone;
    // Every window but the main window is owned by it.
    bool owned_ = false;
    QEventLoop *modalLoop_ = nullptr;
    TWinControl *focusWhileDisabled_ = nullptr;
};

constexpr int HELP_FINDER = 11;

class TApplication : public TObject {
public:
    // Keeps the command line as given, before Qt takes its own options out of it.
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    void Initialize();
    // Caption of every message box; by default the program file's name.
    std::string Title;
    std::string HelpFile;

    template <class T>
    void CreateForm(T *&reference)
    {
        reference = new T(this);
        AddForm(reference);
    }
    TForm *MainForm() const { return mainForm_; }
    // The message loop, until the main window closes or SIGTERM or SIGHUP ends the program
    // as that close does.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // The error box of an exception that a handler let through.
    void HandleException(const Exception &e);
    bool HelpCommand(int command, int data);
    // The program's icon, shown by its windows.
    void SetIcon(const TBitmap &icon);
    // Destroys the windows, as the end of the program does.
    void DestroyForms();

    int ParamCount() const { return static_cast<int>(params_.size()) - 1; }
    std::string ParamStr(int index) const;
    // The running program's own full file name.
    std::string ExeName() const;

private:
    void AddForm(TForm *form);
    std::vector<std::string> params_;
    std::vector<TForm *> forms_;
    TForm *mainForm_ = nullptr;
    QSocketNotifier *endingSignals_ = nullptr;
    bool terminated_ = false;
    bool initialized_ = false;
};

extern TApplication *Application;

// A modal box with the application title as caption and one OK button.
void ShowMessage(const std::string &text);
