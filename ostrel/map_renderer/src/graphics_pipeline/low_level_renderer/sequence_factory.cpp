// The factory's dispatch by symbol type, composite symbols, the positions
// markers and texts are stamped at, and line sequences, which every fill's
// outline goes through too. Composite members each draw in a band of 64
// sub-orders of the third z-order key, so the fill-then-outline steps inside
// one member never interleave with the next member; a composite member takes
// a band for each of its own members, so that nesting one composite in
// another draws its layers in the order they draw on their own.
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "graphics_pipeline/cim_sequence_builder.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "common/exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/vector_pipeline.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Geo = Geometry::Geometry;

// The third key is a 16-bit integer, so counted from a base of 0 the bands up to 511 fit (511 * 64
// = 32704). One member's own steps must stay below 64 sub-orders, or they would reach into the
// band of the next member.
constexpr std::int16_t band_per_member = 64;

// Returned and not thrown here, so that each caller's own throw ends its path. It serves a null
// symbol as well as a kind the dispatch has no case for, and the header documents the message in
// exactly this spelling.
Common::Internal_error_exception unknown_symbol_type()
{
  return Common::Internal_error_exception("Uknown symbol type", Common::component_map_renderer);
}

// The bands a composite's member takes: one, or for a nested composite the
// bands of all its members (one at least, as an empty member takes). The
// next member starts above them: with one band each, a nested composite's
// later layers would share their keys with the members after it, and the
// buffer would order those by address.
int bands_of(const Symbol* symbol)
{
  // A null member still counts as one band. The composite builder skips it but moves on by the
  // same amount, so a hole in the list shifts no other member.
  if (!symbol || symbol->symbol_type() != Symbol_type::composite)
    return 1;
  // For members marker, composite of line and fill, text, the sum is 1 + 2 + 1 = 4, which puts the
  // text in band 3, above both layers of the nested composite.
  int bands = 0;
  for (const auto& member : static_cast<const Composite_symbol&>(*symbol).get_symbols())
    bands += bands_of(member.get());
  return std::max(bands, 1);
}

} // namespace

// Geometry that is null or empty calls the function zero times, so a builder that stamps through
// here ends up with no positions and needs no check of its own.
void for_each_position_(const std::shared_ptr<Geometry::Geometry>& geometry, bool at_centre,
                        const std::function<void(const Geometry::Point_2D&)>& function)
{
  if (!geometry || geometry->is_empty())
    return;
  const int type = geometry->get_geometry_type();
  if (type == Geo::enum_point) {
    function(static_cast<const Geometry::Point&>(*geometry).get_xy());
    return;
  }
  // The centre is that of the bounding box, not of the shape: an extent of 0 to 10 by 0 to 4 gives
  // (5, 2), which may lie outside a concave polygon. A multipoint is kept out because its points
  // are separate places, each to be stamped.
  if (at_centre && type != Geo::enum_multi_point) {
    Geometry::Envelope_2D envelope;
    geometry->query_envelope(envelope);
    function(Geometry::Point_2D((envelope.xmin + envelope.xmax) / 2,
                                (envelope.ymin + envelope.ymax) / 2));
    return;
  }
  // The cast below holds only for multi-vertex types. An envelope asked for without at_centre ends
  // here, with no call made.
  if (!Geo::is_multi_vertex(type))
    return;
  const auto& vertices = static_cast<const Geometry::Multi_vertex_geometry&>(*geometry);
  for (int i = 0, n = vertices.get_point_count(); i < n; ++i)
    function(vertices.get_xy(i));
}

// Private_key is a private type of the class, so the constructor can be public for make_shared
// while outside code still has to come through here.
std::shared_ptr<Sequence_factory>
Sequence_factory::create(const std::shared_ptr<Graphic_buffer>& buffer, double world_width,
                         double resolution, Sequence_factory_mode mode)
{
  return std::make_shared<Sequence_factory>(Private_key{}, buffer, world_width, resolution, mode);
}

Sequence_factory::Sequence_factory(Private_key, std::shared_ptr<Graphic_buffer> buffer,
                                   double world_width, double resolution,
                                   Sequence_factory_mode mode)
    : buffer_(std::move(buffer)), world_width_(world_width), resolution_(resolution), mode_(mode)
{
}

std::shared_ptr<Textures_manager> Sequence_factory::textures_() const
{
  return pipeline_()->textures_manager();
}

// A missing buffer and a buffer without a pipeline end in the same exception, so callers can use
// the result unchecked. Textures are reached through here too, which makes a build that needs a
// glyph fail early instead of working on a null manager.
std::shared_ptr<Vector_pipeline> Sequence_factory::pipeline_() const
{
  auto pipeline = buffer_ ? buffer_->pipeline() : nullptr;
  if (!pipeline)
    throw Common::Null_ptr_exception("The graphic buffer has no vector pipeline",
                                     Common::component_map_renderer);
  return pipeline;
}

// Alpha is applied here, once, on the outermost call. Texture font texts take it straight into
// their vertices; the other kinds are built at the colours' own alphas and faded afterwards as a
// whole group.
Sequence_factory::Group Sequence_factory::create(const std::shared_ptr<Symbol>& symbol,
                                                 const Geometry_ptr& geometry,
                                                 const Sequence_z_order& z_order, float angle,
                                                 int id, const Geometry::Point_2D& anchor,
                                                 Line_connector_mode connectors,
                                                 std::uint8_t alpha) const
{
  if (!symbol)
    throw unknown_symbol_type();
  if (symbol->symbol_type() == Symbol_type::texture_font) {
    // Built on the graphic's own symbol, which outlives the build: no count taken.
    const auto& text = static_cast<const Text_symbol&>(*symbol);
    return create_texture_font_(text, geometry, text.text(), text.text_info(), z_order, angle, id,
                                anchor, alpha);
  }
  Group group = create_opaque_(symbol, geometry, z_order, angle, id, anchor, connectors);
  // 255 is full strength, so the extra pass over the group is skipped. The group is tested first
  // because several builders return null when they have nothing to draw.
  if (group && alpha != 255)
    group->apply_alpha(alpha);
  return group;
}

Sequence_factory::Group Sequence_factory::create_opaque_(const std::shared_ptr<Symbol>& symbol,
                                                         const Geometry_ptr& geometry,
                                                         const Sequence_z_order& z_order,
                                                         float angle, int id,
                                                         const Geometry::Point_2D& anchor,
                                                         Line_connector_mode connectors) const
{
  // symbol_type() is trusted to match the real class, since the casts are static and unchecked; a
  // new kind needs its own case here. The cast also selects the typed overload of create. Lines
  // and fills are given no angle or anchor, as they follow the geometry itself.
  switch (symbol->symbol_type()) {
  case Symbol_type::simple_marker:
    return create(std::static_pointer_cast<Simple_marker_symbol>(symbol), geometry, z_order, angle,
                  id, anchor);
  case Symbol_type::picture_marker:
    return create(std::static_pointer_cast<Picture_marker_symbol>(symbol), geometry, z_order, angle,
                  id, anchor);
  case Symbol_type::text:
  case Symbol_type::texture_font: {
    auto text = std::static_pointer_cast<Text_symbol>(symbol);
    return create_with_overrides(text, geometry, text->text(), text->text_info(), z_order, angle,
                                 id, anchor);
  }
  case Symbol_type::simple_line:
    return create(std::static_pointer_cast<Simple_line_symbol>(symbol), geometry, z_order, id,
                  connectors);
  case Symbol_type::simple_fill:
    return create(std::static_pointer_cast<Simple_fill_symbol>(symbol), geometry, z_order, id,
                  connectors);
  case Symbol_type::picture_fill:
    return create(std::static_pointer_cast<Picture_fill_symbol>(symbol), geometry, z_order, id,
                  connectors);
  case Symbol_type::composite:
    return create(std::static_pointer_cast<Composite_symbol>(symbol), geometry, z_order, angle, id,
                  anchor, connectors);
  // CIM parts are built by their own builder, which is told the mode so that it can follow a
  // lines_only build. It gets the angle, but neither the anchor nor the connector mode.
  case Symbol_type::CIM: {
    CIM_sequence_builder builder(mode_);
    return builder.build(std::static_pointer_cast<CIM_symbol>(symbol)->parts(), buffer_,
                         world_width_, resolution_, angle, geometry, z_order, id);
  }
  default:
    throw unknown_symbol_type();
  }
}

// Builds each member through the public create and then lifts its sequences into the member's
// band. A nested composite has already spread its layers from 0, so lifting them again keeps their
// order: its second layer at 64, inside a composite at band 1, lands on 128, a band that bands_of
// has set aside for it.
Sequence_factory::Group Sequence_factory::create(const std::shared_ptr<Composite_symbol>& symbol,
                                                 const Geometry_ptr& geometry,
                                                 const Sequence_z_order& z_order, float angle,
                                                 int id, const Geometry::Point_2D& anchor,
                                                 Line_connector_mode connectors) const
{
  auto result = Multi_sequence::create(0);
  const auto& members = symbol->get_symbols();
  int band = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const int first_band = band;
    // Advanced before the member is looked at or built. Bands thus depend on the symbol alone, and
    // a member that is null or draws nothing leaves the keys of the others as they are, in a
    // lines_only build as in a full one.
    band += bands_of(members[i].get());
    if (!members[i])
      continue;
    // No alpha is passed, so it defaults to 255. The caller fades the finished group, and fading a
    // member here as well would count the alpha twice.
    Group group = create(members[i], geometry, z_order, angle, id, anchor, connectors);
    if (!group)
      continue;
    // Band 3 raises by 64 * 3 = 192, so a fill at 0 and its outline at 1 become 192 and 193.
    const auto raise = std::int16_t(band_per_member * std::int16_t(first_band));
    group->for_each([&](const Multi_sequence::Member& member) {
      Sequence_z_order order = member->z_order();
      order.tertiary = std::int16_t(order.tertiary + raise);
      member->change_z_order(order);
    });
    result->add(group);
  }
  // A lines_only build makes the lines of every member again, not just those with joins. Once the
  // group reports scale dependence, its lines are therefore all marked alike, whatever each was
  // given when it was built.
  if (result->scale_dependent())
    result->for_each([](const Multi_sequence::Member& member) {
      if (member->type() == sequence_type_line)
        member->set_scale_dependent(true);
    });
  return result;
}

Sequence_factory::Group Sequence_factory::create(const std::shared_ptr<Simple_line_symbol>& symbol,
                                                 const Geometry_ptr& geometry,
                                                 const Sequence_z_order& z_order, int id,
                                                 Line_connector_mode connectors) const
{
  // A line that cannot be drawn gives an empty group here, not a null one; callers have to accept
  // both.
  auto line = create_line_sequence(symbol, geometry, z_order, id, connectors);
  return line ? Multi_sequence::create(line) : Multi_sequence::create(0);
}

std::shared_ptr<Line_sequence> Sequence_factory::create_line_sequence(
    const std::shared_ptr<Simple_line_symbol>& symbol, const Geometry_ptr& geometry,
    const Sequence_z_order& z_order, int id, Line_connector_mode connectors) const
{
  // Checked here although the shared builder checks it too, because the symbol's colour is read
  // for the call below.
  if (!symbol)
    return nullptr;
  return create_line_sequence_(symbol, geometry, symbol->color(), z_order, id, connectors);
}

// The glyph depends on style and pixel width but not on colour, so lines that differ only in
// colour get the same pattern texture.
std::shared_ptr<Texture_glyph> Sequence_factory::line_glyph(const Simple_line_symbol& symbol) const
{
  const float width = symbol.width_pixels();
  // Written as a negated comparison so that a NaN width is refused along with zero and negative
  // ones.
  if (!(width > 0))
    return nullptr;
  return textures_()->get_line_glyph(symbol.style(), width);
}

std::shared_ptr<Line_sequence> Sequence_factory::create_line_sequence(
    const std::shared_ptr<Simple_line_symbol>& symbol, const std::shared_ptr<Texture_glyph>& glyph,
    const Geometry::Point_2D* points, int count, const Sequence_z_order& z_order, int id,
    Line_connector_mode connectors) const
{
  if (!symbol || !points || count <= 1)
    return nullptr;
  const bool single_segment = count == 2;
  // More than two points with joins wanted go through the geometry form, which finds the glyph by
  // itself. That is why the glyph passed in is tested only after this branch.
  if (!single_segment && joins_asked_(*symbol, connectors)) {
    // Joins are built from a geometry's parts.
    auto line = std::make_shared<Geometry::Polyline>();
    line->add_path(points, count, true);
    return create_line_sequence_(symbol, line, symbol->color(), z_order, id, connectors);
  }
  if (!glyph)
    return nullptr;
  // The extent must start empty, or the first merge would stretch it to include whatever it held
  // before. The local origin is then worked out from all the points, as the other form does from
  // the geometry.
  Geometry::Envelope_2D extent;
  extent.set_empty();
  for (int i = 0; i < count; ++i)
    extent.merge(points[i]);
  auto sequence =
      Line_sequence::create(glyph->mosaic(), Sequence::calc_local_origin(extent, world_width_),
                            world_width_, z_order, symbol->color(), std::uint32_t(id), 1);
  sequence->set_use_index_buffer(buffer_->use_index_buffer());
  sequence->set_scale_dependent(false);
  // Part starts with a closing end mark: five points give {0, 5}, one part covering vertices 0 to
  // 4.
  const int starts[2] = {0, count};
  sequence->add_lines_without_connectors(glyph, points, starts, 1, symbol->color(), resolution_);
  const bool solid = symbol->style() == Simple_line_symbol::Style::solid;
  const bool thin = symbol->width_points() <= 1.5f;
  // With more than two points, getting this far already means patterned and thin, as joins were
  // not asked for. Such a line would gain joins once they are; a single segment has no corner to
  // join and stays the same.
  sequence->set_selection_dependent(!solid && thin && !single_segment);
  return sequence;
}

// A solid line of 1 point gets joins and a dashed one of 1.5 points does not, but a dashed one of
// 2 points does, and so does any line under the always mode. The negated comparison lets a NaN
// width count as thick.
bool Sequence_factory::joins_asked_(const Simple_line_symbol& symbol,
                                    Line_connector_mode connectors)
{
  return symbol.style() == Simple_line_symbol::Style::solid || !(symbol.width_points() <= 1.5f) ||
         connectors == Line_connector_mode::always;
}

// The colour comes as its own argument so that a fill can draw the pipeline's default outline in
// the fill colour. Null means nothing to draw: a missing or empty geometry, a type without a path,
// a lone vertex or a width that yields no glyph.
std::shared_ptr<Line_sequence> Sequence_factory::create_line_sequence_(
    const std::shared_ptr<const Simple_line_symbol>& symbol, const Geometry_ptr& geometry,
    const Cim_rasterizer::Color_RGBA& color, const Sequence_z_order& z_order, int id,
    Line_connector_mode connectors) const
{
  if (!symbol || !geometry || geometry->is_empty())
    return nullptr;
  const int type = geometry->get_geometry_type();
  const bool multi_path = type == Geo::enum_polyline || type == Geo::enum_polygon;
  if (!multi_path && type != Geo::enum_envelope)
    return nullptr;
  if (multi_path && static_cast<const Geometry::Multi_path&>(*geometry).get_point_count() <= 1)
    return nullptr;
  auto glyph = line_glyph(*symbol);
  if (!glyph)
    return nullptr;
  auto sequence =
      Line_sequence::create(glyph->mosaic(), Sequence::calc_local_origin(geometry, world_width_),
                            world_width_, z_order, color, std::uint32_t(id), 1);
  sequence->set_use_index_buffer(buffer_->use_index_buffer());

  const bool solid = symbol->style() == Simple_line_symbol::Style::solid;
  const bool thin = symbol->width_points() <= 1.5f;
  const bool asked = joins_asked_(*symbol, connectors);
  // Stays false for an envelope, whose boundary has corners. For paths it holds while each part
  // has at most two vertices, and the loop stops at the first longer one.
  bool single_segments = false;
  if (multi_path) {
    const auto& paths = static_cast<const Geometry::Multi_path&>(*geometry);
    single_segments = true;
    for (int part = 0; part < paths.get_path_count() && single_segments; ++part)
      single_segments = paths.get_path_end(part) - paths.get_path_start(part) <= 2;
  }
  // One longer part is enough to send the whole geometry through the joined form: parts of 2 and 5
  // vertices are both added with connectors.
  const bool with_connectors = asked && !single_segments;
  const auto lines = Sequence::to_multi_path_(geometry);
  if (!lines)
    throw Common::Invalid_argument_exception("Invalid geometry type for line sequence",
                                             Common::component_map_renderer);
  if (with_connectors) {
    sequence->set_scale_dependent(true);
    sequence->add_lines_with_connectors(glyph, *lines, color, resolution_);
  } else {
    sequence->set_scale_dependent(false);
    sequence->add_lines_without_connectors(glyph, *lines, color, resolution_);
  }
  // A thin patterned line gains connectors when selected.
  sequence->set_selection_dependent(!solid && thin && !(!with_connectors && single_segments));
  return sequence;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
