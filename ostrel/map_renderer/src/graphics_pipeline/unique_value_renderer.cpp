// The unique value renderer: keys from joined values, the numeric match of
// floating-point values, and its JSON form.
#include "map_renderer/graphics_pipeline/unique_value_renderer.h"

#include "map_renderer/graphics_pipeline/symbol_json.h"
#include "map_renderer/graphics_pipeline_constants.h"
#include "map_renderer/row_fields.h"
#include "map_renderer/symbol.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"
#include "geodatabase/row_value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Common::JSON_iterator;

// Decides between the two ways of matching: these types are compared as numbers within a
// tolerance, the others by their text.
bool is_floating_point(const Variant& value)
{
  return value.type() == Variant::kind_double || value.type() == Variant::kind_float;
}

// Counts the characters after the first point: "12.50" gives 2, "7" gives 0. It does not know
// exponents, and "1.5e3" would give 3, which is why value_matches looks for an 'e' first.
std::size_t decimals(const std::string& text)
{
  const auto point = text.find('.');
  return point == std::string::npos ? 0 : text.size() - point - 1;
}

// The tolerance is one unit in the last decimal of the more precise text. With "0.1" on both sides
// it is 0.1, so a float of 0.1 matches although as a double it is about 0.1000000015. The
// comparison is strict: a difference of the full tolerance does not match.
bool value_matches(const std::string& text, const Variant& value)
{
  const std::string written = value.value_as_string();
  if (!is_floating_point(value))
    return text == written;
  // This tiny tolerance stays in force when one of the texts holds an 'e' or '_', where counting
  // decimals would mean nothing. The match is then close to exact equality.
  double epsilon = 2.220446049250313e-16;
  if (text.find_first_of("e_") == std::string::npos &&
      written.find_first_of("e_") == std::string::npos)
    epsilon =
        1.0 / std::pow(10.0, static_cast<double>(std::max(decimals(text), decimals(written))));
  return std::fabs(std::strtod(text.c_str(), nullptr) - value.value_as_double()) < epsilon;
}

std::shared_ptr<Symbol> clone_of(const std::shared_ptr<Symbol>& symbol)
{
  return symbol ? symbol->clone() : nullptr;
}

std::string number_text(double value)
{
  std::ostringstream stream;
  stream << value;
  return stream.str();
}

// "field" and a number from 1: the attribute field members.
bool is_field_member(const std::string& name)
{
  // The length test comes first so that name[5] exists. "field1" and "field12" pass; "field",
  // "field0" and "field1a" do not.
  if (name.size() < 6 || name.compare(0, 5, "field") != 0 || name[5] == '0')
    return false;
  return name.find_first_not_of("0123456789", 5) == std::string::npos;
}

// A text value is handed back whole in `text`, to be split once the
// object's delimiter is known.
Unique_value_info read_info(Common::JSON_parser& parser, std::optional<std::string>& text)
{
  Unique_value_info info;
  // An entry that is not an object is stepped over whole and yields an info without values, label
  // or symbol.
  if (parser.current_token() != JSON_iterator::start_object) {
    parser.skip_children();
    return info;
  }
  while (parser.next_token() == JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    const auto token = parser.next_token();
    // A null member counts as absent and leaves the info's default.
    if (token == JSON_iterator::value_null)
      continue;
    if (name == "value" && token == JSON_iterator::value_string) {
      info.values.clear();
      text = parser.current_string();
    } else if (name == "value" && token == JSON_iterator::value_double) {
      // Withdraws a text read from an earlier "value" member, which would otherwise be split into
      // the values after the whole object is read.
      text.reset();
      info.values.push_back(number_text(parser.current_double_value()));
    } else if (name == "value" &&
               (token == JSON_iterator::value_int32 || token == JSON_iterator::value_int64)) {
      text.reset();
      info.values.push_back(std::to_string(parser.current_int64_value()));
    } else if (name == "value" &&
               (token == JSON_iterator::value_true || token == JSON_iterator::value_false)) {
      text.reset();
      info.values.push_back(token == JSON_iterator::value_true ? "true" : "false");
    } else if (name == "label") {
      info.label = parser.current_string();
    } else if (name == "description") {
      info.description = parser.current_string();
    } else if (name == "symbol") {
      info.symbol = read_member_symbol(parser);
    } else {
      parser.skip_children();
    }
  }
  return info;
}

// A key joined on the stack while it is short, as the keys of a few
// values mostly are; a longer one moves to the heap.
class Key_buffer {
public:
  // Parts keep their order across the move to the heap. With 200 bytes held, a part of 24 just
  // fits the 224; one of 25 first copies the 200 into large_ and is then appended there. Once
  // spilled, the buffer stays on the heap, even for short parts.
  void append(std::string_view part)
  {
    if (!spilled_ && size_ + part.size() <= sizeof(small_)) {
      std::memcpy(small_ + size_, part.data(), part.size());
      size_ += part.size();
      return;
    }
    if (!spilled_) {
      large_.assign(small_, size_);
      spilled_ = true;
    }
    large_.append(part);
  }
  // The view points into this object, so it is good until the next append or the end of the
  // buffer's life.
  std::string_view text() const
  {
    return spilled_ ? std::string_view(large_) : std::string_view(small_, size_);
  }

private:
  // Not initialised: the first size_ bytes are the ones that may be read.
  char small_[224];
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::string large_;
};

} // namespace

// Appends to parts without clearing it. Empty parts are kept so that positions still match the
// fields: "a,,c" split at "," gives "a", "" and "c".
void split_string(const std::string& text, const std::string& delimiter,
                  std::vector<std::string>& parts)
{
  // Needed for more than the result: an empty delimiter is found at every position without moving
  // start forward, so the loop below would not end.
  if (delimiter.empty()) {
    parts.push_back(text);
    return;
  }
  std::size_t start = 0;
  for (auto found = text.find(delimiter); found != std::string::npos;
       found = text.find(delimiter, start)) {
    parts.push_back(text.substr(start, found - start));
    start = found + delimiter.size();
  }
  // Runs even when nothing is left, so "a," gives "a" and "", and an empty text gives one empty
  // part.
  parts.push_back(text.substr(start));
}

// Compares by position, so the values must stand in the order of the renderer's fields. With more
// values than were given the result is false, which also keeps the loop from reading past the end
// of given. Surplus given values are not looked at.
bool Unique_value_info::is_match(const std::vector<Variant>& given) const
{
  if (values.size() > given.size())
    return values.empty();
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!value_matches(values[i], given[i]))
      return false;
  return true;
}

// make_shared needs a public constructor; the Private_key argument keeps other code from calling
// it directly.
std::shared_ptr<Unique_value_renderer> Unique_value_renderer::create()
{
  return std::make_shared<Unique_value_renderer>(Private_key{});
}

Unique_value_renderer::Unique_value_renderer(Private_key) : Renderer(Renderer_type::unique_value)
{
  restamp_();
}

// The symbols are cloned, so changing one renderer's symbol does not alter the other's. The index
// holds pointers into the map's nodes and cannot be copied: reindex_ builds it over this object's
// own infos and draws a new stamp as well.
Unique_value_renderer::Unique_value_renderer(const Unique_value_renderer& other)
    : Renderer(other), default_symbol_(clone_of(other.default_symbol_)),
      default_label_(other.default_label_), delimiter_(other.delimiter_), fields_(other.fields_),
      infos_(other.infos_)
{
  for (auto& entry : infos_)
    entry.second.symbol = clone_of(entry.second.symbol);
  reindex_();
}

Unique_value_renderer& Unique_value_renderer::operator=(const Unique_value_renderer& other)
{
  if (this == &other)
    return *this;
  default_label_ = other.default_label_;
  delimiter_ = other.delimiter_;
  fields_ = other.fields_;
  infos_ = other.infos_;
  for (auto& entry : infos_)
    entry.second.symbol = clone_of(entry.second.symbol);
  // Assigning infos_ may have replaced or freed the nodes that the old index points to, so it has
  // to be rebuilt before the next lookup.
  reindex_();
  // A source without a default symbol leaves the present one in place.
  if (other.default_symbol_)
    default_symbol_ = other.default_symbol_->clone();
  restamp_();
  return *this;
}

void Unique_value_renderer::from_JSON(const std::string& text)
{
  Common::JSON_parser parser(text);
  from_JSON(parser);
}

// Fields and infos are replaced by what the object holds, while the delimiter, default symbol,
// default label and rotation keep their present values if not mentioned. Infos wait in a list
// until the closing brace, since their keys depend on the final delimiter.
void Unique_value_renderer::from_JSON(Common::JSON_parser& parser)
{
  enter_object_(parser);

  // Read into a copy taken over when the whole object was read.
  Unique_value_renderer read(*this);
  // The copy made a clone of the default symbol. Putting the original pointer back means that an
  // object without "defaultSymbol" leaves this renderer with the same symbol object as before.
  read.default_symbol_ = default_symbol_;
  read.fields_.clear();
  read.infos_.clear();
  read.index_.clear();
  bool has_infos = false;
  // Infos are read where they stand; their text values are split once
  // the whole object is read, so that the delimiter applies wherever it
  // stands.
  std::vector<std::pair<Unique_value_info, std::optional<std::string>>> pending;
  while (parser.next_token() == JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    const auto token = parser.next_token();
    if (token == JSON_iterator::value_null)
      continue;
    // The number in the name is not used: the fields are stored in the order in which their
    // members appear.
    if (is_field_member(name)) {
      const std::string field = parser.current_string();
      if (!field.empty())
        read.fields_.push_back(field);
    } else if (name == "fieldDelimiter") {
      const std::string delimiter = parser.current_string();
      if (!delimiter.empty())
        read.delimiter_ = delimiter;
    } else if (name == "defaultSymbol") {
      read.default_symbol_ = read_member_symbol(parser);
    } else if (name == "defaultLabel") {
      read.default_label_ = parser.current_string();
    } else if (name == "rotationType") {
      read.set_rotation_type(parser.current_string());
    } else if (name == "rotationExpression") {
      // Only the first array is read; a second one falls through to the last branch and is
      // skipped.
      read.set_rotation_expression(parser.current_string());
    } else if (name == "uniqueValueInfos" && token == JSON_iterator::start_array && !has_infos) {
      has_infos = true;
      while (parser.next_token() != JSON_iterator::end_array) {
        // At the end of a cut-off text no end_array comes, and without this test the loop would go
        // on forever.
        if (parser.current_token() == JSON_iterator::no_token)
          throw Common::Invalid_argument_exception(
              "Invalid JSON. The renderer object is not closed", Common::component_map_renderer);
        std::optional<std::string> text;
        Unique_value_info info = read_info(parser, text);
        pending.emplace_back(std::move(info), std::move(text));
      }
    } else {
      parser.skip_children();
    }
  }
  // The loop stops at the first token that is not a member name. Unless that is the closing brace
  // the object is incomplete, and the exception leaves before the settings are taken over.
  if (parser.current_token() != JSON_iterator::end_object)
    throw Common::Invalid_argument_exception("Invalid JSON. The renderer object is not closed",
                                             Common::component_map_renderer);
  // With the delimiter ";" the text "a;b" becomes the values "a" and "b", which add_info_ joins
  // again into the key "a;b". Splitting and joining must use the same delimiter, here the one in
  // read.
  for (auto& entry : pending) {
    if (entry.second)
      split_string(*entry.second, read.delimiter_, entry.first.values);
    read.add_info_(std::move(entry.first));
  }
  set_rotation_type(read.rotation_type());
  set_rotation_expression(read.rotation_expression());
  default_symbol_ = std::move(read.default_symbol_);
  default_label_ = std::move(read.default_label_);
  delimiter_ = std::move(read.delimiter_);
  fields_ = std::move(read.fields_);
  // The moved tree keeps its nodes, and the index points into them.
  infos_ = std::move(read.infos_);
  index_ = std::move(read.index_);
  // Places remembered by graphics refer to the replaced index and would now point at other infos
  // or past its end. The new stamp makes them void.
  restamp_();
  set_changed(true);
}

// Each info's value is written as its joined key, so fieldDelimiter must go out with it for the
// reader to split the key again. The infos follow the map's order, not the order in which they
// were added.
std::string Unique_value_renderer::to_JSON() const
{
  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "uniqueValue");
  for (std::size_t i = 0; i < fields_.size(); ++i)
    writer.add_pair("field" + std::to_string(i + 1), fields_[i]);
  if (!delimiter_.empty())
    writer.add_pair("fieldDelimiter", delimiter_);
  const auto add_symbol = [&writer](const char* name, const std::shared_ptr<Symbol>& symbol) {
    // A missing symbol, or one that gives an empty text, leaves out the member altogether, because
    // add_field_name without a value would break the JSON.
    const std::string text = symbol ? symbol->to_JSON() : std::string();
    if (!text.empty()) {
      writer.add_field_name(name);
      writer.add_JSON(text);
    }
  };
  add_symbol("defaultSymbol", default_symbol_);
  if (!default_label_.empty())
    writer.add_pair("defaultLabel", default_label_);
  write_rotation_(writer);
  if (!infos_.empty()) {
    writer.add_field_name("uniqueValueInfos");
    writer.start_array();
    for (const auto& entry : infos_) {
      writer.start_object();
      writer.add_pair("value", entry.first);
      writer.add_pair("label", entry.second.label);
      writer.add_pair("description", entry.second.description);
      add_symbol("symbol", entry.second.symbol);
      writer.end_object();
    }
    writer.end_array();
  }
  writer.end_object();
  return writer.get_JSON_string();
}

std::shared_ptr<Renderer> Unique_value_renderer::clone() const
{
  return std::make_shared<Unique_value_renderer>(*this);
}

// The numeric way tries the infos in the map's order and takes the first match, so where
// tolerances overlap the order of the keys decides. An info that matches but has no symbol yields
// null, not the default symbol.
const std::shared_ptr<Symbol>& Unique_value_renderer::choose_(const std::vector<Variant>& values,
                                                              bool has_floating_point) const
{
  if (!has_floating_point) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto& value : values)
      texts.push_back(value.value_as_string());
    const Unique_value_info* found = index_.find(join_(texts));
    return found ? found->symbol : default_symbol_;
  }
  for (const auto& entry : infos_)
    if (entry.second.is_match(values))
      return entry.second.symbol;
  return default_symbol_;
}

// Tries the graphic's memo first, then the joined key, and goes to the numeric match only if a
// value is floating-point. A null graphic gives a null symbol, not the default.
std::shared_ptr<Symbol>
Unique_value_renderer::get_symbol(const std::shared_ptr<Graphic_base>& graphic) const
{
  if (!graphic)
    return nullptr;
  // A graphic chosen for before, its attributes and this renderer unchanged
  // since, keeps the place of its info (or the default) in its memo.
  const Renderer_choice_memo& memo = graphic->renderer_choice();
  const std::uint64_t last = memo.get();
  // The memo is one number with the stamp in the high bits and the place in the low ones; a place
  // with all bits set means the default symbol. If memo_place_bits were 20, stamp 3 and place 5
  // would be stored as 3 * 1048576 + 5 = 3145733.
  if (last >> memo_place_bits == stamp_) {
    const auto place = static_cast<std::uint32_t>(last & memo_place_mask);
    return place == memo_place_mask ? default_symbol_ : index_.at(place)->symbol;
  }
  // The values are read in place and their key joined on the stack; only
  // floating-point values need copies, for the numeric match. All values
  // are found before any is read, so that the reads of values not in cache
  // overlap.
  static const Variant null_value{std::string(unique_value_null_text)};
  // Up to eight fields are gathered without a heap allocation; from nine on the vector is used.
  constexpr std::size_t gathered = 8;
  const Variant* few[gathered];
  std::vector<const Variant*> many;
  const Variant** values = few;
  if (fields_.size() > gathered) {
    many.resize(fields_.size());
    values = many.data();
  }
  for (std::size_t i = 0; i < fields_.size(); ++i)
    values[i] = &graphic->get_attribute(fields_[i]);
  Key_buffer key;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const Variant* value = values[i];
    if (value->is_empty() || value->type() == Variant::kind_unknown)
      value = values[i] = &null_value;
    // One floating-point value is enough to give up the key and match all values one by one. Later
    // values have not been checked for null yet, so the copying loop does it for them. This result
    // is not put in the memo, so the search runs again for the next request.
    if (is_floating_point(*value)) {
      std::vector<Variant> copies;
      copies.reserve(fields_.size());
      for (std::size_t j = 0; j < fields_.size(); ++j) {
        const Variant& each = *values[j];
        copies.push_back(each.is_empty() || each.type() == Variant::kind_unknown ? null_value
                                                                                 : each);
      }
      return choose_(copies, true);
    }
    if (i > 0)
      key.append(delimiter_);
    // A string is appended straight from the attribute; other types first need a temporary text.
    if (value->type() == Variant::kind_string)
      key.append(value->value_as_const_string_ref());
    else
      key.append(value->value_as_string());
  }
  const std::uint32_t place = index_.find_place(key.text());
  // A place that reaches the mask would be read back as the default symbol or run into the stamp's
  // bits. It is not remembered, and the key is looked up each time.
  if (place == Joined_key_table::none || place < memo_place_mask)
    memo.set(stamp_ << memo_place_bits |
             (place == Joined_key_table::none ? memo_place_mask : place));
  return place == Joined_key_table::none ? default_symbol_ : index_.at(place)->symbol;
}

// The row version of the choice, without a memo. The reference returned is to a symbol pointer
// held by this renderer, so it must not be used after the infos or the default are changed.
const std::shared_ptr<Symbol>&
Unique_value_renderer::get_symbol(const Geodatabase::Cursor& cursor,
                                  const std::unordered_set<std::string>& fields) const
{
  static const Variant null_value{std::string(unique_value_null_text)};
  // As for graphics, the key is joined into a buffer of the thread's own;
  // the values are kept only for the numeric match of floating-point ones.
  thread_local std::vector<Variant> values;
  thread_local std::string key;
  // The buffers live as long as the thread and keep their memory between rows; clearing them here
  // keeps the previous row's values out of this key.
  values.clear();
  key.clear();
  bool has_floating_point = false;
  for (const std::string& field : fields_) {
    // Without one of its fields no complete key can be formed, so the default symbol is returned.
    // The set is expected to hold names in the form lower_case_field_name gives.
    if (!fields.count(lower_case_field_name(field)))
      return default_symbol_;
    // values gets an entry for each field handled, so not being empty means this is not the first
    // field and a delimiter is due.
    if (!values.empty())
      key += delimiter_;
    const Geodatabase::Bound_row_value& column = cursor[field];
    if (column.is_null()) {
      values.push_back(null_value);
      key += unique_value_null_text;
      continue;
    }
    // A value the column cannot give (a date text that is no date) counts
    // as null: choosing a symbol never stops the drawing.
    Variant value;
    try {
      value = variant_of_row_value(column.snapshot_());
    } catch (const Common::Exception&) {
      value = null_value;
    }
    if (value.is_unknown() || value.is_empty())
      value = null_value;
    // From the first floating-point value on the key is no longer used, so later texts are not
    // added; the values are still collected, as choose_ needs the full list.
    if (is_floating_point(value))
      has_floating_point = true;
    else if (!has_floating_point)
      key += value.value_as_string();
    values.push_back(std::move(value));
  }
  if (has_floating_point)
    return choose_(values, true);
  const Unique_value_info* found = index_.find(key);
  return found ? found->symbol : default_symbol_;
}

// Called when nodes of infos_ may have gone or moved to another map. Clearing first removes
// pointers to infos that no longer exist.
void Unique_value_renderer::reindex_()
{
  index_.clear();
  for (const auto& entry : infos_)
    index_.add(entry.first, &entry.second);
  restamp_();
}

// Voids the memos of all graphics at once without visiting them: a memo holding the old stamp no
// longer compares equal.
void Unique_value_renderer::restamp_()
{
  stamp_ = Graphic_base::next_choice_stamp();
}

// Covers the largest reach of the symbols the renderer could choose, whether or not a graphic uses
// them. With no symbols the result stays empty.
Geometry::Envelope_2D Unique_value_renderer::get_symbol_envelope() const
{
  Geometry::Envelope_2D envelope;
  envelope.set_empty();
  std::list<std::shared_ptr<Symbol>> symbols;
  get_symbols_(symbols);
  for (const auto& symbol : symbols)
    envelope.merge(symbol->get_inflate_envelope());
  return envelope;
}

bool Unique_value_renderer::uses_attribute(const std::string& name) const
{
  for (const auto& field : fields_)
    if (field_begins_with_(field, name))
      return true;
  return Renderer::uses_attribute(name);
}

// Adds to the list without clearing it, so names collected earlier stay.
void Unique_value_renderer::query_required_fields(std::vector<std::string>& fields) const
{
  fields.insert(fields.end(), fields_.begin(), fields_.end());
  Renderer::query_required_fields(fields);
}

// Null symbols are left out, which lets get_symbol_envelope use the entries without a test. The
// list shares the renderer's symbols instead of cloning them.
void Unique_value_renderer::get_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) const
{
  for (const auto& entry : infos_)
    if (entry.second.symbol)
      symbols.push_back(entry.second.symbol);
  if (default_symbol_)
    symbols.push_back(default_symbol_);
}

void Unique_value_renderer::query_symbols_(std::list<std::shared_ptr<Symbol>>& symbols)
{
  get_symbols_(symbols);
}

// The order matters: the first field supplies the first value of each info's key, and so on.
void Unique_value_renderer::set_attribute_fields(const std::vector<std::string>& fields)
{
  fields_ = fields;
  restamp_();
  set_changed(true);
}

// To be set before infos are added, because their keys are joined with the delimiter in force at
// that moment.
void Unique_value_renderer::set_field_delimiter(const std::string& delimiter)
{
  delimiter_ = delimiter;
  restamp_();
}

// Null is ignored, so the default cannot be removed this way. The symbol is shared with the
// caller, not cloned.
void Unique_value_renderer::set_default_symbol(const std::shared_ptr<Symbol>& symbol)
{
  if (symbol) {
    default_symbol_ = symbol;
    restamp_();
  }
}

// Gives the form in which infos are stored and looked up: "A" and "7" with the delimiter ","
// become "A,7". The lookups in get_symbol build the same form by hand and must stay in step with
// this.
std::string Unique_value_renderer::join_(const std::vector<std::string>& values) const
{
  std::string key;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      key += delimiter_;
    key += values[i];
  }
  return key;
}

// Copies the info, but the copy's symbol pointer still refers to the caller's symbol.
void Unique_value_renderer::add_unique_value_info(const Unique_value_info& info)
{
  add_info_(Unique_value_info(info));
}

void Unique_value_renderer::add_info_(Unique_value_info&& info)
{
  // Must come before the emplace, which moves the values out of info.
  std::string key = join_(info.values);
  const auto added = infos_.emplace(std::move(key), std::move(info));
  // emplace keeps an existing entry, so a second info with the same key is dropped and the first
  // stays. The index may point into the map because its nodes do not move when others are added.
  // The new stamp matters for graphics remembered as having the default symbol: they may match the
  // new info.
  if (added.second) {
    index_.add(added.first->first, &added.first->second);
    restamp_();
  }
  set_changed(true);
}

// The values must be given in the order used when the info was added, since they are joined into
// the same key. An unknown key changes nothing.
void Unique_value_renderer::remove_unique_value_infos(const std::vector<std::string>& values)
{
  const std::string key = join_(values);
  // The table keeps no holes: it is built again without the key.
  if (infos_.erase(key) > 0) {
    reindex_();
    set_changed(true);
  }
}

// Of several infos with equal keys the first is kept. Between clear and reindex_ the index still
// points at freed infos, so no lookup may come in between.
void Unique_value_renderer::set_unique_value_infos(const std::vector<Unique_value_info>& infos)
{
  infos_.clear();
  for (const auto& info : infos)
    infos_.emplace(join_(info.values), info);
  reindex_();
  set_changed(true);
}

void Unique_value_renderer::get_unique_value_infos(std::vector<Unique_value_info>& infos) const
{
  infos.clear();
  for (const auto& entry : infos_) {
    infos.push_back(entry.second);
    // The caller gets clones, so changing them does not alter how this renderer draws.
    infos.back().symbol = clone_of(entry.second.symbol);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
