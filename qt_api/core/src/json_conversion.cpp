// Service JSON to Qt variants in one pass over the core pull parser, and the
// variant writers. One pass (rather than writing each nested container back
// to text and reading it again) keeps the cost linear in the nesting depth.
#include "qt_api/json_conversion.h"

#include "qt_api/internal/json_walk.h"

#include "common/json_parser.h"

#include <QDateTime>

#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Gavlin {

using Wexo_ostrel::Common::JSON_iterator;
using Wexo_ostrel::Common::JSON_parser;

namespace {

void append_variant_(QString& out, const QVariant& value);

class Name_texts;

// Where a string value's text may be reused from: the slot of the member it
// belongs to, or of an element of that member's array.
constexpr std::size_t no_member = static_cast<std::size_t>(-1);

bool read_value(JSON_parser& parser, JSON_iterator::JSON_token token, QVariant& value, int depth, Name_texts& names,
                std::size_t member = no_member);

// Member names repeat from object to object (every element of a reply's
// array has the same few): the texts of the last names read are kept and
// shared instead of decoded and allocated again for each object. So are the
// texts of each kept member's last string value and of the first elements
// of its last array: "owner", "type" or a first tag mostly repeat from one
// record to the next.
class Name_texts {
public:
  // The member's text; `member` gets the slot of its value (no_member when
  // the name is not kept).
  QString text(const JSON_parser& parser, std::size_t& member)
  {
    member = no_member;
    std::string_view view;
    if (!parser.current_string_view(view) || view.size() > longest_kept)
      return json_text(parser);
    for (std::size_t i = 0; i < kept; ++i)
      if (entries_[i].bytes == view) {
        member = i * values_per_name;
        return entries_[i].text;
      }
    member = next_ * values_per_name;
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % kept;
    entry.bytes.assign(view.data(), view.size());
    entry.text = json_text(view);
    // The slot's last values belonged to another name.
    for (Value& value : entry.values)
      value = Value();
    return entry.text;
  }

  // The slot of an array element of the member whose value has `member`
  // (no_member past the first few elements, or inside nested arrays).
  static std::size_t element(std::size_t member, int index)
  {
    if (member == no_member || member % values_per_name != 0 || index + 1 >= static_cast<int>(values_per_name))
      return no_member;
    return member + static_cast<std::size_t>(index) + 1;
  }

  // The string value the parser stands on, as the text last read into its
  // slot when the bytes are the same. Only over text held in memory, whose
  // views stay valid for the whole read.
  QString value_text(const JSON_parser& parser, std::size_t slot)
  {
    std::string_view view;
    if (slot == no_member || !parser.views_outlive_tokens() || !parser.current_string_view(view) ||
        view.size() > longest_kept_value)
      return json_text(parser);
    Value& value = entries_[slot / values_per_name].values[slot % values_per_name];
    if (!value.read || value.bytes != view) {
      value.text = json_text(view);
      value.bytes = view;
      value.read = true;
    }
    return value.text;
  }

private:
  static constexpr std::size_t kept = 16;
  static constexpr std::size_t longest_kept = 32;
  static constexpr std::size_t longest_kept_value = 256;
  // The member's own value and its array's first elements.
  static constexpr std::size_t values_per_name = 4;
  struct Value {
    std::string_view bytes; // into the parser's text
    QString text;
    bool read = false;
  };
  struct Entry {
    std::string bytes;
    QString text;
    Value values[values_per_name];
  };
  Entry entries_[kept];
  std::size_t next_ = 0;
};

bool read_block_list(JSON_parser& parser, Json_block_list& list, QVariant& value, int depth, Name_texts& names,
                     std::size_t member);

// The parser stands on an object start. The document's own object reads
// its member list.name as blocks when list is given.
bool read_object(JSON_parser& parser, QVariantMap& map, int depth, Name_texts& names, Json_block_list* list = nullptr)
{
  if (depth > max_json_depth)
    return false;
  QString last_key; // the greatest key in the map
  for (;;) {
    JSON_iterator::JSON_token token = parser.next_token();
    if (token == JSON_iterator::end_object)
      return true;
    if (token != JSON_iterator::field_name)
      return false;
    std::size_t member = no_member;
    const QString key = names.text(parser, member);
    token = parser.next_token();
    const bool listed = list != nullptr && key == list->name;
    const auto read = [&](QVariant& value) {
      if (!listed)
        return read_value(parser, token, value, depth, names, member);
      // A later member of the same name replaces what an earlier one read.
      list->read = false;
      list->blocks.clear();
      if (token == JSON_iterator::start_array)
        return read_block_list(parser, *list, value, depth + 1, names, member);
      return read_value(parser, token, value, depth, names, member);
    };
    if (!map.isEmpty() && !(last_key < key)) {
      // Out of key order, or a later duplicate replacing an earlier one.
      QVariant value;
      if (!read(value))
        return false;
      map.insert(key, value);
      continue;
    }
    // Services write their members in key order mostly: the end is then
    // the place, found without a search from the root, and the value is
    // read straight into its node. A value that fails to read is not kept.
    const auto node = map.insert(map.constEnd(), key, QVariant());
    if (!read(node.value())) {
      map.erase(node);
      return false;
    }
    last_key = key;
  }
}

// The parser stands on an array start.
// `member` is the slot of the member whose value the array is.
bool read_array(JSON_parser& parser, QVariantList& list, int depth, Name_texts& names, std::size_t member = no_member)
{
  if (depth > max_json_depth)
    return false;
  for (int index = 0;; ++index) {
    JSON_iterator::JSON_token token = parser.next_token();
    if (token == JSON_iterator::end_array)
      return true;
    QVariant value;
    if (!read_value(parser, token, value, depth, names, Name_texts::element(member, index)))
      return false;
    list.append(value);
  }
}

// The parser stands on an object start; the members go into block in key
// order, through scratch (kept from one object to the next so that a
// block is made once, at its size). previous is the block read before
// (null for none): records of a list mostly name the same members in the
// same order, and a name that is the same text as the previous block's at
// that place, after a run of such names, is in order without a comparison.
bool read_block(JSON_parser& parser, Json_block& block, const Json_block* previous, std::vector<Json_member>& scratch,
                int spare, int depth, Name_texts& names)
{
  if (depth > max_json_depth)
    return false;
  scratch.clear();
  bool as_previous = previous != nullptr;
  for (;;) {
    JSON_iterator::JSON_token token = parser.next_token();
    if (token == JSON_iterator::end_object)
      break;
    if (token != JSON_iterator::field_name)
      return false;
    std::size_t member = no_member;
    QString key = names.text(parser, member);
    token = parser.next_token();
    const int index = static_cast<int>(scratch.size());
    as_previous = as_previous && index < previous->size() && key.isSharedWith(previous->at(index).key);
    if (as_previous || scratch.empty() || scratch.back().key < key) {
      // In key order, as services mostly write them.
      scratch.push_back(Json_member{std::move(key), QVariant()});
      if (!read_value(parser, token, scratch.back().value, depth, names, member))
        return false;
      continue;
    }
    QVariant value;
    if (!read_value(parser, token, value, depth, names, member))
      return false;
    const auto place =
        std::lower_bound(scratch.begin(), scratch.end(), key,
                         [](const Json_member& probe, const QString& wanted) { return probe.key < wanted; });
    if (place->key == key)
      place->value = std::move(value);
    else
      scratch.insert(place, Json_member{std::move(key), std::move(value)});
  }
  block.reserve(static_cast<int>(scratch.size()) + spare);
  for (Json_member& read : scratch)
    block.append(std::move(read));
  return true;
}

// The members of a block as a map.
QVariantMap block_map(const Json_block& block)
{
  QVariantMap map;
  for (const Json_member& member : block)
    map.insert(map.cend(), member.key, member.value);
  return map;
}

// The parser stands on an array start. Its objects go into list's blocks
// while it holds nothing else; an element of another kind turns the list
// into the value the map holds, as read_array reads it.
bool read_block_list(JSON_parser& parser, Json_block_list& list, QVariant& value, int depth, Name_texts& names,
                     std::size_t member)
{
  if (depth > max_json_depth)
    return false;
  list.read = true;
  std::vector<Json_member> scratch;
  scratch.reserve(16);
  QVariantList elements;
  for (int index = 0;; ++index) {
    JSON_iterator::JSON_token token = parser.next_token();
    if (token == JSON_iterator::end_array)
      break;
    if (list.read && token == JSON_iterator::start_object) {
      const Json_block* previous = list.blocks.isEmpty() ? nullptr : &list.blocks.constLast();
      Json_block block;
      if (!read_block(parser, block, previous, scratch, list.spare, depth + 1, names))
        return false;
      list.blocks.append(std::move(block));
      continue;
    }
    if (list.read) {
      for (const Json_block& block : qAsConst(list.blocks))
        elements.append(QVariant(block_map(block)));
      list.blocks.clear();
      list.read = false;
    }
    QVariant element;
    if (!read_value(parser, token, element, depth, names, Name_texts::element(member, index)))
      return false;
    elements.append(element);
  }
  value = list.read ? QVariant() : QVariant(elements);
  return true;
}

// A value that is no container.
bool read_scalar(JSON_parser& parser, JSON_iterator::JSON_token token, QVariant& value)
{
  switch (token) {
  case JSON_iterator::value_string:
    value = json_text(parser);
    return true;
  case JSON_iterator::value_double:
    value = parser.current_double_value();
    return true;
  case JSON_iterator::value_int32:
    value = static_cast<int>(parser.current_int32_value());
    return true;
  case JSON_iterator::value_int64:
    value = static_cast<qlonglong>(parser.current_int64_value());
    return true;
  case JSON_iterator::value_true:
    value = true;
    return true;
  case JSON_iterator::value_false:
    value = false;
    return true;
  case JSON_iterator::value_null:
    value = QVariant();
    return true;
  default:
    return false;
  }
}

bool read_value(JSON_parser& parser, JSON_iterator::JSON_token token, QVariant& value, int depth, Name_texts& names,
                std::size_t member)
{
  switch (token) {
  case JSON_iterator::value_string:
    value = names.value_text(parser, member);
    return true;
  case JSON_iterator::start_object: {
    QVariantMap map;
    if (!read_object(parser, map, depth + 1, names))
      return false;
    value = map;
    return true;
  }
  case JSON_iterator::start_array: {
    QVariantList list;
    if (!read_array(parser, list, depth + 1, names, member))
      return false;
    value = list;
    return true;
  }
  default:
    return read_scalar(parser, token, value);
  }
}

// Characters that need no escape, appended as one run.
void append_run(QString& out, const ushort* text, int size) { out.append(reinterpret_cast<const QChar*>(text), size); }
void append_run(QString& out, const uchar* text, int size)
{
  out.append(QLatin1String(reinterpret_cast<const char*>(text), size));
}

template <typename Char>
void append_escaped_chars(QString& out, const Char* text, int size)
{
  out += QLatin1Char('"');
  for (int i = 0; i < size; ++i) {
    int run = i;
    while (run < size && static_cast<ushort>(text[run]) >= 0x20 && text[run] != '"' && text[run] != '\\')
      ++run;
    if (run != i) {
      append_run(out, text + i, run - i);
      i = run;
      if (i == size)
        break;
    }
    const ushort u = static_cast<ushort>(text[i]);
    switch (u) {
    case '"':
      out += QLatin1String("\\\"");
      break;
    case '\\':
      out += QLatin1String("\\\\");
      break;
    case '\b':
      out += QLatin1String("\\b");
      break;
    case '\f':
      out += QLatin1String("\\f");
      break;
    case '\n':
      out += QLatin1String("\\n");
      break;
    case '\r':
      out += QLatin1String("\\r");
      break;
    case '\t':
      out += QLatin1String("\\t");
      break;
    default:
      if (u < 0x20)
        out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
      else
        out += QChar(u);
    }
  }
  out += QLatin1Char('"');
}

void append_escaped(QString& out, const QString& text) { append_escaped_chars(out, text.utf16(), text.size()); }

bool has_control_character(const QString& text)
{
  for (const QChar c : text)
    if (c.unicode() < 0x20)
      return true;
  return false;
}

// Backslashes are doubled first, as the services expect of our strings; a
// text that then still reads as one complete JSON string literal (a quote
// at each end and none inside) is taken as quoted already.
void append_string(QString& out, const QString& text)
{
  if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"'))) {
    // Not quoted already (the common case): escaped from the caller's text
    // without the doubled copy.
    append_escaped(out, text);
    return;
  }
  QString doubled = text;
  doubled.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  if (doubled.size() > 1 && doubled.startsWith(QLatin1Char('"')) && doubled.endsWith(QLatin1Char('"'))) {
    const QString inner = doubled.mid(1, doubled.size() - 2);
    if (!inner.contains(QLatin1Char('"')) && !has_control_character(inner)) {
      out += doubled;
      return;
    }
  }
  append_escaped(out, text);
}

void append_map(QString& out, const QVariantMap& map)
{
  out += QLatin1Char('{');
  bool first = true;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    if (!first)
      out += QLatin1Char(',');
    first = false;
    append_escaped(out, it.key());
    out += QLatin1Char(':');
    append_variant_(out, it.value());
  }
  out += QLatin1Char('}');
}

void append_list(QString& out, const QVariantList& list)
{
  out += QLatin1Char('[');
  bool first = true;
  for (const QVariant& element : list) {
    if (!first)
      out += QLatin1Char(',');
    first = false;
    append_variant_(out, element);
  }
  out += QLatin1Char(']');
}

// Decimal digits as the variant's own text has them, without a string made
// for each number.
template <typename Integer>
void append_integer(QString& out, Integer value)
{
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(QLatin1String(digits, static_cast<int>(end - digits)));
}

void append_variant_(QString& out, const QVariant& value)
{
  if (value.isNull() && value.userType() != QMetaType::QString) {
    out += QLatin1String("null");
    return;
  }
  switch (value.userType()) {
  case QMetaType::Int:
    append_integer(out, value.toInt());
    return;
  case QMetaType::UInt:
    append_integer(out, value.toUInt());
    return;
  case QMetaType::LongLong:
    append_integer(out, value.toLongLong());
    return;
  case QMetaType::ULongLong:
    append_integer(out, value.toULongLong());
    return;
  case QMetaType::Double:
  case QMetaType::Float:
    if (!std::isfinite(value.toDouble()))
      out += QLatin1String("null");
    else
      out += value.toString();
    return;
  case QMetaType::QVariantMap:
    append_map(out, value.toMap());
    return;
  case QMetaType::QVariantList:
    append_list(out, value.toList());
    return;
  case QMetaType::QString:
    append_string(out, value.toString());
    return;
  default:
    break;
  }
  const char* name = value.typeName();
  const QString text = value.toString();
  if (name && (qstrcmp(name, "bool") == 0 || qstrcmp(name, "long") == 0))
    out += text;
  else
    append_escaped(out, text);
}

// A member written into the text, for putting an object's members in key
// order once it is read.
struct Written_member {
  QString key;
  int start; // of the value in the text
  int end;
};

// The value whose first token the parser has just read, written as read_value
// and append_variant_ would write it, straight into the text: the members of
// an object in key order, a later duplicate replacing an earlier one.
bool append_read_value(JSON_parser& parser, JSON_iterator::JSON_token token, QString& out, int depth)
{
  switch (token) {
  case JSON_iterator::start_object: {
    if (depth + 1 > max_json_depth)
      return false;
    const int object_start = out.size();
    out += QLatin1Char('{');
    std::vector<Written_member> members;
    bool in_order = true;
    for (;;) {
      token = parser.next_token();
      if (token == JSON_iterator::end_object)
        break;
      if (token != JSON_iterator::field_name)
        return false;
      QString key = json_text(parser);
      in_order = in_order && (members.empty() || members.back().key < key);
      if (!members.empty())
        out += QLatin1Char(',');
      append_escaped(out, key);
      out += QLatin1Char(':');
      const int start = out.size();
      if (!append_read_value(parser, parser.next_token(), out, depth + 1))
        return false;
      members.push_back({std::move(key), start, out.size()});
    }
    if (!in_order) {
      // Sorted stably, so that the last of equal keys is the one kept.
      std::vector<const Written_member*> order;
      order.reserve(members.size());
      for (const Written_member& member : members)
        order.push_back(&member);
      std::stable_sort(order.begin(), order.end(),
                       [](const Written_member* a, const Written_member* b) { return a->key < b->key; });
      const QString written = out.mid(object_start);
      out.truncate(object_start);
      out += QLatin1Char('{');
      bool first = true;
      for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && order[i + 1]->key == order[i]->key)
          continue;
        if (!first)
          out += QLatin1Char(',');
        first = false;
        append_escaped(out, order[i]->key);
        out += QLatin1Char(':');
        out += QStringView(written).mid(order[i]->start - object_start, order[i]->end - order[i]->start);
      }
    }
    out += QLatin1Char('}');
    return true;
  }
  case JSON_iterator::start_array: {
    if (depth + 1 > max_json_depth)
      return false;
    out += QLatin1Char('[');
    for (bool first = true;; first = false) {
      token = parser.next_token();
      if (token == JSON_iterator::end_array)
        break;
      if (!first)
        out += QLatin1Char(',');
      if (!append_read_value(parser, token, out, depth + 1))
        return false;
    }
    out += QLatin1Char(']');
    return true;
  }
  default: {
    // Scalars go through the variant the reader would make, so that they
    // are written exactly as a variant read from the same text.
    QVariant value;
    if (!read_scalar(parser, token, value))
      return false;
    append_variant_(out, value);
    return true;
  }
  }
}

} // namespace

void append_json_value(QString& out, const QVariant& value) { append_variant_(out, value); }

bool append_json_value(QString& out, JSON_parser& parser)
{
  return append_read_value(parser, parser.current_token(), out, 1);
}

void append_json_key(QString& out, const QString& key)
{
  append_escaped(out, key);
  out += QLatin1Char(':');
}

void append_json_key(QString& out, QLatin1String key)
{
  append_escaped_chars(out, reinterpret_cast<const uchar*>(key.data()), key.size());
  out += QLatin1Char(':');
}

bool json_to_variant_map(QVariantMap& map, const QString& json)
{
  return json_utf8_to_variant_map(map, json.toStdString());
}

namespace {

// The document's members into `map`, its list member read as blocks when
// `list` is given. Entries read before a failure stay.
bool read_document(QVariantMap& map, std::string json, Json_block_list* list)
{
  try {
    JSON_parser parser(std::move(json));
    if (parser.next_token() != JSON_iterator::start_object)
      return false;
    QVariantMap read;
    Name_texts names;
    const bool ok = read_object(parser, read, 1, names, list);
    if (map.isEmpty()) {
      map.swap(read);
      return ok;
    }
    for (auto it = read.constBegin(); it != read.constEnd(); ++it)
      map.insert(it.key(), it.value());
    return ok;
  } catch (...) {
    return false;
  }
}

} // namespace

bool json_utf8_to_variant_map(QVariantMap& map, std::string json)
{
  return read_document(map, std::move(json), nullptr);
}

bool json_utf8_to_variant_map(QVariantMap& map, std::string json, Json_block_list& list)
{
  list.read = false;
  list.blocks.clear();
  return read_document(map, std::move(json), &list);
}

namespace {

bool utf8_member_to_variant(QVariant& value, std::string json, const QString& name, int* members_read);

} // namespace

bool json_member_to_variant(QVariant& value, const QString& json, const QString& name, int* members_read)
{
  return utf8_member_to_variant(value, json.toStdString(), name, members_read);
}

namespace {

bool utf8_member_to_variant(QVariant& value, std::string json, const QString& name, int* members_read)
{
  bool found = false;
  int count = 0;
  struct Count_out {
    int* out;
    const int& count;
    ~Count_out()
    {
      if (out)
        *out = count;
    }
  } count_out{members_read, count};
  try {
    JSON_parser parser(std::move(json));
    if (parser.next_token() != JSON_iterator::start_object)
      return false;
    const std::string key = name.toStdString();
    for (;;) {
      if (parser.next_token() != JSON_iterator::field_name)
        return found;
      const bool wanted = parser.current_string() == key;
      const JSON_iterator::JSON_token token = parser.next_token();
      if (wanted) {
        QVariant read;
        Name_texts names;
        if (!read_value(parser, token, read, 1, names))
          return found;
        value = read;
        found = true;
      } else if (token == JSON_iterator::start_object || token == JSON_iterator::start_array) {
        parser.skip_children();
      } else if (token == JSON_iterator::end_object || token == JSON_iterator::end_array) {
        return found;
      }
      ++count;
    }
  } catch (...) {
    // As json_to_variant_map: text the parser gives up on reads as nothing.
    count = 0;
    return false;
  }
}

} // namespace

bool json_value_to_variant(JSON_parser& parser, QVariant& value, int depth)
{
  const JSON_iterator::JSON_token token = parser.current_token();
  // A scalar needs no shared member names, which cost more to set up than
  // most scalars to read: walking readers take thousands of them one by one.
  if (token != JSON_iterator::start_object && token != JSON_iterator::start_array)
    return read_scalar(parser, token, value);
  Name_texts names;
  return read_value(parser, token, value, depth, names);
}

bool json_array_to_variant_list(QVariantList& list, const QString& name, const QString& json)
{
  Q_UNUSED(name); // The name only labelled the wrapper object of the old reader.
  try {
    JSON_parser parser(json.toStdString());
    if (parser.next_token() != JSON_iterator::start_array)
      return false;
    Name_texts names;
    return read_array(parser, list, 1, names);
  } catch (...) {
    return false;
  }
}

namespace {

// Qt rounds a double (or a float) to an integer with no range check: one
// outside [-2^63, 2^63) (NaN too) has no qint64 to become.
bool outside_qint64(const QVariant& value)
{
  if (value.userType() != QMetaType::Double && value.userType() != QMetaType::Float)
    return false;
  const double number = value.toDouble();
  return !(number >= -9223372036854775808.0 && number < 9223372036854775808.0);
}

// A value Qt reads as a number that no int holds. Qt's int reading is its
// 64-bit reading narrowed, so the 64-bit reading, checked, tells it; an
// unsigned 64-bit value beyond qint64 reads there as a negative number, so
// it is told apart first.
bool outside_int(const QVariant& value)
{
  if (value.userType() == QMetaType::ULongLong)
    return value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int>::max());
  if (outside_qint64(value))
    return true;
  bool ok = false;
  const qint64 number = value.toLongLong(&ok);
  return ok && (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max());
}

} // namespace

qint64 variant_to_qint64(const QVariant& value, qint64 fallback)
{
  if (value.isNull() || outside_qint64(value))
    return fallback;
  return value.toLongLong();
}

bool try_variant_to_qint64(const QVariant& value, qint64& number)
{
  if (outside_qint64(value))
    return false;
  bool ok = false;
  const qint64 read = value.toLongLong(&ok);
  if (ok)
    number = read;
  return ok;
}

QDateTime variant_to_date_time(const QVariant& value, Qt::TimeSpec zone)
{
  if (outside_qint64(value))
    return QDateTime();
  return QDateTime::fromMSecsSinceEpoch(variant_to_qint64(value), zone);
}

int variant_to_int(const QVariant& value, int fallback)
{
  if (value.isNull() || outside_int(value))
    return fallback;
  return value.toInt();
}

bool try_variant_to_int(const QVariant& value, int& number)
{
  if (outside_int(value))
    return false;
  bool ok = false;
  const int read = value.toInt(&ok);
  if (ok)
    number = read;
  return ok;
}

QString variant_map_to_json(const QVariantMap& map)
{
  QString out;
  append_map(out, map);
  return out;
}

QString variant_to_json(const QVariant& value)
{
  QString out;
  append_variant_(out, value);
  return out;
}

QString variant_list_to_json(const QVariantList& list)
{
  QString out;
  append_list(out, list);
  return out;
}

int classify_service_text(const QString& text) { return classify_service_utf8(text.toStdString()); }

int classify_service_utf8(std::string text)
{
  QVariant error;
  int members = 0;
  QVariantMap response;
  if (utf8_member_to_variant(error, std::move(text), QStringLiteral("error"), &members))
    response.insert(QStringLiteral("error"), error);
  return members == 0 ? 0 : classify_service_response(response);
}

int classify_service_response(const QVariantMap& response)
{
  if (!response.contains(QStringLiteral("error")))
    return 3;
  const QVariantMap error = response.value(QStringLiteral("error")).toMap();
  if (!error.contains(QStringLiteral("code")))
    return 8;
  // A code no int holds is none of these, whatever it would wrap onto.
  switch (variant_to_int(error.value(QStringLiteral("code")), -1)) {
  case 200:
    return 4;
  case 401:
  case 499:
    return 1;
  case 498:
    return 2;
  case 400:
    for (const QVariant& entry : error.value(QStringLiteral("details")).toList()) {
      const QString detail = entry.toString();
      if (detail.compare(QLatin1String("Unauthorized Access"), Qt::CaseInsensitive) == 0)
        return 1;
      if (detail.contains(QLatin1String("Invalid username or password"), Qt::CaseInsensitive) ||
          detail.contains(QLatin1String("'username' must be specified"), Qt::CaseInsensitive) ||
          detail.contains(QLatin1String("'password' must be specified"), Qt::CaseInsensitive))
        return 4;
    }
    return 0;
  default:
    return 3;
  }
}

} // namespace Gavlin
