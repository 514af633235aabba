// The symbol model's JSON reader. Every object reader walks its members
// until the closing brace; a member of the wrong kind, or a nested object
// that is required but gives nothing, makes it give up, and giving up
// always passes over the rest of the object first, so that the parser ends
// on the closing brace of the object the reader started on whatever
// happened inside. Value readers likewise end on the value's last token.
#include "cim_rasterizer/json_import.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/property_set_json.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "common/json_parser.h"
#include "geometry/envelope.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/point.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Common::JSON_iterator;
using Common::JSON_parser;

namespace {

// The gradient method under the names it is read by and the style names
// it is written with, so that written documents read back the same.
const Property_enum_def s_gradient_method_read[] = {
    {"Linear", 0},    {"Rectangular", 1}, {"Circular", 2}, {"Buffered", 3},
    {"Rectangle", 1}, {"Buffer", 3},      {nullptr, 0}};

// Gives the object's type without moving the parser for good: the position is pushed on the
// opening brace and popped before returning, so the reader chosen by the type can walk the members
// again from the first. The type may stand anywhere among them. An empty string means there is no
// type, or one that is not a string, and it matches none of the names the callers test for.
std::string look_ahead_type(JSON_parser& p)
{
  std::string type;
  p.push_position();
  while (p.next_token() == JSON_iterator::field_name) {
    // Compared before the parser moves on, because current_string gives the text of the current
    // token and the next call puts the value there.
    const bool is_type = std::string_view(p.current_string()) == "type";
    const auto value = p.next_token();
    if (is_type && value == JSON_iterator::value_string) {
      type = p.current_string();
      break;
    }
    // A type of another kind, such as a number, ends the search with an empty name. A null one
    // counts as missing and the search goes on, just as read_members_ treats null members.
    if (is_type && value != JSON_iterator::value_null) {
      p.skip_children();
      break;
    }
    // Without this a nested object's own members, its type among them, would be taken for members
    // of the outer object.
    p.skip_children();
  }
  p.pop_position();
  return type;
}

// From a member's value to the object's closing brace.
void skip_rest_of_object(JSON_parser& p)
{
  // A value reader that failed has already come to the value's last token, where there is nothing
  // more to skip. This call is for a value the parser still stands at the start of.
  p.skip_children();
  while (p.next_token() == JSON_iterator::field_name) {
    p.next_token();
    p.skip_children();
  }
}

// Only the JSON words true and false are taken; 0, 1 and "true" in quotes fail. As in the other
// value readers, a value of the wrong kind leaves out as it was, so the default set by the
// constructor stays.
bool read_bool(JSON_parser& p, bool& out)
{
  switch (p.current_token()) {
  case JSON_iterator::value_true:
    out = true;
    return true;
  case JSON_iterator::value_false:
    out = false;
    return true;
  default:
    p.skip_children();
    return false;
  }
}

// Takes only a number the parser reports as a 32-bit integer. One with a fraction, such as 2.5,
// fails and is not rounded.
bool read_int(JSON_parser& p, int& out)
{
  if (p.current_token() != JSON_iterator::value_int32) {
    p.skip_children();
    return false;
  }
  out = p.current_int32_value();
  return true;
}

// A number JSON cannot hold (NaN, or one beyond the doubles that reads as
// infinite) leaves the member as if it were missing: the writer leaves such
// numbers out, and a member whose missing value is not 0 would otherwise
// read back from the written text as another number.
bool read_double(JSON_parser& p, double& out)
{
  // Whole numbers come as a token of their own, so both kinds must be let through: a width written
  // as 2 is as good as one written as 2.5.
  const auto t = p.current_token();
  if (t != JSON_iterator::value_int32 && t != JSON_iterator::value_double) {
    p.skip_children();
    return false;
  }
  const double value = p.current_double_value();
  // True is returned even when the number is not kept, so one such as 1e999 leaves the default in
  // place and does not make the whole object fail.
  if (std::isfinite(value))
    out = value;
  return true;
}

bool read_string(JSON_parser& p, std::string& out)
{
  if (p.current_token() != JSON_iterator::value_string) {
    p.skip_children();
    return false;
  }
  out = p.current_string();
  return true;
}

// Takes an enum by name through its table or directly by number. Any string counts as read, and
// the value it gets is whatever enum_value_of gives for it; only a token that is neither a string
// nor a 32-bit integer fails.
bool read_enum(JSON_parser& p, const Property_enum_def* table, int& out)
{
  if (p.current_token() == JSON_iterator::value_string) {
    out = enum_value_of(table, p.current_string());
    return true;
  }
  return read_int(p, out);
}

// For members declared with an enum type of their own. The call inside passes an int, for which
// overload resolution prefers the plain function above to this template, so it does not call
// itself. The member is written only after a successful read.
template <class E>
bool read_enum(JSON_parser& p, const Property_enum_def* table, E& out)
{
  int v = 0;
  if (!read_enum(p, table, v))
    return false;
  out = static_cast<E>(v);
  return true;
}

// Reads a colour as one packed integer or as an array of exactly four integers from 0 to 255. On
// failure the colour passed in is left unchanged, as the bytes are gathered apart from it first.
bool read_color(JSON_parser& p, Color_RGBA& out)
{
  if (p.current_token() == JSON_iterator::value_int32) {
    // The lowest byte is the first component. The number is signed in JSON, so a colour with its
    // top bit set comes as a negative: -16776961 is 0xFF0000FF once cast, which gives 255, 0, 0,
    // 255.
    const auto v = static_cast<std::uint32_t>(p.current_int32_value());
    out = Color_RGBA{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                     std::uint8_t(v >> 24)};
    return true;
  }
  if (p.current_token() != JSON_iterator::start_array) {
    p.skip_children();
    return false;
  }
  int bytes[4] = {};
  int n = 0;
  bool ok = true;
  // The loop runs to the closing bracket even after a bad element, since the parser must end
  // there. A nested array or object is skipped whole, so that its own bracket is not taken for the
  // end of this one.
  while (p.next_token() != JSON_iterator::end_array) {
    if (p.current_token() != JSON_iterator::value_int32) {
      p.skip_children();
      ok = false;
      continue;
    }
    const int v = p.current_int32_value();
    // The test on n comes before the write and keeps it within the four bytes. Counting goes on
    // past four, so [255, 0, 0] ends with n at 3, [255, 0, 0, 255, 0] with n at 5, and both are
    // refused.
    if (n >= 4 || v < 0 || v > 255)
      ok = false;
    else
      bytes[n] = v;
    ++n;
  }
  if (!ok || n != 4)
    return false;
  out = Color_RGBA{std::uint8_t(bytes[0]), std::uint8_t(bytes[1]), std::uint8_t(bytes[2]),
                   std::uint8_t(bytes[3])};
  return true;
}

// Imports a geometry of whatever kind the object holds, as the kind asked for is unknown. Callers
// that need a point or an envelope must check the type before they cast or use it. Null means the
// value was not an object or nothing could be imported.
std::shared_ptr<Geometry::Geometry> read_geometry(JSON_parser& p)
{
  if (p.current_token() != JSON_iterator::start_object) {
    p.skip_children();
    return nullptr;
  }
  // Looked up once, on the first geometry read, and shared by all later calls; the language makes
  // that first initialisation thread-safe.
  static const auto op = Geometry::Operator_import_from_JSON::local();
  if (!op) {
    p.skip_children();
    return nullptr;
  }
  return op->import_geometry(0, Geometry::Geometry::enum_unknown, p, nullptr);
}

// Whether a graphic's geometry or a vector marker's frame is written back as
// one: the writer leaves an empty geometry out, and writes a point or an
// envelope with a coordinate beyond the doubles as nulls, which read back as
// an empty one. Paths keep a null vertex when read back and are left alone.
bool is_written_back(const Geometry::Geometry& g)
{
  // Asked first, because an empty geometry has no coordinates for the envelope test further down
  // to judge.
  if (g.is_empty())
    return false;
  const auto type = g.get_geometry_type();
  if (type != Geometry::Geometry::enum_point && type != Geometry::Geometry::enum_envelope)
    return true;
  // The envelope of a point has the point itself as both corners, so one test of four numbers
  // serves both kinds: a point with x infinite has xmin and xmax infinite and is refused.
  Geometry::Envelope_2D e;
  g.query_envelope(e);
  return std::isfinite(e.xmin) && std::isfinite(e.ymin) && std::isfinite(e.xmax) &&
         std::isfinite(e.ymax);
}

// What the reader does with one member: read (and maybe failed), or it did
// not know the name and the caller should try elsewhere.
enum class Member { read, failed, unknown };

// Turns a value reader's answer into a Member. It never gives unknown, so it fits only where the
// name was recognised and the value has been consumed.
Member result(bool ok)
{
  return ok ? Member::read : Member::failed;
}

// Reads one symbol or text placement by recursive descent. Each import method expects the parser
// on the first token of its value and leaves it on the last, and the next step of read_members_ or
// of an array loop depends on that. The type looked up ahead picks the reader. The nesting depth
// is the only state kept between methods, so one importer serves one import at a time.
class JSON_CIM_importer {
public:
  std::shared_ptr<Symbol> import_symbol_(JSON_parser& p);
  std::shared_ptr<Text_placement> import_text_placement_(JSON_parser& p);

private:
  // Walks the members of the object the parser stands on; the member
  // reader sees each non-null value and says whether it read it. On a
  // failure the rest of the object is passed over and false returned.
  template <class F>
  bool read_members_(JSON_parser& p, F&& member);

  std::shared_ptr<Symbol> import_symbol_reference_(JSON_parser& p);
  std::shared_ptr<Symbol> import_multi_layer_symbol_(JSON_parser& p, Symbol::Symbol_type type);
  std::shared_ptr<Symbol> import_text_symbol_(JSON_parser& p);
  bool import_layers_(JSON_parser& p, std::vector<std::shared_ptr<Symbol_layer>>& layers);
  std::shared_ptr<Symbol_layer> import_layer_(JSON_parser& p, bool& skip);
  Member import_layer_property_(JSON_parser& p, std::string_view name, Symbol_layer& layer);
  Member import_marker_property_(JSON_parser& p, std::string_view name, Marker_layer& layer);
  std::shared_ptr<Symbol_layer> import_stroke_layer_(JSON_parser& p);
  std::shared_ptr<Symbol_layer> import_fill_layer_(JSON_parser& p);
  std::shared_ptr<Symbol_layer> import_marker_layer_(JSON_parser& p, std::string_view type);
  std::shared_ptr<Symbol_layer> import_placed_point_symbols_layer_(JSON_parser& p);
  std::shared_ptr<Text_layer> import_text_layer_(JSON_parser& p);
  std::shared_ptr<Symbol_layer> import_group_layer_(JSON_parser& p);
  std::shared_ptr<Pattern> import_pattern_(JSON_parser& p);
  bool import_color_substitutions_(JSON_parser& p, Color_substitutions& out);
  bool import_marker_graphics_(JSON_parser& p, Vector_marker& marker);
  bool import_effects_(JSON_parser& p, Effect_list& effects);
  std::shared_ptr<Marker_placement> import_marker_placement_(JSON_parser& p);
  std::shared_ptr<Marker> get_marker_from_symbol_(const std::shared_ptr<Symbol>& symbol);

  // Symbols, groups and vector markers being read round the current value.
  int depth_ = 0;
};

// Counts one level of nesting for as long as it lives.
class Level {
public:
  // Counts even when the new level turns out to be too deep, so the caller makes the object first
  // and asks too_deep afterwards. The destructor takes the level back on every way out, early
  // returns and exceptions included.
  explicit Level(int& depth) : depth_(depth) { ++depth_; }
  ~Level() { --depth_; }
  // A copy would lower the count on its end without having raised it.
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
  // The outermost symbol has depth 1, and a depth equal to the limit is still allowed. Each
  // symbol, reference, group and vector marker takes a level: a point symbol whose vector marker
  // has a graphic with a symbol reference has its referenced symbol at depth 4. Every path by
  // which the readers call each other in a circle passes through one of these, so the limit bounds
  // the recursion.
  bool too_deep() const { return depth_ > max_symbol_depth; }

private:
  int& depth_;
};

template <class F>
bool JSON_CIM_importer::read_members_(JSON_parser& p, F&& member)
{
  // Names may repeat and come in any order. The member reader is called for each occurrence, so
  // for plain values the last one wins.
  while (p.next_token() == JSON_iterator::field_name) {
    // Copied because the parser moves on to the value before the name is used.
    const std::string name = p.current_string();
    // A null is the same as a missing member: it neither fails nor clears what an earlier member
    // of that name has set.
    if (p.next_token() == JSON_iterator::value_null)
      continue;
    // Compared as a view, so that the literals' lengths are known in place.
    const Member m = member(std::string_view(name));
    // A member reader may answer unknown only if it has not moved the parser, since the value is
    // skipped from here. The type member ends up here too, as it was dealt with by the look-ahead.
    if (m == Member::unknown)
      p.skip_children();
    else if (m == Member::failed) {
      // The value itself has been consumed by the reader that failed; what is left are the members
      // after it.
      skip_rest_of_object(p);
      return false;
    }
  }
  return true;
}

// Reads any kind of symbol, at the top or nested in a marker, pattern, text or graphic. Null
// stands for a value that is not an object, nesting past the limit, an unknown type or a failure
// inside; the caller decides whether that is fatal to its own object.
std::shared_ptr<Symbol> JSON_CIM_importer::import_symbol_(JSON_parser& p)
{
  if (p.current_token() != JSON_iterator::start_object) {
    p.skip_children();
    return nullptr;
  }
  const Level level(depth_);
  if (level.too_deep()) {
    p.skip_children();
    return nullptr;
  }
  // The string must stay alive as long as the view on it is compared; a view taken straight from
  // the call's result would dangle.
  const std::string type_name = look_ahead_type(p);
  const std::string_view type = type_name;
  if (type == "CIMSymbolReference")
    return import_symbol_reference_(p);
  if (type == "CIMPointSymbol")
    return import_multi_layer_symbol_(p, Symbol::symbol_point);
  if (type == "CIMLineSymbol")
    return import_multi_layer_symbol_(p, Symbol::symbol_line);
  if (type == "CIMPolygonSymbol")
    return import_multi_layer_symbol_(p, Symbol::symbol_polygon);
  if (type == "CIMTextSymbol")
    return import_text_symbol_(p);
  p.skip_children();
  return nullptr;
}

// A reference takes the symbol inside it and puts its own name on it, without a wrapper object. As
// it counts as a level and so does the symbol inside, each reference uses two.
std::shared_ptr<Symbol> JSON_CIM_importer::import_symbol_reference_(JSON_parser& p)
{
  std::shared_ptr<Symbol> symbol;
  std::string symbol_name;
  std::string written_name; // what the writer gives a reference's name as
  bool has_symbol_name = false;
  // The result is not needed, because this member reader never answers failed. A symbol that
  // cannot be read shows as a null pointer after the walk, and a name of the wrong kind is passed
  // over.
  read_members_(p, [&](std::string_view name) {
    if (name == "symbol") {
      symbol = import_symbol_(p);
      return Member::read;
    }
    if (name == "symbolName") {
      // The read stands on the left so that it runs every time and consumes the value; the other
      // way round, a second symbolName would be left unread. Once one has been read, the flag
      // stays set.
      has_symbol_name = read_string(p, symbol_name) || has_symbol_name;
      return Member::read;
    }
    if (name == "name") {
      read_string(p, written_name);
      return Member::read;
    }
    return Member::unknown;
  });
  if (!symbol)
    return nullptr;
  // Chosen after the walk, so the order of the two names does not matter. The flag, not the text,
  // decides: a symbolName that is an empty string still goes before name.
  symbol->m_name = has_symbol_name ? symbol_name : written_name;
  symbol->m_is_reference = true;
  return symbol;
}

std::shared_ptr<Symbol> JSON_CIM_importer::import_multi_layer_symbol_(JSON_parser& p,
                                                                      Symbol::Symbol_type type)
{
  auto symbol = std::make_shared<Symbol>();
  // Layers are gathered here and added only when the walk has succeeded, while effects go straight
  // to the symbol. A failure drops both together with the symbol.
  std::vector<std::shared_ptr<Symbol_layer>> layers;
  const bool ok = read_members_(p, [&](std::string_view name) {
    if (name == "effects")
      return result(import_effects_(p, *symbol));
    if (name == "symbolLayers")
      return result(import_layers_(p, layers));
    return Member::unknown;
  });
  if (!ok)
    return nullptr;
  // Identifiers follow the position in the symbol, which is the reverse of the array. For a
  // marker, a stroke and a marker in the document, the last marker becomes L0 with marker M0, the
  // stroke uses up index 1 without a name, and the first marker becomes L2 with M2. Layers inside
  // a group get none here.
  for (auto& layer : layers) {
    const std::string index = std::to_string(symbol->get_layer_count());
    if (layer->get_symbol_layer_type() == Symbol_layer::symbol_layer_marker) {
      auto& marker_layer = static_cast<Marker_layer&>(*layer);
      marker_layer.m_identifier = "L" + index;
      // The identifier is set on the marker object itself, which a placed-point layer shares with
      // the symbol it was taken from.
      if (marker_layer.m_marker)
        marker_layer.m_marker->m_identifier = "M" + index;
    } else if (layer->get_symbol_layer_type() == Symbol_layer::symbol_layer_text)
      static_cast<Text_layer&>(*layer).m_identifier = "L" + index;
    symbol->add_layer(std::move(layer));
  }
  symbol->m_symbol_type = type;
  return symbol;
}

// A text symbol keeps its members in its own object, without an array of layers, so that same
// object is read as a text layer and wrapped as the symbol's only layer.
std::shared_ptr<Symbol> JSON_CIM_importer::import_text_symbol_(JSON_parser& p)
{
  auto layer = import_text_layer_(p);
  if (!layer)
    return nullptr;
  auto symbol = std::make_shared<Symbol>();
  symbol->add_layer(std::move(layer));
  symbol->m_symbol_type = Symbol::symbol_text;
  return symbol;
}

// Layers in reverse: the first element of the array is drawn last.
bool JSON_CIM_importer::import_layers_(JSON_parser& p,
                                       std::vector<std::shared_ptr<Symbol_layer>>& layers)
{
  if (p.current_token() != JSON_iterator::start_array) {
    p.skip_children();
    return false;
  }
  // After the first failure the other elements are only skipped: the list as a whole fails, yet
  // the parser must still reach its closing bracket.
  bool ok = true;
  while (p.next_token() != JSON_iterator::end_array) {
    if (!ok) {
      p.skip_children();
      continue;
    }
    // Parts the two meanings of a null layer: one left out on purpose, which the list survives,
    // and one that cannot be read, which fails the list and so the symbol or group that holds it.
    bool skip = false;
    auto layer = import_layer_(p, skip);
    if (skip)
      continue;
    if (!layer)
      ok = false;
    else
      layers.insert(layers.begin(), std::move(layer));
  }
  return ok;
}

std::shared_ptr<Symbol_layer> JSON_CIM_importer::import_layer_(JSON_parser& p, bool& skip)
{
  skip = false;
  if (p.current_token() != JSON_iterator::start_object) {
    p.skip_children();
    return nullptr;
  }
  const std::string type_name = look_ahead_type(p);
  const std::string_view type = type_name;
  if (type == "CIMSolidStroke" || type == "CIMFilledStroke")
    return import_stroke_layer_(p);
  if (type == "CIMFill")
    return import_fill_layer_(p);
  if (type == "CIMSimpleMarker" || type == "CIMPictureMarker" || type == "CIMCharacterMarker" ||
      type == "CIMVectorMarker")
    return import_marker_layer_(p, type);
  if (type == "CIMPlacedPointSymbols")
    return import_placed_point_symbols_layer_(p);
  if (type == "CIMTextLayer")
    return import_text_layer_(p);
  if (type == "CIMGroupLayer")
    return import_group_layer_(p);
  // A clipping group is the one type that is passed over quietly. Any other name not listed above,
  // or no type at all, makes the layer fail.
  skip = type == "CIMClippingGroup";
  p.skip_children();
  return nullptr;
}

// The last reader in the chain for strokes, fills and markers: they try their own names first and
// pass on what they do not know. An unknown from here goes back to read_members_, which skips the
// value.
Member JSON_CIM_importer::import_layer_property_(JSON_parser& p, std::string_view name,
                                                 Symbol_layer& layer)
{
  // Takes the values of enable and colorLocked, which are checked to be booleans and then dropped.
  // One of another kind still fails the layer.
  bool flag = false;
  if (name == "effects")
    return result(import_effects_(p, layer));
  if (name == "name")
    return result(read_string(p, layer.m_name));
  if (name == "enable" || name == "colorLocked")
    return result(read_bool(p, flag));
  return Member::unknown;
}

std::shared_ptr<Symbol_layer> JSON_CIM_importer::import_stroke_layer_(JSON_parser& p)
{
  auto layer = std::make_shared<Stroke_layer>();
  layer->m_stroke = std::make_shared<Stroke>();
  // A short name for the stroke the layer owns. Members the document leaves out keep the values
  // the constructors gave.
  Stroke& s = *layer->m_stroke;
  const bool ok = read_members_(p, [&](std::string_view name) {
    if (name == "width")
      return result(read_double(p, s.m_width));
    if (name == "color") {
      Color_RGBA c;
      if (!read_color(p, c))
        return Member::failed;
      // A plain colour is kept as a solid pattern, so color and pattern fill the same place and
      // the later one in the document wins.
      s.set_pattern(std::make_shared<Solid_pattern>(c));
      return Member::read;
    }
    if (name == "pattern") {
      auto pattern = import_pattern_(p);
      if (!pattern)
        return Member::failed;
      s.set_pattern(std::move(pattern));
      return Member::read;
    }
    if (name == "capStyle")
      return result(read_enum(p, s_caps, s.m_cap));
    if (name == "joinStyle")
      return result(read_enum(p, s_joins, s.m_join));
    if (name == "miterLimit")
      return result(read_double(p, s.m_miter_limit));
    if (name == "alignment")
      return result(read_enum(p, s_stroke_alignments, s.m_alignment));
    if (name == "lineStyle3D")
      return result(read_enum(p, s_line_style_3D, s.m_line_style_3D));
    if (name == "patternFollowsStroke")
      return result(read_bool(p, s.m_pattern_follows_stroke));
    return import_layer_property_(p, name, *layer);
  });
  return ok ? layer : nullptr;
}

std::shared_ptr<Symbol_layer> JSON_CIM_importer::import_fill_layer_(JSON_parser& p)
{
  auto layer = std::make_shared<Fill_layer>();
  const bool ok = read_members_(p, [&](std::string_view name) {
    if (name == "pattern") {
      // Assigned before it is tested, which does no harm, as a null pattern makes the whole layer
      // fail. A fill without a pattern member is not a failure.
      layer->m_pattern = import_pattern_(p);
      return result(layer->m_pattern != nullptr);
    }
    // Answered at once as unknown, so the value is passed over whatever kind it is.
    if (name == "fillEffect")
      return Member::unknown;
    return import_layer_property_(p, name, *layer);
  });
  return ok ? layer : nullptr;
}

Member JSON_CIM_importer::import_marker_property_(JSON_parser& p, std::string_view name,
                                                  Marker_layer& layer)
{
  // The layer must have its marker before the first member is read, as nothing here checks for
  // one; import_marker_layer_ makes it ahead of the walk.
  Marker& m = *layer.m_marker;
  if (name == "size")
    return result(read_double(p, m.m_size));
  if (name == "rotation")
    return result(read_double(p, m.m_rotation));
  if (name == "rotateClockwise")
    return result(read_bool(p, m.m_rotate_clockwise));
  if (name == "anchorPoint") {
    // Any geometry may come back, so the kind is tested before the cast to a point. Anything other
    // than a point fails the marker.
    const auto g = read_geometry(p);
    if (!g || g->get_geometry_type() != Geometry::Geometry::enum_point)
      return Member::failed;
    // As for numbers, an anchor JSON cannot hold is as good as missing.
    const auto& point = static_cast<const Geometry::Point&>(*g);
    if (std::isfinite(point.get_x()) && std::isfinite(point.get_y()))
      m.m_anchor_point = {point.get_x(), point.get_y()};
    return Member::read;
  }
  if (name == "anchorPointUnits")
    return result(read_enum(p, s_symbol_units, m.m_anchor_point_units));
  if (name == "scaleStrokesAndFills")
    return result(read_bool(p, m.m_scale_strokes_and_fills));
  if (name == "angleX")
    return result(read_double(p, m.m_angle_x));
  if (name == "angleY")
    return result(read_double(p, m.m_angle_y));
  if (name == "offsetX")
    return result(read_double(p, m.m_offset_x));
  if (name == "offsetY")
    return result(read_double(p, m.m_offset_y));
  if (name == "offsetZ")
    return result(read_double(p, m.m_offset_z));
  if (name == "dominantSizeAxis3D")
    return result(read_enum(p, s_dominant_size_axis_3D, m.m_dominant_size_axis_3D));
  if (name == "textPlacement") {
    layer.m_text_placement = import_text_placement_(p);
    return result(layer.m_text_placement != nullptr);
  }
  if (name == "alignment") {
    auto alignment = std::make_shared<Alignment>();
    // The result of the property set is not asked for, so an alignment counts as read whatever it
    // holds. The new object replaces that of an earlier alignment member.
    import_property_set(p, s_alignments, s_alignment_count, *alignment);
    layer.m_alignment = std::move(alignment);
    return Member::read;
  }
  return import_layer_property_(p, name, layer);
}

std::shared_ptr<Symbol_layer> JSON_CIM_importer::import_marker_layer_(JSON_parser& p,
                                                                      std::string_view type)
{
  // Makes the marker the type asks for, sets the values a missing member must have, and lets the
  // walk overwrite them. Names are tried in three steps: those of the marker's own kind, those
  // shared by markers, and those shared by layers.
  auto layer = std::make_shared<Marker_layer>();
  // Vector markers nest symbols in their graphics and count as a level.
  std::optional<Level> level;
  // The level is held in an optional declared outside the test, so it lasts until the function
  // returns and covers the graphics read below. Character markers need none, as the symbol inside
  // them is counted by import_symbol_.
  if (type == "CIMVectorMarker")
    level.emplace(depth_);
  if (level && level->too_deep()) {
    p.skip_children();
    return nullptr;
  }
  // Exactly one of these is set, and it shows the member reader below which kind it is dealing
  // with. They only observe: the layer's shared pointer owns the marker.
  Simple_marker* simple = nullptr;
  Picture_marker* picture = nullptr;
  Character_marker* character = nullptr;
  Vector_marker* vector = nullptr;
  if (type == "CIMSimpleMarker")
    layer->m_marker = std::shared_ptr<Marker>(simple = new Simple_marker);
  else if (type == "CIMPictureMarker")
    layer->m_marker = std::shared_ptr<Marker>(picture = new Picture_marker);
  else if (type == "CIMCharacterMarker")
    layer->m_marker = std::shared_ptr<Marker>(character = new Character_marker);
  else
    layer->m_marker = std::shared_ptr<Marker>(vector = new Vector_marker);
  // Set before the walk, so that they hold only where the document says nothing.
  layer->m_marker->m_anchor_point = {0, 0};
  layer->m_marker->m_rotate_clockwise = false;

  const bool ok = read_members_(p, [&](std::string_view name) {
    if (simple) {
      if (name == "fillColor")
        return result(read_color(p, simple->m_fill_color));
      if (name == "outlineColor")
        return result(read_color(p, simple->m_outline_color));
      if (name == "outlineWidth")
        return result(read_double(p, simple->m_outline_width));
      if (name == "simpleMarkerType")
        return result(read_enum(p, s_simple_marker_type, simple->m_type));
    } else if (picture) {
      if (name == "url") {
        // A failure on either test gives up the marker layer, and with it the list of layers it
        // stands in.
        if (!read_string(p, picture->m_url))
          return Member::failed;
        // An image too large to decode leaves the layer without a marker.
        return result(!is_oversized_data_url_image(picture->m_url));
      }
      if (name == "textureFilter")
        return result(read_enum(p, s_texture_filter, picture->m_texture_filter));
      if (name == "scaleX")
        return result(read_double(p, picture->m_scale_x));
      if (name == "invertBackfaceTexture")
        return result(read_bool(p, picture->m_invert_backface_texture));
      if (name == "colorSubstitutions")
        return result(import_color_substitutions_(p, picture->m_color_substitutions));
    } else if (character) {
      if (name == "fontFamilyName")
        return result(read_string(p, character->m_font_family_name));
      if (name == "fontStyleName")
        return result(read_string(p, character->m_font_style_name));
      if (name == "characterIndex")
        return result(read_int(p, character->m_character_index));
      if (name == "symbol") {
        // A symbol that is present must be readable, while a character marker without the member
        // is accepted with m_symbol as it was constructed.
        character->m_symbol = import_symbol_(p);
        return result(character->m_symbol != nullptr);
      }
      if (name == "scaleX")
        return result(read_double(p, character->m_scale_x));
      if (name == "depth3D")
        return result(read_double(p, character->m_depth_3D));
      if (name == "veritcalOrientation3D")
        return result(read_bool(p, character->m_vertical_orientation_3D));
    } else {
      if (name == "frame") {
        // Only an envelope will do as a frame; any other geometry, or none, fails the marker. An
        // envelope that is empty or not finite is accepted but leaves the frame as it was.
        const auto g = read_geometry(p);
        if (!g || g->get_geometry_type() != Geometry::Geometry::enum_envelope)
          return Member::failed;
        // A frame reaching past the doubles is written as none: read as none.
        if (is_written_back(*g))
          g->query_envelope(vector->m_frame);
        return Member::read;
      }
      if (name == "markerGraphics")
        return result(import_marker_graphics_(p, *vector));
    }
    return import_marker_property_(p, name, *layer);
  });
  if (!ok)
    return nullptr;
  // Done once, after the walk, because the anchor point and its units are separate members that
  // may come in either order.
  layer->m_marker->normalize_cim_anchor_point();
  return layer;
}

std::shared_ptr<Symbol_layer> JSON_CIM_importer::import_placed_point_symbols_layer_(JSON_parser& p)
{
  auto layer = std::make_shared<Marker_layer>();
  // Kept apart from the layer until the end, so that a layer with neither pointSymbol nor
  // pointSymbols is told by a null marker and refused. If both are present, the later one wins.
  std::shared_ptr<Marker> marker;
  const bool ok = read_members_(p, [&](std::string_view name) {
    // Receives the values of size, rotation and the two angles, which must be numbers but are not
    // used for this layer.
    double ignored = 0;
    if (name == "pointSymbolPlacementEffect") {
      layer->m_marker_placement = import_marker_placement_(p);
      return result(layer->m_marker_placement != nullptr);
    }
    if (name == "pointSymbols") {
      if (p.current_token() != JSON_iterator::start_array) {
        p.skip_children();
        return Member::failed;
      }
      std::vector<std::shared_ptr<Symbol>> symbols;
      // Every element is read, though only the first one gives the marker, so a bad symbol further
      // on counts as well. It ends the whole import with an exception, where most readers here
      // report failure by returning null.
      while (p.next_token() != JSON_iterator::end_array) {
        auto symbol = import_symbol_(p);
        if (!symbol)
          throw std::invalid_argument("Invalid JSON. Invalid symbol");
        symbols.push_back(std::move(symbol));
      }
      if (symbols.empty())
        return Member::failed;
      marker = get_marker_from_symbol_(symbols.front());
      return result(marker != nullptr);
    }
    if (name == "pointSymbol") {
      auto symbol = import_symbol_(p);
      marker = symbol ? get_marker_from_symbol_(symbol) : nullptr;
      return result(marker != nullptr);
    }
    if (name == "size" || name == "rotation" || name == "angleX" || name == "angleY")
      return result(read_double(p, ignored));
    return import_layer_property_(p, name, *layer);
  });
  if (!ok || !marker)
    return nullptr;
  marker->normalize_cim_anchor_point();
  layer->m_marker = std::move(marker);
  return layer;
}

std::shared_ptr<Marker>
JSON_CIM_importer::get_marker_from_symbol_(const std::shared_ptr<Symbol>& symbol)
{
  // A symbol of a single marker layer gives that layer's marker itself, shared and not copied; the
  // layer's own effects and placement are not carried over. A single layer of another kind gives
  // null. A symbol with several layers, or with none, is wrapped below as the one graphic of a
  // vector marker.
  if (symbol->get_layer_count() == 1) {
    const auto layer = symbol->get_layer(0);
    if (layer && layer->get_symbol_layer_type() == Symbol_layer::symbol_layer_marker)
      return static_cast<Marker_layer&>(*layer).m_marker;
    return nullptr;
  }
  // Anchored at its origin as every marker read from a marker layer is: a
  // placed-point layer without a placement is written as such a layer, and
  // read back from it with that anchor. Without a frame the anchor moves
  // nothing.
  auto marker = std::make_shared<Vector_marker>();
  marker->m_anchor_point = {0, 0};
  marker->add_graphic(std::make_shared<Geometry::Point>(0, 0), symbol);
  return marker;
}

// Serves both text symbols and text layers. Unlike strokes, fills and markers it does not hand
// unknown names to import_layer_property_, so effects or name on a text layer are passed over
// unread.
std::shared_ptr<Text_layer> JSON_CIM_importer::import_text_layer_(JSON_parser& p)
{
  auto layer = std::make_shared<Text_layer>();
  Text_layer& t = *layer;
  const bool ok = read_members_(p, [&](std::string_view name) {
    // Fresh for every member, for values that go through a setter or need a conversion and so
    // cannot be read straight into a field.
    std::string text;
    int value = 0;
    double number = 0;
    bool flag = false;
    if (name == "fontFamilyName")
      return result(read_string(p, t.m_font.family_name));
    if (name == "fontStyleName") {
      if (!read_string(p, text))
        return Member::failed;
      t.set_font_style_name(text);
      return Member::read;
    }
    if (name == "symbol") {
      auto fill = import_symbol_(p);
      if (!fill)
        return Member::failed;
      // The setter is reached only with a symbol that was read; one that is present but unreadable
      // fails the text.
      t.set_fill_symbol(fill);
      return Member::read;
    }
    if (name == "horizontalAlignment") {
      if (!read_enum(p, s_text_horizontal_alignment, value))
        return Member::failed;
      t.set_text_horizontal_alignment(static_cast<Text_layer::Text_horizontal_alignment>(value));
      return Member::read;
    }
    if (name == "verticalAlignment") {
      if (!read_enum(p, s_text_vertical_alignment, value))
        return Member::failed;
      t.set_text_vertical_alignment(static_cast<Text_layer::Text_vertical_alignment>(value));
      return Member::read;
    }
    if (name == "textCase")
      return result(read_enum(p, s_text_case, t.m_text_case));
    if (name == "textDirection") {
      if (!read_enum(p, s_text_direction, value))
        return Member::failed;
      t.set_text_direction(static_cast<Text_layer::Text_direction>(value));
      return Member::read;
    }
    if (name == "height") {
      // Starts from the present height, because read_double reports success without writing when
      // the number is not finite. The setter then puts the same height back and not 0.
      number = t.height();
      if (!read_double(p, number))
        return Member::failed;
      t.set_height(number);
      return Member::read;
    }
    if (name == "letterWidth")
      return result(read_double(p, t.m_letter_width));
    if (name == "strikethrough" || name == "underline") {
      if (!read_bool(p, flag))
        return Member::failed;
      // The style is a set of bits and each member only adds its own, so underline and
      // strikethrough can both be on. A false leaves the style as it is.
      if (flag)
        t.m_font.style |= name == "underline" ? Font_info::underline : Font_info::strikethrough;
      return Member::read;
    }
    if (name == "lineGap")
      return result(read_double(p, t.m_line_gap));
    if (name == "wordSpacing")
      return result(read_double(p, t.m_word_spacing));
    if (name == "letterSpacing")
      return result(read_double(p, t.m_letter_spacing));
    // The writer's names for the offsets are read as well.
    if (name == "x_offset" || name == "xOffset")
      return result(read_double(p, t.m_x_offset));
    if (name == "y_offset" || name == "yOffset")
      return result(read_double(p, t.m_y_offset));
    if (name == "angle")
      return result(read_double(p, t.m_angle));
    if (name == "text")
      return result(read_string(p, t.m_text));
    if (name == "textPlacement") {
      t.m_text_placement = import_text_placement_(p);
      return result(t.m_text_placement != nullptr);
    }
    if (name == "alignment") {
      auto alignment = std::make_shared<Alignment>();
      import_property_set(p, s_alignments, s_alignment_count, *alignment);
      t.m_alignment = std::move(alignment);
      return Member::read;
    }
    return Member::unknown;
  });
  return ok ? layer : nullptr;
}

std::shared_ptr<Symbol_layer> JSON_CIM_importer::import_group_layer_(JSON_parser& p)
{
  auto group = std::make_shared<Group_layer>();
  // Groups can hold groups without a symbol between them, so import_symbol_ alone would not limit
  // their depth.
  const Level level(depth_);
  if (level.too_deep()) {
    p.skip_children();
    return nullptr;
  }
  const bool ok = read_members_(p, [&](std::string_view name) {
    if (name == "symbolLayers") {
      std::vector<std::shared_ptr<Symbol_layer>> layers;
      if (!import_layers_(p, layers))
        return Member::failed;
      // The list comes reversed from import_layers_, and putting each layer in at the front turns
      // it round again: the array A, B, C is read as C, B, A and stands in the group as A, B, C.
      for (auto& layer : layers)
        group->insert_layer(0, std::move(layer));
      return Member::read;
    }
    if (name == "textPlacement") {
      group->m_text_placement = import_text_placement_(p);
      return result(group->m_text_placement != nullptr);
    }
    if (name == "alignment") {
      auto alignment = std::make_shared<Alignment>();
      import_property_set(p, s_alignments, s_alignment_count, *alignment);
      group->m_alignment = std::move(alignment);
      return Member::read;
    }
    // Names shared by the other layers, such as effects and name, are not looked for here and are
    // skipped.
    return Member::unknown;
  });
  return ok ? group : nullptr;
}

// One branch for each type, each filling a pattern of its own class. Members left out keep the
// constructor's values, while one of the wrong kind makes the pattern null, and that in turn fails
// the stroke or fill it belongs to. A type not listed is a failure too, not an empty pattern.
std::shared_ptr<Pattern> JSON_CIM_importer::import_pattern_(JSON_parser& p)
{
  if (p.current_token() != JSON_iterator::start_object) {
    p.skip_children();
    return nullptr;
  }
  const std::string type_name = look_ahead_type(p);
  const std::string_view type = type_name;
  if (type == "CIMSolidPattern") {
    auto pattern = std::make_shared<Solid_pattern>();
    const bool ok = read_members_(p, [&](std::string_view name) {
      if (name == "color")
        return result(read_color(p, pattern->m_color));
      return Member::unknown;
    });
    return ok ? pattern : nullptr;
  }
  if (type == "CIMHatchPattern") {
    auto pattern = std::make_shared<Hatch_pattern>();
    const bool ok = read_members_(p, [&](std::string_view name) {
      if (name == "lineSymbol") {
        // The line symbol can hold strokes with hatch patterns of their own; import_symbol_ counts
        // each round of that nesting.
        auto symbol = import_symbol_(p);
        if (!symbol)
          return Member::failed;
        pattern->set_line_symbol(std::move(symbol));
        return Member::read;
      }
      if (name == "rotation")
        return result(read_double(p, pattern->m_rotation));
      if (name == "separation")
        return result(read_double(p, pattern->m_separation));
      if (name == "offsetX")
        return result(read_double(p, pattern->m_offset_x));
      if (name == "offsetY")
        return result(read_double(p, pattern->m_offset_y));
      return Member::unknown;
    });
    return ok ? pattern : nullptr;
  }
  if (type == "CIMGradientPattern") {
    auto pattern = std::make_shared<Gradient_pattern>();
    const bool ok = read_members_(p, [&](std::string_view name) {
      if (name == "angle")
        return result(read_double(p, pattern->m_angle));
      // Uses the table at the top of the file, where two names may give the same value:
      // Rectangular and Rectangle both read as 1, Buffered and Buffer both as 3.
      if (name == "gradientMethod")
        return result(read_enum(p, s_gradient_method_read, pattern->m_gradient_method));
      if (name == "gradientSize")
        return result(read_double(p, pattern->m_gradient_size));
      if (name == "gradientSizeUnits")
        return result(read_enum(p, s_gradient_pattern_size_units, pattern->m_gradient_size_units));
      if (name == "gradientType")
        return result(read_enum(p, s_gradient_pattern_type, pattern->m_gradient_type));
      if (name == "interval")
        return result(read_int(p, pattern->m_interval));
      return Member::unknown;
    });
    return ok ? pattern : nullptr;
  }
  if (type == "CIMTiledPattern") {
    auto pattern = std::make_shared<Tiled_pattern>();
    Tiled_pattern& t = *pattern;
    const bool ok = read_members_(p, [&](std::string_view name) {
      if (name == "url")
        return result(read_string(p, t.m_url));
      if (name == "rotation")
        return result(read_double(p, t.m_rotation));
      if (name == "offsetX")
        return result(read_double(p, t.m_offset_x));
      if (name == "offsetY")
        return result(read_double(p, t.m_offset_y));
      if (name == "scaleX")
        return result(read_double(p, t.m_scale_x));
      if (name == "height")
        return result(read_double(p, t.m_height));
      if (name == "shearX")
        return result(read_double(p, t.m_shear_x));
      if (name == "shearY")
        return result(read_double(p, t.m_shear_y));
      if (name == "textureFilter")
        return result(read_enum(p, s_texture_filter, t.m_texture_filter));
      if (name == "wrapX")
        return result(read_enum(p, s_tiled_pattern_wrap_mode, t.m_wrap_x));
      if (name == "wrapY")
        return result(read_enum(p, s_tiled_pattern_wrap_mode, t.m_wrap_y));
      if (name == "tintColor")
        return result(read_color(p, t.m_tint_color));
      if (name == "textureColorMixRatio")
        return result(read_double(p, t.m_texture_color_mix_ratio));
      if (name == "colorSubstitutions")
        return result(import_color_substitutions_(p, t.m_color_substitutions));
      return Member::unknown;
    });
    return ok ? pattern : nullptr;
  }
  if (type == "CIMMarkerPattern") {
    auto pattern = std::make_shared<Marker_pattern>();
    const bool ok = read_members_(p, [&](std::string_view name) {
      if (name == "symbol") {
        // A marker pattern may lack its symbol or its placement, but one that is present must be
        // readable. Unlike a placed-point layer, it keeps the whole symbol and does not take a
        // marker out of it.
        pattern->m_point_symbol = import_symbol_(p);
        return result(pattern->m_point_symbol != nullptr);
      }
      if (name == "markerPlacement") {
        pattern->m_placement = import_marker_placement_(p);
        return result(pattern->m_placement != nullptr);
      }
      return Member::unknown;
    });
    return ok ? pattern : nullptr;
  }
  p.skip_children();
  return nullptr;
}

// The list read replaces the old one; one element that fails fails all.
bool JSON_CIM_importer::import_color_substitutions_(JSON_parser& p, Color_substitutions& out)
{
  if (p.current_token() != JSON_iterator::start_array) {
    p.skip_children();
    return false;
  }
  // Built apart from out, so that a failure halfway leaves the old list whole.
  Color_substitutions list;
  bool ok = true;
  while (p.next_token() != JSON_iterator::end_array) {
    // The order of the tests matters: the look-ahead expects the parser on an object's opening
    // brace, so the token is checked first. After one failure every further element goes the same
    // way and is only skipped.
    if (!ok || p.current_token() != JSON_iterator::start_object ||
        look_ahead_type(p) != "CIMColorSubstitution") {
      p.skip_children();
      ok = false;
      continue;
    }
    // Declared inside the loop, so a colour missing from one element is not filled with that of
    // the element before.
    std::pair<Color_RGBA, Color_RGBA> pair;
    ok = read_members_(p, [&](std::string_view name) {
      if (name == "oldColor")
        return result(read_color(p, pair.first));
      if (name == "newColor")
        return result(read_color(p, pair.second));
      return Member::unknown;
    });
    if (ok)
      list.push_back(pair);
  }
  if (ok)
    out = std::move(list);
  return ok;
}

// A graphic that fails to read, or lacks its geometry (or has one that is
// not written back) or its symbol, is dropped; the others are kept.
bool JSON_CIM_importer::import_marker_graphics_(JSON_parser& p, Vector_marker& marker)
{
  if (p.current_token() != JSON_iterator::start_array) {
    p.skip_children();
    return false;
  }
  while (p.next_token() != JSON_iterator::end_array) {
    // Elements of another type are left out without harm to the marker, whereas an unknown layer
    // type fails its symbol. Only a value that is not an array makes this function fail.
    if (p.current_token() != JSON_iterator::start_object ||
        look_ahead_type(p) != "CIMMarkerGraphic") {
      p.skip_children();
      continue;
    }
    std::shared_ptr<Geometry::Geometry> geometry;
    std::shared_ptr<Symbol> symbol;
    const bool ok = read_members_(p, [&](std::string_view name) {
      if (name == "geometry") {
        // The answer is read whatever came back. A null geometry is found by the test after the
        // walk, so the graphic's other members are still gone through and only this graphic is
        // lost.
        geometry = read_geometry(p);
        if (geometry && !is_written_back(*geometry))
          geometry = nullptr;
        return Member::read;
      }
      if (name == "symbol") {
        symbol = import_symbol_(p);
        return Member::read;
      }
      return Member::unknown;
    });
    if (ok && geometry && symbol)
      marker.add_graphic(std::move(geometry), std::move(symbol));
  }
  return true;
}

// Effects of kinds without a JSON row are dropped.
bool JSON_CIM_importer::import_effects_(JSON_parser& p, Effect_list& effects)
{
  if (p.current_token() != JSON_iterator::start_array) {
    p.skip_children();
    return false;
  }
  while (p.next_token() != JSON_iterator::end_array) {
    // A new object for each element, as the list keeps it. Symbols and layers are both passed in
    // here as an Effect_list, which lets them share this reader.
    auto effect = std::make_shared<Geometric_effect>();
    import_property_set(p, s_CIM_geometric_effects, s_CIM_geometric_effect_count, *effect);
    // A type of -1 means that no row of the table matched the element. Dropping it is no failure,
    // so the effects around it keep their order and the symbol is still read.
    if (effect->get_type() != -1)
      effects.add_effect(std::move(effect));
  }
  return true;
}

// Null for a placement of no kind the reader knows (or not an object): kept,
// it would place nothing, and it would be written back without its
// placement, as a plain marker that draws at every point.
std::shared_ptr<Marker_placement> JSON_CIM_importer::import_marker_placement_(JSON_parser& p)
{
  auto placement = std::make_shared<Marker_placement>();
  import_property_set(p, s_CIM_marker_placements, s_CIM_marker_placement_count, *placement);
  // Callers take the null as a failure, so an unknown placement fails the layer or pattern it
  // belongs to, while an unknown effect is merely dropped.
  if (placement->get_type() == -1)
    return nullptr;
  return placement;
}

// Null for a placement of no kind the reader knows, as for marker placements:
// kept, the text would be placed nowhere, and written back without it, as a
// text drawn at the feature's own place.
std::shared_ptr<Text_placement> JSON_CIM_importer::import_text_placement_(JSON_parser& p)
{
  auto placement = std::make_shared<Text_placement>();
  import_property_set(p, s_text_placements, s_text_placement_count, *placement);
  // Tested after the value has been consumed, so the parser is in the right place for the caller
  // to go on even when null is returned.
  if (placement->get_type() == -1)
    return nullptr;
  return placement;
}

// Lets a caller hand over either a new parser, which has no token yet, or one already standing on
// the object within a larger document. Only the first is moved. Anything other than an opening
// brace throws, so a wrong starting point is told apart from an object that could not be read.
void start_on_object(JSON_parser& parser)
{
  if (parser.current_token() == JSON_iterator::no_token)
    parser.next_token();
  if (parser.current_token() != JSON_iterator::start_object)
    throw std::invalid_argument("Invalid JSON. Current token is not a start object");
}

} // namespace

// Throws if the parser is not on an object, and returns null if the object gives no symbol. When
// it returns, the parser is on the object's closing brace and the caller can read on from there. A
// new importer for each call starts the depth at 0.
std::shared_ptr<Symbol> import_symbol_from_JSON(JSON_parser& parser)
{
  start_on_object(parser);
  return JSON_CIM_importer().import_symbol_(parser);
}

// Empty text is no symbol and gives null. For any other text, exceptions from parsing or from an
// unreadable placed point symbol reach the caller, unlike in the text placement function that
// takes a string.
std::shared_ptr<Symbol> import_symbol_from_JSON(const std::string& text)
{
  if (text.empty())
    return nullptr;
  JSON_parser parser(text);
  return import_symbol_from_JSON(parser);
}

// Null means that the placement's kind is not known; a parser that is not on an object throws.
std::shared_ptr<Text_placement> import_text_placement_from_JSON(JSON_parser& parser)
{
  start_on_object(parser);
  return JSON_CIM_importer().import_text_placement_(parser);
}

std::shared_ptr<Text_placement> import_text_placement_from_JSON(const std::string& text)
{
  if (text.empty())
    return nullptr;
  // Here every exception becomes null, so a caller with a string cannot tell malformed text from a
  // placement of an unknown kind. Callers that need to know use the function that takes a parser.
  try {
    JSON_parser parser(text);
    return import_text_placement_from_JSON(parser);
  } catch (...) {
    return nullptr;
  }
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
