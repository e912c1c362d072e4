#include "stdctrls.h"

#include "cp1252.h"
#include "forms.h"
#include "qtbridge.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QValidator>

#include <limits>

namespace {

// Edit fields take a text of any length unless MaxLength says otherwise; Qt's own default
// stops at 32767.
constexpr int kNoLengthLimit = std::numeric_limits<int>::max();

// Keeps an edit box to what cp1252 can write, in capitals where asked.
class AnsiValidator : public QValidator {
public:
    AnsiValidator(QObject *parent, bool upperCase) : QValidator(parent), upperCase_(upperCase) {}
    // What validate makes of a cp1252 text, without the round trip through Qt's Unicode.
    std::string Validated(const std::string &text) const { return upperCase_ ? AnsiUpperCase(text) : text; }
    State validate(QString &input, int &) const override
    {
        for (QChar &c : input) {
            int byte = CodePointToAnsi(c.unicode());
            if (byte < 0)
                return Invalid;
            if (upperCase_)
                c = QChar(static_cast<char16_t>(AnsiToCodePoint(static_cast<unsigned char>(AnsiUpperChar(static_cast<char>(byte))))));
        }
        return Acceptable;
    }

private:
    bool upperCase_;
};

// Raises OnExit when the focus moves on to another control of the same window.
class ExitWatcher : public QObject {
public:
    ExitWatcher(QObject *parent, TWinControl *control, const TNotifyEvent &onExit)
        : QObject(parent), control_(control), onExit_(onExit)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            auto reason = static_cast<QFocusEvent *>(event)->reason();
            QWidget *next = QApplication::focusWidget();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next
                && FormOf(next) == control_->OwnerForm())
                RaiseEvent(onExit_, control_);
        }
        return false;
    }

private:
    TWinControl *control_;
    const TNotifyEvent &onExit_;
};

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(QObject *parent, int height) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

} // namespace

// The lines of a list box. Lines are kept as cp1252 and converted only when drawn, and the
// view hears of appended lines once the handler has returned, so filling is cheap.
class ListBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    std::vector<std::string> lines;

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : published_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() >= published_)
            return {};
        return ToQt(lines[static_cast<size_t>(index.row())]);
    }
    void Clear()
    {
        beginResetModel();
        lines.clear();
        published_ = 0;
        endResetModel();
    }
    void Add(const std::string &line)
    {
        lines.push_back(line);
        if (!flushPending_) {
            flushPending_ = true;
            QMetaObject::invokeMethod(this, [this] { Publish(); }, Qt::QueuedConnection);
        }
    }
    void Publish()
    {
        flushPending_ = false;
        const int count = static_cast<int>(lines.size());
        if (count <= published_)
            return;
        beginInsertRows({}, published_, count - 1);
        published_ = count;
        endInsertRows();
    }

private:
    int published_ = 0;
    bool flushPending_ = false;
};

TLabel::TLabel(TWinControl *parent, std::string name, const std::string &caption, const TRect &bounds)
    : TControl(parent, std::move(name), bounds, new QLabel), label_(static_cast<QLabel *>(widget_))
{
    label_->setTextFormat(Qt::RichText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption);
}

void TLabel::SetCaption(const std::string &caption)
{
    caption_ = caption;
    label_->setText(AccelRichText(caption));
    if (autoSize_ && !label_->wordWrap())
        label_->resize(label_->sizeHint());
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (!autoSize)
        SetBounds(BoundsRect());
}

void TLabel::SetAlignment(TAlignment alignment)
{
    Qt::Alignment horizontal = alignment == taCenter ? Qt::AlignHCenter
                               : alignment == taRightJustify ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    label_->setAlignment(horizontal | Qt::AlignTop);
}

void TLabel::SetWordWrap(bool wordWrap)
{
    label_->setWordWrap(wordWrap);
    // A wrapping label keeps its width and grows downwards.
    if (autoSize_ && wordWrap)
        label_->resize(BoundsRect().Width, label_->heightForWidth(BoundsRect().Width));
}

bool TLabel::DialogChar(char key, bool perform)
{
    if (!FocusControl || !Showing() || !IsAccel(key, caption_) || !FocusControl->CanFocus())
        return false;
    if (perform)
        DispatchEvent([this] { FocusControl->SetFocus(); });
    return true;
}

// The widget of an edit box: it takes the text set from code before it handles any event,
// so it draws, takes keys and clicks and answers the input method with the text set last.
class EditWidget : public QLineEdit {
public:
    TEdit *owner = nullptr;

protected:
    bool event(QEvent *event) override
    {
        if (owner)
            owner->HandOverText();
        return QLineEdit::event(event);
    }
};

TEdit::TEdit(TWinControl *parent, std::string name, const std::string &text, const TRect &bounds)
    : TWinControl(parent, std::move(name), bounds, new EditWidget), edit_(static_cast<QLineEdit *>(widget_))
{
    static_cast<EditWidget *>(edit_)->owner = this;
    edit_->setValidator(new AnsiValidator(edit_, false));
    SetMaxLength(0);
    edit_->setText(ToQt(text));
    edit_->setFocusPolicy(Qt::StrongFocus);
    edit_->installEventFilter(new ExitWatcher(edit_, this, OnExit));
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] {
        // A text handed over raised its change when it was set.
        if (!handingOver_)
            RaiseEvent(OnChange, this);
    });
}

std::string TEdit::Text() const
{
    return pendingText_ ? *pendingText_ : FromQt(edit_->text());
}

void TEdit::SetText(const std::string &text)
{
    // As the widget takes a text: cut to its length limit, a change only when that differs
    // from the text held, then through its validator.
    const std::string cut = text.substr(0, static_cast<size_t>(edit_->maxLength()));
    if (cut == Text())
        return;
    pendingText_ = static_cast<const AnsiValidator *>(edit_->validator())->Validated(cut);
    if (!handOverQueued_) {
        handOverQueued_ = true;
        QMetaObject::invokeMethod(edit_, [this] { handOverQueued_ = false; HandOverText(); }, Qt::QueuedConnection);
    }
    RaiseEvent(OnChange, this);
    RepaintNowAndThen();
}

QLineEdit *TEdit::LineEdit()
{
    HandOverText();
    return edit_;
}

void TEdit::HandOverText()
{
    if (!pendingText_)
        return;
    const QString text = ToQt(*pendingText_);
    pendingText_.reset();
    handingOver_ = true;
    edit_->setText(text);
    handingOver_ = false;
}

void TEdit::RepaintNowAndThen()
{
    // At most ten times a second, so a handler that counts in the box stays fast. The first
    // time the whole window, which the handler may have changed without it being drawn: the
    // layout work Qt has queued for those changes goes first (no input is taken).
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRepaint_ < std::chrono::milliseconds(100))
        return;
    const bool first = lastRepaint_ == std::chrono::steady_clock::time_point{};
    lastRepaint_ = now;
    HandOverText();
    if (first) {
        QCoreApplication::sendPostedEvents();
        edit_->window()->repaint();
    } else {
        edit_->repaint();
    }
}

void TEdit::SetMaxLength(int maxLength)
{
    HandOverText(); // the limit cuts the text set last, with its change
    edit_->setMaxLength(maxLength > 0 ? maxLength : kNoLengthLimit);
}

void TEdit::SetCharCase(TEditCharCase charCase)
{
    HandOverText(); // the text set last keeps its case
    delete edit_->validator();
    edit_->setValidator(new AnsiValidator(edit_, charCase == ecUpperCase));
}

void TEdit::SetPasswordChar(char passwordChar)
{
    edit_->setEchoMode(passwordChar ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetReadOnly(bool readOnly)
{
    edit_->setReadOnly(readOnly);
}

TButton::TButton(TWinControl *parent, std::string name, const std::string &caption, const TRect &bounds)
    : TWinControl(parent, std::move(name), bounds, new QPushButton), button_(static_cast<QPushButton *>(widget_)),
      caption_(caption)
{
    button_->setText(ToQt(caption));
    // The window's own dispatcher handles the access key, not Qt's mnemonic.
    button_->setShortcut(QKeySequence());
    button_->setAutoDefault(false);
    button_->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { DispatchEvent([this] { Click(); }); });
}

void TButton::Click()
{
    if (ModalResult != mrNone && OwnerForm())
        OwnerForm()->SetModalResult(ModalResult);
    if (OnClick)
        OnClick(this);
}

bool TButton::DialogChar(char key, bool perform)
{
    if (!IsAccel(key, caption_) || !CanFocus())
        return false;
    if (perform)
        DispatchEvent([this] { Click(); });
    return true;
}

TMemo::TMemo(TWinControl *parent, std::string name, const std::vector<std::string> &lines, const TRect &bounds)
    : TWinControl(parent, std::move(name), bounds, new QPlainTextEdit), memo_(static_cast<QPlainTextEdit *>(widget_))
{
    QStringList text;
    for (const std::string &line : lines)
        text << ToQt(line);
    memo_->setPlainText(text.join(QLatin1Char('\n')));
    // Narrow margins, so that lines written for the memo's width fit it unwrapped.
    memo_->document()->setDocumentMargin(1);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setTabChangesFocus(true);
    memo_->setFocusPolicy(Qt::StrongFocus);
}

std::vector<std::string> TMemo::Lines() const
{
    std::vector<std::string> lines;
    for (const QString &line : memo_->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(FromQt(line));
    return lines;
}

TGroupBox::TGroupBox(TWinControl *parent, std::string name, const std::string &caption, const TRect &bounds)
    : TWinControl(parent, std::move(name), bounds, new QGroupBox)
{
    static_cast<QGroupBox *>(widget_)->setTitle(ToQt(caption));
    NeverFocus();
}

void TStrings::Clear()
{
    model_->Clear();
}

void TStrings::Add(const std::string &line)
{
    model_->Add(line);
}

int TStrings::Count() const
{
    return static_cast<int>(model_->lines.size());
}

std::string TStrings::Strings(int index) const
{
    return model_->lines.at(static_cast<size_t>(index));
}

TListBox::TListBox(TWinControl *parent, std::string name, const TRect &bounds)
    : TWinControl(parent, std::move(name), bounds, new QListView), view_(static_cast<QListView *>(widget_)),
      model_(new ListBoxModel(view_)), items_(model_)
{
    view_->setModel(model_);
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setFocusPolicy(Qt::StrongFocus);
}

void TListBox::SetItemHeight(int height)
{
    view_->setItemDelegate(new FixedHeightDelegate(view_, height));
}

namespace {

// The field's text stands selected whenever the combo box takes the focus, so typing
// replaces the name; not when its own list closes.
class ComboBoxWidget : public QComboBox {
protected:
    void focusInEvent(QFocusEvent *event) override
    {
        if (event->reason() != Qt::PopupFocusReason && lineEdit())
            lineEdit()->selectAll();
        QComboBox::focusInEvent(event);
    }
};

} // namespace

void TComboBoxStrings::Clear()
{
    combo_->ChangeList([this] { combo_->combo_->clear(); }, -1);
}

void TComboBoxStrings::Add(const std::string &line)
{
    combo_->ChangeList([&] { combo_->combo_->addItem(ToQt(line)); }, combo_->ItemIndex());
}

void TComboBoxStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    const int selected = combo_->ItemIndex();
    const int selectedAfter = selected == index ? -1 : selected > index ? selected - 1 : selected;
    combo_->ChangeList([&] { combo_->combo_->removeItem(index); }, selectedAfter);
}

void TComboBoxStrings::Insert(int index, const std::string &line)
{
    if (index < 0 || index > Count())
        throw Exception(FormatMessage("List index out of bounds (%s)", IntToStr(index)));
    const int selected = combo_->ItemIndex();
    const int selectedAfter = selected >= index ? selected + 1 : selected;
    combo_->ChangeList([&] { combo_->combo_->insertItem(index, ToQt(line)); }, selectedAfter);
}

int TComboBoxStrings::Count() const
{
    return combo_->combo_->count();
}

std::string TComboBoxStrings::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(FormatMessage("List index out of bounds (%s)", IntToStr(index)));
    return FromQt(combo_->combo_->itemText(index));
}

TComboBox::TComboBox(TWinControl *parent, std::string name, const TRect &bounds)
    : TWinControl(parent, std::move(name), bounds, new ComboBoxWidget), combo_(static_cast<QComboBox *>(widget_)),
      items_(this)
{
    combo_->setEditable(true);
    combo_->setCompleter(nullptr);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setFocusPolicy(Qt::StrongFocus);
    QLineEdit *edit = combo_->lineEdit();
    edit->setValidator(new AnsiValidator(edit, false));
    edit->setMaxLength(kNoLengthLimit);
    // Enter or leaving the field would make Qt pick the entry whose name the text matches.
    QObject::disconnect(edit, &QLineEdit::editingFinished, combo_, nullptr);
    combo_->installEventFilter(new ExitWatcher(combo_, this, OnExit));
    QObject::connect(edit, &QLineEdit::textEdited, combo_, [this] { RaiseEvent(OnChange, this); });
    QObject::connect(combo_, &QComboBox::activated, combo_, [this] {
        // The picked name stands selected, so typing replaces it.
        combo_->lineEdit()->selectAll();
        RaiseEvent(OnSelect ? OnSelect : OnChange, this);
    });
}

int TComboBox::ItemIndex() const
{
    return combo_->currentIndex();
}

void TComboBox::SetItemIndex(int index)
{
    combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
}

std::string TComboBox::Text() const
{
    return FromQt(combo_->lineEdit()->text());
}

void TComboBox::SetText(const std::string &text)
{
    combo_->lineEdit()->setText(ToQt(text));
}

void TComboBox::SetItemHeight(int height)
{
    combo_->setItemDelegate(new FixedHeightDelegate(combo_, height));
}

void TComboBox::ChangeList(const std::function<void()> &change, int selectedAfter)
{
    const QString text = combo_->lineEdit()->text();
    change();
    combo_->setCurrentIndex(selectedAfter);
    combo_->lineEdit()->setText(text);
}
