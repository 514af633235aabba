// The symbol model's JSON writer: one pass over the model appending to the
// caller's string, no intermediate tree. Members follow the reader's
// tables; a member with nothing to say is left out together with its
// comma. Numbers that JSON cannot hold (NaN, infinities) are left out too,
// so that what is written always reads back.
#include "cim_rasterizer/json_export.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/property_set_json.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "common/json_writer.h"
#include "common/string_utils.h"
#include "geometry/envelope.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/point.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {

using Geometry_type = Geometry::Geometry::Geometry_type;
constexpr Geometry_type point_type = Geometry::Geometry::enum_point;
constexpr Geometry_type polyline_type = Geometry::Geometry::enum_polyline;
constexpr Geometry_type polygon_type = Geometry::Geometry::enum_polygon;

// Forms a symbol is written in.
enum class Form { natural, point, line, polygon, text };

// Names are literals: as views their lengths are known where they are
// written, so appending them costs no scan. A member is put together in a
// local buffer, name and value, and appended in one step: the document is
// made of many short pieces, and each append has a cost of its own.
constexpr std::size_t member_buffer_size = 96;

// Writes ,"name": into the buffer (which has room); returns the end.
char* write_member(std::string_view name, char* p)
{
  p[0] = ',';
  p[1] = '"';
  std::memcpy(p + 2, name.data(), name.size());
  p[name.size() + 2] = '"';
  p[name.size() + 3] = ':';
  return p + name.size() + 4;
}

void member(std::string_view name, std::string& out)
{
  char buffer[member_buffer_size];
  if (name.size() + 4 > sizeof buffer) {
    out += ",\"";
    out.append(name.data(), name.size());
    out += "\":";
    return;
  }
  out.append(buffer, static_cast<std::size_t>(write_member(name, buffer) - buffer));
}

// Whether the member's name and a value of at most `value` characters fit
// the local buffer.
bool fits(std::string_view name, std::size_t value)
{
  return name.size() + 4 + value <= member_buffer_size;
}

void export_bool(std::string_view name, bool value, std::string& out)
{
  if (!value)
    return;
  member(name, out);
  out += "true";
}

// A flag whose reader takes true when the member is missing: false has to
// be written, or the symbol read back from the text would have it set.
void export_bool_of_true_default(std::string_view name, bool value, std::string& out)
{
  member(name, out);
  out += value ? "true" : "false";
}

void export_int32(std::string_view name, int value, std::string& out)
{
  if (value == 0)
    return;
  char buffer[member_buffer_size];
  if (!fits(name, 11)) {
    member(name, out);
    Common::String_utils::append_int32(value, out);
    return;
  }
  char* p = write_member(name, buffer);
  p = std::to_chars(p, buffer + sizeof buffer, value).ptr;
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

// A whole number whose reader takes another value than 0 when the member
// is missing: 0 has to be written, or the symbol read back from the text
// would have that other value.
void export_int32_of_nonzero_default(std::string_view name, int value, std::string& out)
{
  if (value != 0) {
    export_int32(name, value, out);
    return;
  }
  member(name, out);
  out += '0';
}

// The reader takes a number member from a 32-bit integer or a number with a
// fraction or exponent, never from a longer integer: a whole value beyond
// the 32-bit range that %.17g prints as plain digits gets a fraction of
// ".0", the same number, so that what is written reads back.
bool needs_a_fraction(double value)
{
  return value == std::trunc(value) &&
         (value < std::numeric_limits<std::int32_t>::min() ||
          value > std::numeric_limits<std::int32_t>::max()) &&
         std::fabs(value) < 1e17;
}

void export_double(std::string_view name, double value, std::string& out)
{
  if (value == 0 || !std::isfinite(value))
    return;
  char buffer[member_buffer_size];
  if (!fits(name, 34)) {
    member(name, out);
    Common::String_utils::append_double(value, 17, out);
    if (needs_a_fraction(value))
      out += ".0";
    return;
  }
  char* p = write_member(name, buffer);
  // Whole numbers below 1e15 print as their integer under %.17g.
  if (std::fabs(value) < 1e15 && value == std::trunc(value))
    p = std::to_chars(p, buffer + sizeof buffer, static_cast<std::int64_t>(value)).ptr;
  else
    p = Common::JSON_string_writer::write_number(value, 17, p);
  if (needs_a_fraction(value)) {
    *p++ = '.';
    *p++ = '0';
  }
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

// As for whole numbers: a number member whose missing value is not 0 is
// written when 0 (of either sign, as the same 0). Numbers JSON cannot hold
// are still left out; the reader takes them as missing.
void export_double_of_nonzero_default(std::string_view name, double value, std::string& out)
{
  if (value != 0) {
    export_double(name, value, out);
    return;
  }
  member(name, out);
  out += '0';
}

void export_string(std::string_view name, const std::string& value, std::string& out)
{
  if (value.empty())
    return;
  char buffer[member_buffer_size];
  if (!fits(name, 6 * value.size() + 2)) {
    member(name, out);
    Common::JSON_string_writer::append_quote(value, out);
    return;
  }
  char* p = write_member(name, buffer);
  p = Common::JSON_string_writer::write_quote(value.data(), value.size(), p);
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

void export_enum(std::string_view name, const Property_enum_def* table, int value, std::string& out)
{
  const char* text = enum_name_of(table, value);
  const std::string_view view = text ? std::string_view(text) : std::string_view();
  char buffer[member_buffer_size];
  if (!fits(name, view.size() + 2)) {
    member(name, out);
    out += '"';
    out.append(view.data(), view.size());
    out += '"';
    return;
  }
  char* p = write_member(name, buffer);
  *p++ = '"';
  std::memcpy(p, view.data(), view.size());
  p += view.size();
  *p++ = '"';
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

// Colours are the commonest member: [r,g,b,a] written into the buffer.
char* write_color(Color_RGBA c, char* p)
{
  *p++ = '[';
  for (const std::uint8_t byte : {c.r, c.g, c.b, c.a}) {
    if (byte >= 100)
      *p++ = char('0' + byte / 100);
    if (byte >= 10)
      *p++ = char('0' + byte / 10 % 10);
    *p++ = char('0' + byte % 10);
    *p++ = ',';
  }
  p[-1] = ']';
  return p;
}

void export_color(std::string_view name, Color_RGBA c, std::string& out)
{
  char buffer[member_buffer_size];
  if (!fits(name, 17)) {
    member(name, out);
    char color[17];
    out.append(color, static_cast<std::size_t>(write_color(c, color) - color));
    return;
  }
  char* p = write_color(c, write_member(name, buffer));
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

// The geometry writer's flags for two digits fewer than all 17.
constexpr int fifteen_digits = 0x4000;

// The operator's text goes through a scratch string the writer keeps, so
// that a document of many markers allocates once.
void export_geometry(std::string_view name, const Geometry::Geometry* g, std::string& scratch,
                     std::string& out)
{
  if (!g || g->is_empty())
    return;
  static const auto op = Geometry::Operator_export_to_JSON::local();
  if (!op)
    return;
  // Coordinates take 15 digits, at which the largest doubles round up to a
  // text beyond every double that reads back as infinite: a geometry with
  // such a coordinate is written with all 17 digits.
  op->execute(fifteen_digits, g, nullptr, scratch, nullptr);
  if (scratch.find("1.79769313486232e+308") != std::string::npos)
    op->execute(0, g, nullptr, scratch, nullptr);
  member(name, out);
  out += scratch;
}

void export_color_substitutions(const Color_substitutions& list, std::string& out)
{
  member("colorSubstitutions", out);
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i)
      out += ',';
    out += "{\"type\":\"CIMColorSubstitution\"";
    export_color("oldColor", list[i].first, out);
    export_color("newColor", list[i].second, out);
    out += '}';
  }
  out += ']';
}

// The member with a comma-separated array of the elements that were
// written; each writer says whether it wrote anything.
template <class Range, class F>
void export_array(std::string_view name, const Range& range, std::string& out, F&& write)
{
  member(name, out);
  out += '[';
  bool first = true;
  for (const auto& element : range) {
    const std::size_t start = out.size();
    if (!first)
      out += ',';
    if (write(element))
      first = false;
    else
      out.resize(start);
  }
  out += ']';
}

void export_property_set_member(std::string_view name, const Property_set* set,
                                const Property_set_def* table, unsigned count, std::string& out)
{
  if (!set)
    return;
  const std::size_t start = out.size();
  member(name, out);
  const std::size_t value_start = out.size();
  export_property_set(*set, table, count, out);
  if (out.size() == value_start)
    out.resize(start);
}

void export_effects(const Effect_list& effects, std::string& out)
{
  if (effects.get_effect_count() == 0)
    return;
  export_array("effects", effects.effects(), out, [&](const std::shared_ptr<Geometric_effect>& e) {
    if (!e)
      return false;
    const std::size_t start = out.size();
    export_property_set(*e, s_CIM_geometric_effects, s_CIM_geometric_effect_count, out);
    return out.size() != start;
  });
}

int to_text_h_alignment(int stored)
{
  return stored >= 0 && stored <= 3 ? stored : 1;
}

int to_text_v_alignment(int stored)
{
  switch (stored) {
  case Text_info::bottom:
    return Text_layer::v_bottom;
  case Text_info::top:
    return Text_layer::v_top;
  case Text_info::baseline:
    return Text_layer::v_baseline;
  default:
    return Text_layer::v_center;
  }
}

class Writer {
public:
  explicit Writer(std::string& out) : out_(out) {}
  bool symbol(const Symbol& s, Form form);
  // The member, when the symbol has a form to write.
  void symbol_member(std::string_view name, const std::shared_ptr<Symbol>& s, Form form);

private:
  bool layer(const Symbol_layer& l);
  void stroke_layer(const Stroke_layer& l);
  bool fill_layer(const Fill_layer& l);
  bool marker_layer(const Marker_layer& l);
  void marker_properties(const Marker& m, const Marker_layer& l);
  void placed_points_layer(const Marker_layer& l);
  void text_content(const Text_layer& t);
  void group_layer(const Group_layer& g);
  // False, with nothing written, for a marker pattern without a symbol.
  bool pattern_member(std::string_view name, const Pattern& p);
  void layers_member(const Symbol& s);

  std::string& out_;
  std::string geometry_text_;
  int depth_ = 0;
};

void Writer::symbol_member(std::string_view name, const std::shared_ptr<Symbol>& s, Form form)
{
  if (!s)
    return;
  const std::size_t start = out_.size();
  member(name, out_);
  if (!symbol(*s, form))
    out_.resize(start);
}

bool Writer::symbol(const Symbol& s, Form form)
{
  // Documents deeper than the reader takes are not written either.
  if (depth_ >= max_symbol_depth)
    return false;
  ++depth_;
  const std::size_t start = out_.size();
  const bool reference = form == Form::natural && s.m_is_reference;
  if (reference) {
    out_ += "{\"type\":\"CIMSymbolReference\"";
    export_string("name", s.m_name, out_);
    out_ += ",\"symbol\":";
  }
  if (form == Form::natural) {
    switch (s.m_symbol_type) {
    case Symbol::symbol_point:
      form = Form::point;
      break;
    case Symbol::symbol_line:
      form = Form::line;
      break;
    case Symbol::symbol_polygon:
      form = Form::polygon;
      break;
    case Symbol::symbol_text:
      form = Form::text;
      break;
    case Symbol::symbol_unset:
      if (s.get_layer_count() == 1 && s.get_layer(0) &&
          s.get_layer(0)->get_symbol_layer_type() == Symbol_layer::symbol_layer_text)
        form = Form::text;
      else if (can_render_type(s, point_type))
        form = Form::point;
      else if (can_render_type(s, polyline_type))
        form = Form::line;
      else if (can_render_type(s, polygon_type))
        form = Form::polygon;
      break;
    }
  }
  bool written = true;
  switch (form) {
  case Form::point:
  case Form::line:
  case Form::polygon:
    out_ += form == Form::point  ? "{\"type\":\"CIMPointSymbol\""
            : form == Form::line ? "{\"type\":\"CIMLineSymbol\""
                                 : "{\"type\":\"CIMPolygonSymbol\"";
    export_effects(s, out_);
    layers_member(s);
    out_ += '}';
    break;
  case Form::text: {
    // Only a text layer at index 0 has a text form.
    const auto first = s.get_layer_count() > 0 ? s.get_layer(0) : nullptr;
    if (!first || first->get_symbol_layer_type() != Symbol_layer::symbol_layer_text) {
      written = false;
      break;
    }
    out_ += "{\"type\":\"CIMTextSymbol\"";
    text_content(static_cast<const Text_layer&>(*first));
    out_ += '}';
    break;
  }
  default:
    written = false;
  }
  --depth_;
  if (!written) {
    // Inside a reference a missing form leaves the member out.
    if (!reference) {
      out_.resize(start);
      return false;
    }
    out_.resize(out_.size() - std::string(",\"symbol\":").size());
  }
  if (reference)
    out_ += '}';
  return true;
}

void Writer::layers_member(const Symbol& s)
{
  member("symbolLayers", out_);
  out_ += '[';
  bool first = true;
  for (unsigned i = s.get_layer_count(); i-- > 0;) {
    const auto l = s.get_layer(i);
    if (!l)
      continue;
    const std::size_t start = out_.size();
    if (!first)
      out_ += ',';
    if (layer(*l))
      first = false;
    else
      out_.resize(start);
  }
  out_ += ']';
}

bool Writer::layer(const Symbol_layer& l)
{
  switch (l.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_fill:
    return fill_layer(static_cast<const Fill_layer&>(l));
  case Symbol_layer::symbol_layer_stroke:
    stroke_layer(static_cast<const Stroke_layer&>(l));
    return true;
  case Symbol_layer::symbol_layer_marker:
    return marker_layer(static_cast<const Marker_layer&>(l));
  case Symbol_layer::symbol_layer_text:
    out_ += "{\"type\":\"CIMTextLayer\"";
    text_content(static_cast<const Text_layer&>(l));
    out_ += '}';
    return true;
  case Symbol_layer::symbol_layer_group:
    group_layer(static_cast<const Group_layer&>(l));
    return true;
  }
  return false;
}

bool Writer::fill_layer(const Fill_layer& l)
{
  if (!l.m_pattern)
    return false;
  // A fill of a pattern that cannot be written reads back as a fill without
  // one, which is not written either.
  const std::size_t start = out_.size();
  out_ += "{\"type\":\"CIMFill\"";
  export_effects(l, out_);
  if (!pattern_member("pattern", *l.m_pattern)) {
    out_.resize(start);
    return false;
  }
  out_ += '}';
  return true;
}

void Writer::stroke_layer(const Stroke_layer& l)
{
  out_ += "{\"type\":\"CIMFilledStroke\"";
  export_effects(l, out_);
  if (const auto& s = l.m_stroke) {
    export_double("width", s->m_width, out_);
    // A stroke of a pattern that cannot be written reads back as one of a
    // solid pattern of its colour.
    if (!pattern_member("pattern", *s->pattern()))
      pattern_member("pattern", Solid_pattern(s->color()));
    export_enum("capStyle", s_caps, static_cast<int>(s->m_cap), out_);
    export_enum("joinStyle", s_joins, static_cast<int>(s->m_join), out_);
    export_double_of_nonzero_default("miterLimit", s->m_miter_limit, out_);
    export_enum("alignment", s_stroke_alignments, s->m_alignment, out_);
    export_enum("lineStyle3D", s_line_style_3D, s->m_line_style_3D, out_);
    export_bool_of_true_default("patternFollowsStroke", s->m_pattern_follows_stroke, out_);
  }
  out_ += '}';
}

void Writer::marker_properties(const Marker& m, const Marker_layer& l)
{
  export_double("size", m.m_size, out_);
  export_double("rotation", m.m_rotation, out_);
  export_bool("rotateClockwise", m.m_rotate_clockwise, out_);
  // A relative anchor is written as stored, its fractions beyond one as
  // the percentages the reader turns back into them; the vector marker's
  // resolved anchor would be read as relative a second time.
  Geometry::Point_2D anchor = m.anchor_point();
  if (m.m_anchor_point_units == Marker::anchor_relative) {
    anchor = m.m_anchor_point;
    if (std::fabs(anchor.x) > 1)
      anchor.x *= 100;
    if (std::fabs(anchor.y) > 1)
      anchor.y *= 100;
  }
  if (std::isfinite(anchor.x) && std::isfinite(anchor.y)) {
    const Geometry::Point point(anchor.x, anchor.y);
    export_geometry("anchorPoint", &point, geometry_text_, out_);
  }
  export_enum("anchorPointUnits", s_symbol_units, m.m_anchor_point_units, out_);
  export_bool("scaleStrokesAndFills", m.m_scale_strokes_and_fills, out_);
  export_double("angleX", m.m_angle_x, out_);
  export_double("angleY", m.m_angle_y, out_);
  export_double("offsetX", m.m_offset_x, out_);
  export_double("offsetY", m.m_offset_y, out_);
  export_double("offsetZ", m.m_offset_z, out_);
  export_enum("dominantSizeAxis3D", s_dominant_size_axis_3D, m.m_dominant_size_axis_3D, out_);
  export_property_set_member("textPlacement", l.m_text_placement.get(), s_text_placements,
                             s_text_placement_count, out_);
  export_property_set_member("alignment", l.m_alignment.get(), s_alignments, s_alignment_count,
                             out_);
}

bool Writer::marker_layer(const Marker_layer& l)
{
  const auto& marker = l.m_marker;
  if (!marker)
    return false;
  if (l.m_marker_placement && l.m_marker_placement->get_type() != marker_placement_on_point) {
    placed_points_layer(l);
    return true;
  }
  switch (marker->get_marker_type()) {
  case Marker::marker_simple: {
    const auto& m = static_cast<const Simple_marker&>(*marker);
    out_ += "{\"type\":\"CIMSimpleMarker\"";
    export_effects(l, out_);
    marker_properties(m, l);
    export_color("fillColor", m.m_fill_color, out_);
    export_color("outlineColor", m.m_outline_color, out_);
    export_double("outlineWidth", m.m_outline_width, out_);
    export_enum("simpleMarkerType", s_simple_marker_type, m.m_type, out_);
    break;
  }
  case Marker::marker_vector: {
    const auto& m = static_cast<const Vector_marker&>(*marker);
    out_ += "{\"type\":\"CIMVectorMarker\"";
    export_effects(l, out_);
    marker_properties(m, l);
    if (!m.m_frame.is_empty()) {
      const Geometry::Envelope frame(m.m_frame);
      export_geometry("frame", &frame, geometry_text_, out_);
    }
    // The reader drops a graphic without its geometry or its symbol, so
    // such a graphic (an empty geometry, a symbol of no form) is not
    // written either: the symbol read back would lack it.
    member("markerGraphics", out_);
    out_ += '[';
    bool first = true;
    for (std::size_t i = 0; i < m.get_graphic_count(); ++i) {
      const std::size_t start = out_.size();
      if (!first)
        out_ += ',';
      out_ += "{\"type\":\"CIMMarkerGraphic\"";
      const std::size_t before_geometry = out_.size();
      export_geometry("geometry", m.get_graphic_geometry(i).get(), geometry_text_, out_);
      const std::size_t before_symbol = out_.size();
      symbol_member("symbol", m.get_graphic_symbol(i), Form::natural);
      if (before_geometry == before_symbol || before_symbol == out_.size()) {
        out_.resize(start);
        continue;
      }
      out_ += '}';
      first = false;
    }
    out_ += ']';
    break;
  }
  case Marker::marker_character: {
    const auto& m = static_cast<const Character_marker&>(*marker);
    out_ += "{\"type\":\"CIMCharacterMarker\"";
    export_effects(l, out_);
    marker_properties(m, l);
    export_string("fontFamilyName", m.m_font_family_name, out_);
    export_string("fontStyleName", m.m_font_style_name, out_);
    export_int32_of_nonzero_default("characterIndex", m.m_character_index, out_);
    symbol_member("symbol", m.m_symbol, Form::polygon);
    export_double_of_nonzero_default("scaleX", m.m_scale_x, out_);
    export_double_of_nonzero_default("depth3D", m.m_depth_3D, out_);
    export_bool_of_true_default("veritcalOrientation3D", m.m_vertical_orientation_3D, out_);
    break;
  }
  case Marker::marker_picture: {
    const auto& m = static_cast<const Picture_marker&>(*marker);
    out_ += "{\"type\":\"CIMPictureMarker\"";
    export_effects(l, out_);
    marker_properties(m, l);
    export_string("url", m.m_url, out_);
    export_enum("textureFilter", s_texture_filter, m.m_texture_filter, out_);
    export_double_of_nonzero_default("scaleX", m.m_scale_x, out_);
    export_bool_of_true_default("invertBackfaceTexture", m.m_invert_backface_texture, out_);
    export_color_substitutions(m.m_color_substitutions, out_);
    break;
  }
  default:
    return false;
  }
  out_ += '}';
  return true;
}

// The numbers a placed-point layer writes of its marker, which the reader
// passes over.
bool same_placed_numbers(const Marker& a, const Marker& b)
{
  return a.m_size == b.m_size && a.m_rotation == b.m_rotation && a.m_angle_x == b.m_angle_x &&
         a.m_angle_y == b.m_angle_y;
}

// A vector marker of one point graphic stands for that graphic's symbol
// when the reader gives back a marker from that symbol, written alone,
// that is written the same way: from a symbol of other than one layer it
// makes a new vector marker of it; from a symbol of one marker layer it
// takes the layer's marker and nothing else, so that the symbol and the
// layer must hold nothing more (effects, a placement, a text placement or
// an alignment), and the marker must not stand for a symbol in its turn,
// or the text read back would be written shorter. The marker given back
// must also have the numbers the placed-point layer writes of this one.
std::shared_ptr<Symbol> symbol_standing_for(const Marker& marker)
{
  if (marker.get_marker_type() != Marker::marker_vector)
    return nullptr;
  const auto& v = static_cast<const Vector_marker&>(marker);
  if (v.get_graphic_count() != 1 || !v.get_graphic_geometry(0) ||
      v.get_graphic_geometry(0)->get_geometry_type() != point_type)
    return nullptr;
  auto symbol = v.get_graphic_symbol(0);
  if (!symbol)
    return nullptr;
  if (symbol->get_layer_count() != 1) {
    static const Vector_marker made_by_the_reader;
    return same_placed_numbers(v, made_by_the_reader) ? symbol : nullptr;
  }
  const auto layer = symbol->get_layer(0);
  if (!layer || layer->get_symbol_layer_type() != Symbol_layer::symbol_layer_marker ||
      symbol->get_effect_count() != 0 || layer->get_effect_count() != 0)
    return nullptr;
  const auto& m = static_cast<const Marker_layer&>(*layer);
  if (!m.m_marker || m.m_text_placement || m.m_alignment ||
      (m.m_marker_placement && m.m_marker_placement->get_type() != marker_placement_on_point) ||
      !same_placed_numbers(v, *m.m_marker) || symbol_standing_for(*m.m_marker))
    return nullptr;
  return symbol;
}

void Writer::placed_points_layer(const Marker_layer& l)
{
  const Marker& marker = *l.m_marker;
  out_ += "{\"type\":\"CIMPlacedPointSymbols\"";
  export_effects(l, out_);
  std::shared_ptr<Symbol> point_symbol = symbol_standing_for(marker);
  if (!point_symbol) {
    point_symbol = std::make_shared<Symbol>();
    auto inner = std::make_shared<Marker_layer>();
    inner->m_marker = l.m_marker;
    point_symbol->add_layer(inner);
  }
  member("pointSymbols", out_);
  out_ += '[';
  symbol(*point_symbol, Form::point);
  out_ += ']';
  export_property_set_member("pointSymbolPlacementEffect", l.m_marker_placement.get(),
                             s_CIM_marker_placements, s_CIM_marker_placement_count, out_);
  export_double("size", marker.m_size, out_);
  export_double("rotation", marker.m_rotation, out_);
  export_double("angleX", marker.m_angle_x, out_);
  export_double("angleY", marker.m_angle_y, out_);
  out_ += '}';
}

void Writer::text_content(const Text_layer& t)
{
  export_string("fontFamilyName", t.m_font.family_name, out_);
  export_string("fontStyleName", t.font_style_name(), out_);
  symbol_member("symbol", t.fill_symbol(), Form::polygon);
  export_enum("horizontalAlignment", s_text_horizontal_alignment,
              to_text_h_alignment(t.m_text_info.horizontal_alignment), out_);
  export_enum("verticalAlignment", s_text_vertical_alignment,
              to_text_v_alignment(t.m_text_info.vertical_alignment), out_);
  export_enum("textCase", s_text_case, t.m_text_case, out_);
  export_enum("textDirection", s_text_direction, t.text_direction(), out_);
  export_double_of_nonzero_default("height", t.height(), out_);
  export_double_of_nonzero_default("letterWidth", t.m_letter_width, out_);
  export_bool("strikethrough", (t.m_font.style & Font_info::strikethrough) != 0, out_);
  export_bool("underline", (t.m_font.style & Font_info::underline) != 0, out_);
  export_double("lineGap", t.m_line_gap, out_);
  export_double("wordSpacing", t.m_word_spacing, out_);
  export_double("letterSpacing", t.m_letter_spacing, out_);
  export_double("xOffset", t.m_x_offset, out_);
  export_double("yOffset", t.m_y_offset, out_);
  export_double("angle", t.m_angle, out_);
  export_string("text", t.m_text, out_);
  export_property_set_member("textPlacement", t.m_text_placement.get(), s_text_placements,
                             s_text_placement_count, out_);
  export_property_set_member("alignment", t.m_alignment.get(), s_alignments, s_alignment_count,
                             out_);
}

void Writer::group_layer(const Group_layer& g)
{
  out_ += "{\"type\":\"CIMGroupLayer\"";
  member("symbolLayers", out_);
  out_ += '[';
  bool first = true;
  if (depth_ < max_symbol_depth) {
    ++depth_;
    for (std::size_t i = 0; i < g.get_layer_count(); ++i) {
      const auto l = g.get_layer(i);
      if (!l)
        continue;
      const std::size_t start = out_.size();
      if (!first)
        out_ += ',';
      if (layer(*l))
        first = false;
      else
        out_.resize(start);
    }
    --depth_;
  }
  out_ += ']';
  export_property_set_member("alignment", g.m_alignment.get(), s_alignments, s_alignment_count,
                             out_);
  out_ += '}';
}

bool Writer::pattern_member(std::string_view name, const Pattern& p)
{
  switch (p.get_pattern_type()) {
  case Pattern::pattern_solid:
    member(name, out_);
    out_ += "{\"type\":\"CIMSolidPattern\"";
    export_color("color", static_cast<const Solid_pattern&>(p).m_color, out_);
    break;
  case Pattern::pattern_hatch: {
    const auto& h = static_cast<const Hatch_pattern&>(p);
    member(name, out_);
    out_ += "{\"type\":\"CIMHatchPattern\"";
    symbol_member("lineSymbol", h.explicit_line_symbol(), Form::natural);
    export_double("rotation", h.m_rotation, out_);
    export_double("separation", h.m_separation, out_);
    export_double("offsetX", h.m_offset_x, out_);
    export_double("offsetY", h.m_offset_y, out_);
    break;
  }
  case Pattern::pattern_marker: {
    // Written in the form the reader takes. Without a symbol to draw it
    // would read back as no pattern (a null member is passed over), so its
    // layer writes what it is without it.
    const auto& m = static_cast<const Marker_pattern&>(p);
    const std::size_t start = out_.size();
    member(name, out_);
    out_ += "{\"type\":\"CIMMarkerPattern\"";
    const std::size_t before_symbol = out_.size();
    symbol_member("symbol", m.m_point_symbol, Form::natural);
    if (out_.size() == before_symbol) {
      out_.resize(start);
      return false;
    }
    export_property_set_member("markerPlacement", m.m_placement.get(), s_CIM_marker_placements,
                               s_CIM_marker_placement_count, out_);
    break;
  }
  case Pattern::pattern_gradient: {
    const auto& g = static_cast<const Gradient_pattern&>(p);
    member(name, out_);
    out_ += "{\"type\":\"CIMGradientPattern\"";
    export_double_of_nonzero_default("angle", g.m_angle, out_);
    export_enum("gradientMethod", s_gradient_pattern_style, g.m_gradient_method, out_);
    export_double_of_nonzero_default("gradientSize", g.m_gradient_size, out_);
    export_enum("gradientSizeUnits", s_gradient_pattern_size_units, g.m_gradient_size_units, out_);
    export_enum("gradientType", s_gradient_pattern_type, g.m_gradient_type, out_);
    export_int32_of_nonzero_default("interval", g.m_interval, out_);
    break;
  }
  case Pattern::pattern_tiled: {
    const auto& t = static_cast<const Tiled_pattern&>(p);
    member(name, out_);
    out_ += "{\"type\":\"CIMTiledPattern\"";
    export_string("url", t.m_url, out_);
    export_double("rotation", t.m_rotation, out_);
    export_double("offsetX", t.m_offset_x, out_);
    export_double("offsetY", t.m_offset_y, out_);
    export_double_of_nonzero_default("scaleX", t.m_scale_x, out_);
    export_double_of_nonzero_default("height", t.m_height, out_);
    export_double("shearX", t.m_shear_x, out_);
    export_double("shearY", t.m_shear_y, out_);
    export_enum("textureFilter", s_texture_filter, t.m_texture_filter, out_);
    export_enum("wrapX", s_tiled_pattern_wrap_mode, t.m_wrap_x, out_);
    export_enum("wrapY", s_tiled_pattern_wrap_mode, t.m_wrap_y, out_);
    export_color("tintColor", t.m_tint_color, out_);
    export_double("textureColorMixRatio", t.m_texture_color_mix_ratio, out_);
    if (!t.m_color_substitutions.empty())
      export_color_substitutions(t.m_color_substitutions, out_);
    break;
  }
  default:
    return true; // textures have no JSON form
  }
  out_ += '}';
  return true;
}

bool accepts_line_or_area(Geometry_type type)
{
  return type == polyline_type || type == polygon_type;
}

} // namespace

bool export_symbol_to_JSON(const Symbol& symbol, std::string& out)
{
  return Writer(out).symbol(symbol, Form::natural);
}

bool export_symbol_to_JSON(const std::shared_ptr<Symbol>& symbol, std::string& out)
{
  return symbol && export_symbol_to_JSON(*symbol, out);
}

void export_text_placement_to_JSON(const Text_placement& placement, std::string& out)
{
  export_property_set(placement, s_text_placements, s_text_placement_count, out);
}

Geometry_type can_render_type(const Geometric_effect& effect, Geometry_type type)
{
  const Geometry_type none = Geometry::Geometry::enum_unknown;
  switch (effect.get_type()) {
  case 10:
  case 20:
  case 27:
  case 28:
  case 31:
    return accepts_line_or_area(type) ? type : none;
  case 11:
  case 13:
  case 18:
  case 24:
    return type == polyline_type ? polyline_type : none;
  case 12:
  case 15:
    return type == polygon_type ? polygon_type : none;
  case 14:
  case 29:
    return accepts_line_or_area(type) ? polyline_type : none;
  case 16:
    return accepts_line_or_area(type) ? polygon_type : none;
  case 19:
  case 25:
  case 26:
    return type;
  case 22:
    return type == point_type ? polyline_type : none;
  case 23:
    return type == point_type ? polygon_type : none;
  case 30:
    return type == polyline_type ? polygon_type : none;
  default:
    return none;
  }
}

bool can_render_type(const Marker_placement* placement, Geometry_type type)
{
  if (!placement)
    return true;
  switch (placement->get_type()) {
  case 101:
  case 102:
    return type == polyline_type;
  case 103:
  case 107:
  case 109:
    return type == polygon_type;
  case 105:
    return type == point_type;
  case 100:
  case 104:
  case 106:
  case 108:
  case 110:
    return accepts_line_or_area(type);
  default:
    return false;
  }
}

bool can_render_type(const Text_placement* placement, Geometry_type type)
{
  if (!placement)
    return type == point_type;
  switch (placement->get_type()) {
  case 200:
    return true;
  case 201:
    return accepts_line_or_area(type);
  case 202:
    return type == polygon_type;
  default:
    return false;
  }
}

namespace {

bool through_effects(const Effect_list& effects, Geometry_type& type)
{
  for (const auto& effect : effects.effects()) {
    if (!effect)
      continue;
    type = can_render_type(*effect, type);
    if (type == Geometry::Geometry::enum_unknown)
      return false;
  }
  return true;
}

} // namespace

bool can_render_type(const Symbol_layer& layer, Geometry_type type)
{
  if (!through_effects(layer, type))
    return false;
  switch (layer.get_symbol_layer_type()) {
  case Symbol_layer::symbol_layer_fill:
    return type == polygon_type;
  case Symbol_layer::symbol_layer_stroke:
    return accepts_line_or_area(type);
  case Symbol_layer::symbol_layer_marker:
    return can_render_type(static_cast<const Marker_layer&>(layer).m_marker_placement.get(), type);
  case Symbol_layer::symbol_layer_text:
    return can_render_type(static_cast<const Text_layer&>(layer).m_text_placement.get(), type);
  case Symbol_layer::symbol_layer_group:
    return type == point_type;
  }
  return false;
}

bool can_render_type(const Symbol& symbol, Geometry_type type)
{
  if (!through_effects(symbol, type))
    return false;
  for (unsigned i = 0; i < symbol.get_layer_count(); ++i) {
    const auto layer = symbol.get_layer(i);
    if (layer && !can_render_type(*layer, type))
      return false;
  }
  return true;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
