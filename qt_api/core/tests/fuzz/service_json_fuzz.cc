// Fuzz target: service JSON read as Qt variants. A document Qt's own reader
// also takes as an object must read to the same members and values
// (numbers as doubles, so that integer and double forms compare), the
// member reader
// must give what the whole map holds, and what the map writes must read
// back to the same map.
#include "qt_api/json_conversion.h"

#include "common/json_parser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QVariant>

#include <sanitizer/lsan_interface.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <vector>

using namespace Gavlin;

namespace {

void fail(const char* what)
{
  std::fprintf(stderr, "service_json_fuzz: %s\n", what);
  std::abort();
}

bool is_number(const QVariant& v)
{
  switch (v.userType()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
    return true;
  default:
    return false;
  }
}

// Qt reads every number as a double; so is each of ours compared. With
// written, qt was read back from what ours was written as, where a number
// too large for a double (read as infinity) is written as null.
bool same(const QVariant& ours, const QVariant& qt, bool written = false)
{
  if (written && is_number(ours) && !std::isfinite(ours.toDouble()) && qt.isNull())
    return true;
  // A string that is itself one quoted literal is written as that literal.
  if (written && ours.userType() == QMetaType::QString && qt.userType() == QMetaType::QString) {
    const QString text = ours.toString();
    if (text.size() > 1 && text.startsWith('"') && text.endsWith('"') && qt.toString() == text.mid(1, text.size() - 2))
      return true;
  }
  if (is_number(ours) || is_number(qt)) {
    if (!is_number(ours) || !is_number(qt))
      return false;
    const double a = ours.toDouble();
    const double b = qt.toDouble();
    return a == b || (std::isnan(a) && std::isnan(b));
  }
  if (ours.type() == QVariant::Map || qt.type() == QVariant::Map) {
    if (ours.type() != qt.type())
      return false;
    const QVariantMap a = ours.toMap();
    const QVariantMap b = qt.toMap();
    if (a.size() != b.size())
      return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (i.key() != j.key() || !same(i.value(), j.value(), written))
        return false;
    return true;
  }
  if (ours.type() == QVariant::List || qt.type() == QVariant::List) {
    if (ours.type() != qt.type())
      return false;
    const QVariantList a = ours.toList();
    const QVariantList b = qt.toList();
    if (a.size() != b.size())
      return false;
    for (int i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i], written))
        return false;
    return true;
  }
  if (ours.isNull() || qt.isNull())
    return ours.isNull() && qt.isNull();
  return ours.userType() == qt.userType() && ours == qt;
}

// Nesting depth of the document's containers, as Qt counts it.
int depth_of(const std::string& text)
{
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

// Qt's reader takes any character after a backslash as itself, and a
// lone surrogate; the others refuse both, rightly, so such texts are not
// compared.
bool escapes_valid(const std::string& text)
{
  bool high_before = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      if (high_before)
        return false;
      continue;
    }
    if (i + 1 >= text.size())
      return false;
    const char c = text[++i];
    if (c == 'u') {
      if (i + 4 >= text.size())
        return false;
      const std::string digits = text.substr(i + 1, 4);
      for (char d : digits)
        if (!std::isxdigit(static_cast<unsigned char>(d)))
          return false;
      const unsigned long unit = std::stoul(digits, nullptr, 16);
      const bool high = unit >= 0xD800 && unit < 0xDC00;
      const bool low = unit >= 0xDC00 && unit < 0xE000;
      if (high_before != low)
        return false;
      high_before = high;
      i += 4;
    } else if (high_before || std::string("\"\\/bfnrt").find(c) == std::string::npos) {
      return false;
    }
  }
  return !high_before;
}

// Raw control characters in strings are no JSON; Qt reads them its own
// way (a name holding a NUL may be lost), so such texts are not compared.
bool has_raw_controls(const std::string& text)
{
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
      return true;
  return false;
}

// Qt's reader drops a byte order mark that starts a string written without
// escapes (it decodes such a string whole, taking the mark for a header)
// and keeps one in a string with escapes; the readers here keep it always,
// as a character of the string, so texts with such a string are not
// compared.
bool starts_a_string_with_byte_order_mark(const std::string& text)
{
  bool in_string = false;
  bool marked = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (in_string) {
      if (text[i] == '\\') {
        escaped = true;
        ++i;
      } else if (text[i] == '"') {
        in_string = false;
        if (marked && !escaped)
          return true;
      }
    } else if (text[i] == '"') {
      in_string = true;
      marked = text.compare(i + 1, 3, "\xEF\xBB\xBF") == 0;
      escaped = false;
    }
  }
  return false;
}

// Of duplicate names Qt keeps the first, the readers here the last (as a
// map's insert does): texts with any are not compared.
bool has_duplicate_names(const std::string& text)
{
  using Wexo_ostrel::Common::JSON_iterator;
  std::vector<std::set<std::string>> names;
  try {
    Wexo_ostrel::Common::JSON_parser parser(text);
    for (auto t = parser.next_token(); t != JSON_iterator::no_token; t = parser.next_token()) {
      if (t == JSON_iterator::start_object || t == JSON_iterator::start_array)
        names.emplace_back();
      else if (t == JSON_iterator::end_object || t == JSON_iterator::end_array)
        names.pop_back();
      else if (t == JSON_iterator::field_name && !names.back().insert(parser.current_string()).second)
        return true;
    }
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  QVariantMap ours;
  const bool read = json_utf8_to_variant_map(ours, bytes);
  const QString text = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
  QVariantMap from_text;
  const bool text_read = json_to_variant_map(from_text, text);
  // Valid UTF-8 reads the same as the text it decodes to.
  if (text.toUtf8() == QByteArray(bytes.data(), static_cast<int>(bytes.size())) &&
      (read != text_read || !same(ours, from_text)))
    fail("the UTF-8 and text readers differ");

  // Qt 5's reader leaks inside itself on some texts; that is not ours to
  // find, so what it allocates is left out of the leak check.
  QJsonParseError error;
  __lsan_disable();
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<int>(bytes.size())), &error);
  __lsan_enable();
  if (error.error == QJsonParseError::NoError && document.isObject() && depth_of(bytes) <= max_json_depth &&
      escapes_valid(bytes) && !has_raw_controls(bytes) && !has_duplicate_names(bytes) &&
      !starts_a_string_with_byte_order_mark(bytes)) {
    // Qt's reader is lenient in more ways (a fraction without digits, ...)
    // than are worth telling apart here: only documents both read compare.
    if (read && !same(QVariant(ours), QVariant(document.object().toVariantMap())))
      fail("a document Qt reads was read otherwise");
  }
  if (!read)
    return 0;

  for (auto i = ours.begin(); i != ours.end(); ++i) {
    QVariant member;
    if (!json_member_to_variant(member, text, i.key()) || !same(member, i.value()))
      if (text.toUtf8() == QByteArray(bytes.data(), static_cast<int>(bytes.size())))
        fail("the member reader differs from the map");
  }

  // A page of records read as blocks holds what the map holds.
  for (const char* name : {"results", "features"}) {
    Json_block_list list;
    list.name = QString::fromLatin1(name);
    list.spare = static_cast<int>(size % 3);
    QVariantMap rest;
    if (!json_utf8_to_variant_map(rest, bytes, list))
      fail("the block reader refused what the map reader read");
    QVariantMap whole = rest;
    if (list.read) {
      QVariantList records;
      for (const Json_block& block : list.blocks) {
        QVariantMap record;
        for (const Json_member& member : block)
          record.insert(member.key, member.value);
        if (record.size() != block.size())
          fail("a block holds a name twice");
        records.append(record);
      }
      whole.insert(list.name, records);
    }
    if (!same(QVariant(whole), QVariant(ours)))
      fail("the block reader differs from the map");
  }

  const QString written = variant_map_to_json(ours);
  QVariantMap back;
  if (!json_to_variant_map(back, written))
    fail("a written map does not read back");
  if (!same(QVariant(ours), QVariant(back), true))
    fail("a written map reads back otherwise");
  return 0;
}
