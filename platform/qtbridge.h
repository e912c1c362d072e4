// Inside the layer only: the boundary between the programs' cp1252 texts and Qt.
#pragma once

#include "controls.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

QString ToQt(const std::string &ansi);
std::string FromQt(const QString &text);
// "&Aantal letters:" as rich text with the access key underlined.
QString AccelRichText(const std::string &caption);
QFont FontToQt(const TFont &font);
QColor ColorToQt(TColor color);
// The control that a widget belongs to, if any.
TControl *ControlOf(const QWidget *widget);
void BindControl(QWidget *widget, TControl *control);
TForm *FormOf(const QWidget *widget);
