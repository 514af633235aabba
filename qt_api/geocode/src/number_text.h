// Numbers as request and display texts.
#pragma once

#include <QLocale>
#include <QString>

namespace Gavlin {

// The shortest text that reads back as the same double: coordinates and
// distances sent to a service must not move.
inline QString exact_number_text(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// Six significant digits, for the text forms meant for people.
inline QString display_number_text(double value) { return QString::number(value, 'g', 6); }

} // namespace Gavlin
