// UTF-8 strings of the engine (attribute names and values, a table's text
// cells, the strings of a service's answer) as Qt texts. QString::fromUtf8
// takes a leading byte order mark for a document's header and drops it; in
// a value it is the value's first character (U+FEFF), which reading a value
// and writing it back must keep.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace Gavlin {

// The text of the bytes, a leading byte order mark kept as its first
// character. An empty string is an empty text, never a null one, however
// the view points.
inline QString utf8_text(std::string_view utf8)
{
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  QString text = QString::fromUtf8(utf8.data() ? utf8.data() : "", static_cast<int>(utf8.size()));
  if (utf8.substr(0, byte_order_mark.size()) == byte_order_mark)
    text.prepend(QChar(0xFEFF));
  return text;
}

// Each of the strings as utf8_text reads it, in their order.
inline QStringList utf8_texts(const std::vector<std::string>& utf8)
{
  QStringList texts;
  texts.reserve(static_cast<int>(utf8.size()));
  for (const std::string& text : utf8)
    texts.append(utf8_text(text));
  return texts;
}

} // namespace Gavlin
