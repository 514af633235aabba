// The class breaks renderer: its settings, the epsilon that follows the
// spacing of the breaks, the choice of a symbol for a value, and its JSON
// form (doubles with 17 significant digits, so that values survive a
// round trip exactly).
#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"

#include "map_renderer/graphics_pipeline/symbol_json.h"
#include "map_renderer/row_fields.h"
#include "map_renderer/symbol.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Common::JSON_iterator;
using Normalization_type = Class_breaks_renderer::Normalization_type;

// std::lower_bound without branches on the comparisons: the values read
// in a layer's drawing are in no order, so every branch of the usual
// search would be a guess.
std::size_t first_not_below(const std::vector<double>& sorted, double key)
{
  // The search below reads an element before it compares, so an empty vector must be answered
  // here.
  if (sorted.empty())
    return 0;
  const double* base = sorted.data();
  std::size_t length = sorted.size();
  while (length > 1) {
    const std::size_t half = length / 2;
    // The comparison gives 0 or 1 and is multiplied by the step, so base moves on only when the
    // last element of the lower half is below the key. For 10, 20, 30, 40, 50 and key 35 base
    // moves by 2, then by 1, then stays on 40.
    base += std::size_t(base[half - 1] < key) * half;
    length -= half;
  }
  // One candidate is left, and 1 is added when it too is below the key, so the result can equal
  // the size when every element is below. A NaN key compares false throughout and gives 0.
  return std::size_t(base - sorted.data()) + (*base < key ? 1 : 0);
}

constexpr int digits = 17;

// The type none has no name and ends in the exception, so to_JSON tests for it before calling.
const char* normalization_name(Normalization_type type)
{
  switch (type) {
  case Normalization_type::by_field:
    return "wexoNormalizeByField";
  case Normalization_type::by_log:
    return "wexoNormalizeByLog";
  case Normalization_type::by_percent_of_total:
    return "wexoNormalizeByPercentOfTotal";
  default:
    throw Common::Invalid_argument_exception("Invalid JSON. normalization type unknown",
                                             Common::component_map_renderer);
  }
}

Normalization_type normalization_from_name(const std::string& name)
{
  // Names are compared with the ones normalization_name writes, so reading and writing cannot
  // drift apart. A new type has to be added to this list as well as to the switch. An unknown name
  // throws, which abandons the whole reading.
  for (const auto type : {Normalization_type::by_field, Normalization_type::by_log,
                          Normalization_type::by_percent_of_total})
    if (name == normalization_name(type))
      return type;
  throw Common::Invalid_argument_exception("Invalid JSON. normalization type unknown",
                                           Common::component_map_renderer);
}

std::shared_ptr<Symbol> cloned(const std::shared_ptr<Symbol>& symbol)
{
  return symbol ? symbol->clone() : nullptr;
}

// A symbol's JSON inserted as the member's value, when it has one.
void write_symbol(Common::JSON_string_writer& writer, const char* name,
                  const std::shared_ptr<Symbol>& symbol)
{
  if (!symbol)
    return;
  const std::string text = symbol->to_JSON();
  if (text.empty())
    return;
  writer.add_field_name(name);
  writer.add_JSON(text);
}

void write_double(Common::JSON_string_writer& writer, const char* name, double value)
{
  writer.add_field_name(name);
  writer.add_double(value, digits);
}

Class_break_info read_break(Common::JSON_parser& parser)
{
  Class_break_info info;
  // An element that is no object is passed over and yields an info with its default members, so
  // the caller stays in step with the array.
  if (parser.current_token() != JSON_iterator::start_object) {
    parser.skip_children();
    return info;
  }
  while (parser.next_token() == JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    // A null member leaves the default of that field in place.
    if (parser.next_token() == JSON_iterator::value_null)
      continue;
    if (name == "classMinValue")
      info.min_value = parser.current_double_value();
    else if (name == "classMaxValue")
      info.max_value = parser.current_double_value();
    else if (name == "label")
      info.label = parser.current_string();
    else if (name == "description")
      info.description = parser.current_string();
    else if (name == "symbol")
      info.symbol = read_member_symbol(parser);
    else
      parser.skip_children();
  }
  return info;
}

// Turns the exception of a failed conversion into a return value. On failure the value keeps what
// the caller had put there, since the assignment is never reached.
bool number_of_attribute(const Variant& attribute, double& value)
{
  try {
    value = attribute.value_as_double();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace

std::shared_ptr<Class_breaks_renderer> Class_breaks_renderer::create()
{
  return std::make_shared<Class_breaks_renderer>(Private_key{});
}

Class_breaks_renderer::Class_breaks_renderer(Private_key) : Renderer(Renderer_type::class_breaks) {}

Class_breaks_renderer::Class_breaks_renderer(const Class_breaks_renderer& other) : Renderer(other)
{
  copy_(other);
}

Class_breaks_renderer& Class_breaks_renderer::operator=(const Class_breaks_renderer& other)
{
  if (this != &other)
    copy_(other);
  return *this;
}

// Copies only the members of this class; what the base class holds, such as the rotation settings,
// is the caller's concern.
void Class_breaks_renderer::copy_(const Class_breaks_renderer& other)
{
  field_ = other.field_;
  method_ = other.method_;
  normalization_type_ = other.normalization_type_;
  normalization_field_ = other.normalization_field_;
  normalization_total_ = other.normalization_total_;
  default_label_ = other.default_label_;
  min_value_ = other.min_value_;
  epsilon_ = other.epsilon_;
  // These two symbols are cloned, so a later change to one renderer's default or background symbol
  // does not show in the other. A null symbol stays null.
  default_symbol_ = cloned(other.default_symbol_);
  background_fill_symbol_ = cloned(other.background_fill_symbol_);
  // The breaks share their symbols with the other renderer's.
  breaks_ = other.breaks_;
  // ordered_ points at the elements of this object's own breaks_. Copying the pointers instead
  // would leave them aimed at the other renderer's breaks.
  reindex_();
}

// maxima_ and ordered_ run parallel to breaks_: entry i of each belongs to the same break. The
// maxima lie side by side for the search and the pointers lead back to the full break. Call this
// after every change to breaks_, before choose runs again.
void Class_breaks_renderer::reindex_()
{
  maxima_.clear();
  ordered_.clear();
  maxima_.reserve(breaks_.size());
  ordered_.reserve(breaks_.size());
  for (const auto& info : breaks_) {
    maxima_.push_back(info.max_value);
    ordered_.push_back(&info);
  }
}

std::shared_ptr<Renderer> Class_breaks_renderer::clone() const
{
  return std::make_shared<Class_breaks_renderer>(*this);
}

void Class_breaks_renderer::set_attribute_field(const std::string& name)
{
  // An empty name is ignored, so the field cannot be cleared through this setter.
  if (name.empty() || name == field_)
    return;
  field_ = name;
  set_changed(true);
}

void Class_breaks_renderer::set_normalization_type(Normalization_type type)
{
  if (type == normalization_type_)
    return;
  normalization_type_ = type;
  set_changed(true);
}

void Class_breaks_renderer::set_normalization_field(const std::string& field)
{
  if (field == normalization_field_)
    return;
  normalization_field_ = field;
  set_changed(true);
}

void Class_breaks_renderer::set_normalization_total(double total)
{
  // NaN never equals itself, so setting NaN marks the renderer as changed even when the total was
  // NaN already.
  if (total == normalization_total_)
    return;
  normalization_total_ = total;
  set_changed(true);
}

void Class_breaks_renderer::set_min_value(const double& value)
{
  if (value == min_value_)
    return;
  min_value_ = value;
  // The spacing of the first break is measured from the minimum.
  compute_epsilon_();
  set_changed(true);
}

void Class_breaks_renderer::set_default_symbol(const std::shared_ptr<Symbol>& symbol)
{
  default_symbol_ = symbol;
  set_changed(true);
}

void Class_breaks_renderer::set_background_fill_symbol(const std::shared_ptr<Symbol>& symbol)
{
  background_fill_symbol_ = symbol;
  set_changed(true);
}

void Class_breaks_renderer::query_class_break_infos(std::list<Class_break_info>& infos) const
{
  infos.assign(breaks_.begin(), breaks_.end());
}

void Class_breaks_renderer::set_class_break_infos(const std::list<Class_break_info>& infos)
{
  // From here until reindex_ below, the pointers in ordered_ refer to breaks that are gone, so no
  // symbol may be chosen in between.
  breaks_.clear();
  // A NaN maximum has no place in the order of the breaks.
  for (const auto& info : infos)
    if (!std::isnan(info.max_value))
      breaks_.insert(info);
  compute_epsilon_();
  reindex_();
}

// Sets the tolerance for comparing a value with the bounds to a ten-millionth of the narrowest
// class. With minimum 0 and maxima 10, 15 and 40 the gaps are 10, 5 and 25, so epsilon is 5e-7.
// Being tied to the spacing, it stays far smaller than any class when the breaks lie very close
// together. It depends on the minimum and on the breaks, so a change to either calls for a new
// computation.
void Class_breaks_renderer::compute_epsilon_()
{
  if (breaks_.empty()) {
    epsilon_ = 1e-7;
    return;
  }
  double previous = min_value_;
  double gap = std::numeric_limits<double>::max();
  for (const auto& info : breaks_) {
    // A break that ends at the minimum has no width. Its gap of 0 would win and force the plain
    // epsilon, although the other breaks have a spacing to measure.
    if (info.max_value == min_value_)
      continue;
    const double d = info.max_value - previous;
    previous = info.max_value;
    // With a NaN minimum the first difference is NaN and fails this test, so only the gaps between
    // the breaks count.
    if (d < gap)
      gap = d;
  }
  // Without a spacing to measure the epsilon is the plain one.
  epsilon_ = gap > 0 && gap < std::numeric_limits<double>::max() ? gap * 1e-7 : 1e-7;
}

// Normalises the value, then looks for its break, each one excluding its lower bound and including
// its maximum. The result refers to a pointer held by this renderer and is valid only until the
// breaks or the default symbol change. It may be a null pointer when the break or the default has
// no symbol.
const std::shared_ptr<Symbol>& Class_breaks_renderer::choose(double v, double n) const
{
  switch (normalization_type_) {
  case Normalization_type::by_field:
    // A divisor of 0 leaves the value as it is. The callers also pass 0 when the normalisation
    // value cannot be read as a number.
    if (n != 0)
      v = v / n;
    break;
  case Normalization_type::by_log:
    // The logarithm exists only for positive values; 1000 becomes 3, while 0 and negative values
    // are classed unchanged.
    if (v > 0)
      v = std::log10(v);
    break;
  case Normalization_type::by_percent_of_total:
    // With a total of 200 a value of 50 becomes 25. A total that is 0 or NaN leaves the value
    // alone.
    if (normalization_total_ != 0 && !std::isnan(normalization_total_))
      v = v / normalization_total_ * 100;
    break;
  case Normalization_type::none:
    break;
  }
  if (v < min_value_)
    return default_symbol_;
  // The walk below excludes lower bounds, so a value on the minimum would fall into no class; it
  // is given to the first break here.
  if (epsilon_ > std::fabs(v - min_value_) && !breaks_.empty())
    return breaks_.begin()->symbol;
  // A break whose maximum lies at least epsilon below the value cannot
  // hold it: the walk starts at the first one that can.
  std::size_t at = first_not_below(maxima_, v - epsilon_);
  // The break before the starting point supplies the lower bound, just as it would have if the
  // walk had begun at the first break.
  double previous = at == 0 ? min_value_ : maxima_[at - 1];
  for (; at < maxima_.size(); ++at) {
    const Class_break_info& info = *ordered_[at];
    // A break's own minimum takes precedence over the previous maximum, so classes may leave gaps.
    // If the break up to 20 starts at 12 and its predecessor ends at 10, the value 11 is not in it
    // and the walk goes on.
    const double lower = std::isnan(info.min_value) ? previous : info.min_value;
    // The second test admits values that rounding has pushed just past the maximum. With maxima
    // 10, 20 and 30, minimum 0 and epsilon 1e-6, the value 20.0000005 starts at the break up to 20
    // and is accepted there.
    if ((v > lower && v <= info.max_value) || epsilon_ > std::fabs(v - info.max_value))
      return info.symbol;
    previous = info.max_value;
  }
  // Reached by values above the last maximum, by those in a gap between classes and by NaN, for
  // which each comparison above is false.
  return default_symbol_;
}

std::shared_ptr<Symbol>
Class_breaks_renderer::get_symbol(const std::shared_ptr<Graphic_base>& graphic) const
{
  // Only a missing graphic gives null outright; a graphic without a usable value gets the default
  // symbol.
  if (!graphic)
    return nullptr;
  const auto& attributes = graphic->get_attributes_const_ref();
  const auto value = attributes.find(field_);
  if (value == attributes.end() || value->second.is_empty() || value->second.is_unknown())
    return default_symbol_;
  // Text that is no number makes Variant throw; such a value belongs to no
  // class (and normalises by nothing), so drawing goes on with the default.
  double v = 0;
  if (!number_of_attribute(value->second, v))
    return default_symbol_;
  // The divisor stays 0 when the graphic lacks the normalisation field or its text is no number,
  // and choose then takes the value undivided.
  double n = 0;
  if (!normalization_field_.empty()) {
    const auto by = attributes.find(normalization_field_);
    if (by != attributes.end() && !number_of_attribute(by->second, n))
      n = 0;
  }
  return choose(v, n);
}

const std::shared_ptr<Symbol>&
Class_breaks_renderer::get_symbol(const Geodatabase::Cursor& cursor,
                                  const std::unordered_set<std::string>& fields) const
{
  // Unlike a graphic, a row without the normalisation field has no value
  // to normalise by and gets the default symbol.
  // Values are read as a graphic's attribute of the same value would be,
  // so a date classes by its Unix milliseconds however the table stores
  // it; a row value with no number (null, blob, geometry) gives the
  // default symbol.
  if (!fields.count(lower_case_field_name(field_)))
    return default_symbol_;
  double value = 0;
  if (!number_of_row_value(cursor[field_], value))
    return default_symbol_;
  double n = 0;
  if (!normalization_field_.empty()) {
    // This applies whenever a normalisation field is named, whatever the normalisation type. The
    // set is searched by lower case names, while the cursor is asked with the name as it was set.
    if (!fields.count(lower_case_field_name(normalization_field_)))
      return default_symbol_;
    // The column exists but this row has no number in it, so the value is classed undivided, as
    // for a graphic.
    if (!number_of_row_value(cursor[normalization_field_], n))
      n = 0;
  }
  return choose(value, n);
}

Geometry::Envelope_2D Class_breaks_renderer::get_symbol_envelope() const
{
  Geometry::Envelope_2D envelope;
  // Starting from an empty envelope makes the result the union of the symbols alone. Without any
  // symbols it stays empty.
  envelope.set_empty();
  std::list<std::shared_ptr<Symbol>> symbols;
  get_symbols_(symbols);
  for (const auto& symbol : symbols)
    envelope.merge(symbol->get_inflate_envelope());
  return envelope;
}

bool Class_breaks_renderer::uses_attribute(const std::string& name) const
{
  return field_begins_with_(field_, name) || field_begins_with_(normalization_field_, name) ||
         Renderer::uses_attribute(name);
}

void Class_breaks_renderer::query_required_fields(std::vector<std::string>& fields) const
{
  // Names are appended to what the list already holds. A field that serves both as value and as
  // divisor is listed twice.
  fields.push_back(field_);
  if (!normalization_field_.empty())
    fields.push_back(normalization_field_);
  Renderer::query_required_fields(fields);
}

// Null symbols are left out, which lets callers use each entry without a test. The background fill
// symbol is not part of the list, so it does not widen the envelope.
void Class_breaks_renderer::get_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) const
{
  for (const auto& info : breaks_)
    if (info.symbol)
      symbols.push_back(info.symbol);
  if (default_symbol_)
    symbols.push_back(default_symbol_);
}

void Class_breaks_renderer::query_symbols_(std::list<std::shared_ptr<Symbol>>& symbols)
{
  get_symbols_(symbols);
}

void Class_breaks_renderer::from_JSON(const std::string& text)
{
  Common::JSON_parser parser(text);
  from_JSON(parser);
}

// The reading starts from a copy of this renderer, so settings the JSON does not mention keep
// their present values. The breaks are the exception: they are cleared first, and without
// classBreakInfos there are none afterwards.
void Class_breaks_renderer::from_JSON(Common::JSON_parser& parser)
{
  enter_object_(parser);
  // Read aside and taken over only when the whole object was read.
  Class_breaks_renderer read(*this);
  read.read_members_(parser);
  // The minimum may come after the breaks.
  read.compute_epsilon_();
  copy_(read);
  // copy_ leaves out the members of the base class, so the rotation settings that were read have
  // to be carried over separately.
  set_rotation_type(read.rotation_type());
  set_rotation_expression(read.rotation_expression());
}

void Class_breaks_renderer::read_members_(Common::JSON_parser& parser)
{
  breaks_.clear();
  // The index must not keep pointers to the breaks just removed, as the JSON may bring no new
  // ones.
  reindex_();
  while (parser.next_token() == JSON_iterator::field_name) {
    // The name is kept as a string of its own because the next call moves the parser on to the
    // value.
    const std::string name = parser.current_string();
    if (parser.next_token() == JSON_iterator::value_null)
      continue;
    // Members not named in this chain end in skip_children, so the fields of a nested object are
    // not mistaken for the renderer's own.
    if (name == "field")
      field_ = parser.current_string();
    else if (name == "classificationMethod")
      method_ = parser.current_string();
    else if (name == "normalizationField")
      normalization_field_ = parser.current_string();
    else if (name == "defaultLabel")
      default_label_ = parser.current_string();
    else if (name == "minValue")
      min_value_ = parser.current_double_value();
    else if (name == "normalizationTotal")
      normalization_total_ = parser.current_double_value();
    else if (name == "normalizationType")
      normalization_type_ = normalization_from_name(parser.current_string());
    else if (name == "defaultSymbol")
      default_symbol_ = read_member_symbol(parser);
    else if (name == "backgroundFillSymbol")
      background_fill_symbol_ = read_member_symbol(parser);
    else if (name == "rotationType")
      set_rotation_type(parser.current_string());
    else if (name == "rotationExpression")
      set_rotation_expression(parser.current_string());
    else if (name == "classBreakInfos" && parser.current_token() == JSON_iterator::start_array) {
      std::list<Class_break_info> infos;
      // The second condition ends the loop when the text stops inside the array. read_break
      // consumes one whole element, which leaves the parser ready for the next.
      while (parser.next_token() != JSON_iterator::end_array &&
             parser.current_token() != JSON_iterator::no_token)
        infos.push_back(read_break(parser));
      set_class_break_infos(infos);
    } else
      parser.skip_children();
  }
}

// Empty texts, NaN numbers and missing symbols are left out instead of being written as null. Read
// into an existing renderer, such an absent member means that its present value stays.
std::string Class_breaks_renderer::to_JSON() const
{
  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "classBreaks");
  if (!field_.empty())
    writer.add_pair("field", field_);
  if (!method_.empty())
    writer.add_pair("classificationMethod", method_);
  if (normalization_type_ != Normalization_type::none)
    writer.add_pair("normalizationType", normalization_name(normalization_type_));
  // The field and the total are written only with the type that uses them. A field name set while
  // the type is by_log, for example, does not survive a round trip.
  if (normalization_type_ == Normalization_type::by_field && !normalization_field_.empty())
    writer.add_pair("normalizationField", normalization_field_);
  if (normalization_type_ == Normalization_type::by_percent_of_total &&
      !std::isnan(normalization_total_))
    write_double(writer, "normalizationTotal", normalization_total_);
  if (!default_label_.empty())
    writer.add_pair("defaultLabel", default_label_);
  write_symbol(writer, "defaultSymbol", default_symbol_);
  write_symbol(writer, "backgroundFillSymbol", background_fill_symbol_);
  // JSON has no way to write NaN, so a minimum that is not set is expressed by the absence of the
  // member.
  if (!std::isnan(min_value_))
    write_double(writer, "minValue", min_value_);
  write_rotation_(writer);
  if (!breaks_.empty()) {
    writer.add_field_name("classBreakInfos");
    writer.start_array();
    for (const auto& info : breaks_) {
      writer.start_object();
      // A break without a minimum of its own is written without one and so goes on starting at the
      // previous maximum after it is read back.
      if (!std::isnan(info.min_value))
        write_double(writer, "classMinValue", info.min_value);
      if (!std::isnan(info.max_value))
        write_double(writer, "classMaxValue", info.max_value);
      if (!info.label.empty())
        writer.add_pair("label", info.label);
      if (!info.description.empty())
        writer.add_pair("description", info.description);
      write_symbol(writer, "symbol", info.symbol);
      writer.end_object();
    }
    writer.end_array();
  }
  writer.end_object();
  return writer.get_JSON_string();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
