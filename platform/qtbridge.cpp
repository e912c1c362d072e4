/*
 * Converts between the programs' cp1252 byte strings and Qt's UTF-16 text one character at a time,
 * and maps the programs' font and colour descriptions onto Qt ones. Widgets are tied to their
 * controls through a stored pointer property, which BindControl writes and ControlOf and FormOf
 * read back.
 */
#include "qtbridge.h"

#include "cp1252.h"
#include "forms.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

QString ToQt(const std::string &ansi)
{
    QString out;
    out.reserve(static_cast<qsizetype>(ansi.size()));
    for (unsigned char c : ansi)
        out += QChar(static_cast<char16_t>(AnsiToCodePoint(c)));
    return out;
}

std::string FromQt(const QString &text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        int byte = CodePointToAnsi(c.unicode());
        // A character that has no cp1252 byte becomes '?', so each QChar gives exactly one byte.
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

QString AccelRichText(const std::string &caption)
{
    QString html;
    for (size_t i = 0; i < caption.size(); ++i) {
        QString one = ToQt(std::string(1, caption[i])).toHtmlEscaped();
        // "&&" yields a literal '&', "&x" underlines x, and a lone '&' at the end stays as it is.
        // For example, "Tom && Jerry" becomes "Tom&nbsp;&amp;&nbsp;Jerry" once spaces are
        // replaced, so rich text does not collapse them.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            QString next = ToQt(std::string(1, caption[i])).toHtmlEscaped();
            html += caption[i] == '&' ? next : "<u>" + next + "</u>";
        } else {
            html += one;
        }
    }
    return html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

QFont FontToQt(const TFont &font)
{
    // Metric-compatible stand-ins for the designed fonts.
    QString family = QStringLiteral("Liberation Sans");
    if (font.Name == "Times New Roman")
        family = QStringLiteral("Liberation Serif");
    else if (font.Name == "Courier New")
        family = QStringLiteral("Liberation Mono");
    QFont qfont(family);
    // Either sign of Height gives the same pixel size: -11 and 11 both give 11 px.
    qfont.setPixelSize(font.Height < 0 ? -font.Height : font.Height);
    // MS Sans Serif runs about 4 % narrower than Liberation Sans: so the designed captions
    // and the installer's introduction fit their designed widths.
    if (font.Name == "MS Sans Serif")
        qfont.setStretch(96);
    qfont.setBold(font.Bold);
    qfont.setFixedPitch(font.FixedPitch);
    return qfont;
}

QColor ColorToQt(TColor color)
{
    const QPalette palette = QApplication::palette();
    switch (color) {
    case clBtnFace: return palette.color(QPalette::Window);
    case clBtnHighlight: return palette.color(QPalette::Light);
    case clWindowText: return palette.color(QPalette::WindowText);
    // Any other value is read with red in the low byte, so 0x0000FF gives (255, 0, 0).
    default: return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
}

TControl *ControlOf(const QWidget *widget)
{
    return widget ? static_cast<TControl *>(widget->property("tavloControl").value<void *>()) : nullptr;
}

void BindControl(QWidget *widget, TControl *control)
{
    widget->setProperty("tavloControl", QVariant::fromValue(static_cast<void *>(control)));
}

TForm *FormOf(const QWidget *widget)
{
    // This uses the top-level window's control and gives null when that control is not a TForm.
    return widget ? dynamic_cast<TForm *>(ControlOf(widget->window())) : nullptr;
}
