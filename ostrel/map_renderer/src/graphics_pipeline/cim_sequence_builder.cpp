// The layered-symbol builder. One point of a symbol is px(1) x resolution
// map units, so the walk's sizes in points become map distances at the
// build resolution; markers and texts are then stamped as pixel-sized glyphs
// at their map positions. A marker glyph is named after its part and marker
// (and the part's scale on points), so every graphic drawing the same part
// shares one glyph.
#include "graphics_pipeline/cim_sequence_builder.h"

#include "graphics_pipeline/low_level_renderer/area_sequence.h"
#include "graphics_pipeline/low_level_renderer/glyph_rasterizer.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/symbol.h"
#include "common/exception.h"
#include "geometry/angle_utils.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/symbol_transformation.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/vector_pipeline.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Geometry::Point_2D;
using Geo = Geometry::Geometry;

constexpr Cim_rasterizer::Color_RGBA white{255, 255, 255, 255};
constexpr double degrees_per_radian = 57.29577951308232;
constexpr std::uint32_t stroke_pattern = Textures_manager::line_glyph;
constexpr std::uint32_t fill_pattern = Textures_manager::fill_glyph;
// The scale at which markers sized per placement are rasterized.
constexpr double fixed_marker_scale = 10.0;

// (-180, 180].
double half_turn(double degrees)
{
  // 270 becomes -90, while 180 stays as it is because the comparison is strict.
  double a = Geometry::Angle_utils::convert_to_360_range(degrees);
  return a > 180.0 ? a - 360.0 : a;
}

// Adds a single turn at most, so the argument must not lie below -360. The callers pass what
// half_turn() returns: -90 becomes 270 and 40 is left alone.
double full_turn(double degrees)
{
  return degrees < 0 ? degrees + 360.0 : degrees;
}

} // namespace

CIM_sequence_builder::CIM_sequence_builder(Sequence_factory_mode mode) : mode_(mode) {}
CIM_sequence_builder::~CIM_sequence_builder() = default;

// The factor between symbol sizes in points and glyph sizes in pixels. With 96 pixels per inch and
// a conversion factor of 72 it would be 1.33.
double CIM_sequence_builder::pixels_per_point_()
{
  return double(pixels_per_inch()) / double(points_conversion_factor());
}

// A part's scale counts only when the graphic is a point; on lines and areas, and while no part is
// being drawn, the factor is 1. Sizes, offsets and fonts must all take it from here to stay in
// proportion.
double CIM_sequence_builder::part_scale_() const
{
  return is_point_ && part_ ? double(part_->scale_factor) : 1.0;
}

bool CIM_sequence_builder::markers_sized_per_placement_() const
{
  // The cast yields null for a point geometry, which therefore never has sizes per placement. The
  // attribute is read at vertex 1, the second one, so a path with fewer than two points has to be
  // turned away first.
  const auto* path = dynamic_cast<const Geometry::Multi_path*>(geometry_.get());
  if (!path || path->get_point_count() < 2)
    return false;
  return path->get_attribute_as_dbl(Geometry::Vertex_description::enum_texture_1d, 1, 0) != 0;
}

bool CIM_sequence_builder::part_aligned_to_map_() const
{
  return part_ && part_->angle_alignment == Marker_symbol::Marker_angle_alignment::map;
}

// The tertiary order stops at the largest 16-bit value instead of wrapping to a negative one,
// which would put later pieces beneath earlier ones. Sequences past that limit share the last
// order.
void CIM_sequence_builder::next_z_()
{
  if (z_order_.tertiary != std::numeric_limits<std::int16_t>::max())
    ++z_order_.tertiary;
}

// The callers pass z_order_ to create() before they come here, so the step taken now is for the
// next sequence. Pieces of a symbol thus get rising orders in the sequence they are drawn.
void CIM_sequence_builder::append_(const std::shared_ptr<Sequence>& sequence)
{
  next_z_();
  result_->add(sequence);
}

// Shared by plain and textured strokes. The sequence is created on the glyph's own mosaic, and the
// path's point count is passed as its size hint. Textured strokes pass white as the colour, solid
// ones the symbol's colour.
void CIM_sequence_builder::add_line_(const std::shared_ptr<Texture_glyph>& glyph,
                                     const Geometry::Multi_path& path,
                                     Cim_rasterizer::Color_RGBA color)
{
  auto line = Line_sequence::create(glyph->mosaic(), origin_, world_width_, z_order_, color,
                                    std::uint32_t(id_), unsigned(path.get_point_count()));
  line->set_use_index_buffer(uses_index_buffer_);
  line->set_scale_dependent(true);
  line->add_lines_with_connectors(glyph, path, color, resolution_);
  append_(line);
}

// The reserve is only a size hint and may come from another path than the one filled. A fill
// without triangles never reaches append_(), so it does not use up a z step either.
void CIM_sequence_builder::add_area_(const std::shared_ptr<Texture_glyph>& glyph,
                                     const Geometry::Multi_path& path, unsigned reserve,
                                     Cim_rasterizer::Color_RGBA color)
{
  auto area = Area_sequence::create(glyph->mosaic(), origin_, world_width_, z_order_, color,
                                    std::uint32_t(id_), reserve);
  area->set_use_index_buffer(uses_index_buffer_);
  area->set_scale_dependent(false);
  area->add_fill(tessellator_, path, glyph, color, 1.0f, 1.0f);
  // A fill that leaves no triangles is not drawn.
  if (!area->vertices().empty())
    append_(area);
}

std::shared_ptr<Multi_sequence>
CIM_sequence_builder::build(const std::vector<CIM_symbol::Symbol_part>& parts,
                            const std::shared_ptr<Graphic_buffer>& buffer, double world_width,
                            double resolution, float angle,
                            const std::shared_ptr<Geometry::Geometry>& geometry,
                            const Sequence_z_order& z_order, int id)
{
  // Made before the checks below, so a missing buffer, pipeline or geometry gives the caller an
  // empty sequence. Each build starts a new one and leaves the result of the previous build
  // untouched.
  result_ = Multi_sequence::create(0);
  buffer_ = buffer;
  tessellator_ = buffer ? buffer->tessellator() : nullptr;
  pipeline_ = buffer ? buffer->pipeline() : nullptr;
  if (!buffer_ || !pipeline_ || !geometry || geometry->is_empty())
    return result_;
  // The fields from here to resolution_ are the shared state of the draw methods below. They must
  // all be set before the first part is drawn, because every sequence is created from this one
  // origin, world width and id.
  origin_ = Sequence::calc_local_origin(geometry, world_width);
  geometry_ = geometry;
  world_width_ = world_width;
  z_order_ = z_order;
  id_ = id;
  angle_ = angle;
  uses_index_buffer_ = buffer->use_index_buffer();
  is_point_ = geometry->get_geometry_type() == Geo::enum_point;
  // Lets the symbol walk turn points into map units. At 1.33 pixels per point and a resolution of
  // 2 map units per pixel, one point spans 2.67 map units.
  set_geom_units_per_point(pixels_per_point_() * resolution);
  resolution_ = resolution;
  for (const auto& part : parts) {
    if (!part.symbol)
      continue;
    // Points into the caller's vector, so it holds only during this loop and is reset to null
    // afterwards. part_scale_() and part_aligned_to_map_() both allow for the null.
    part_ = &part;
    glyph_name_ = part.id;
    // Drawing with this graphic's overrides works on a clone, since the part's symbol may serve
    // other graphics too.
    std::shared_ptr<Cim_rasterizer::Symbol> copy(part.symbol->clone());
    // This walk calls back into the draw methods below, which add their sequences to result_.
    Cim_rasterizer::Symbol_draw_helper::draw(copy, geometry, part.overrides);
  }
  part_ = nullptr;
  return result_;
}

void CIM_sequence_builder::draw_solid_fill(const Geometry::Multi_path& path,
                                           Cim_rasterizer::Color_RGBA color)
{
  if (mode_ == Sequence_factory_mode::lines_only)
    return;
  // The area is tessellated from the graphic's own geometry; the path argument only gives the
  // reserve. A geometry that cannot be turned into a multi path ends the build with an exception.
  const auto area_path = Sequence::to_multi_path_(geometry_);
  if (!area_path)
    throw Common::Invalid_argument_exception("Invalid geometry type for area sequence",
                                             Common::component_map_renderer);
  // Without a glyph the solid fill is left out quietly, as a solid stroke is, whereas the textured
  // variants throw.
  auto glyph = pipeline_->textures_manager()->get_fill_glyph(int(Simple_fill_symbol::Style::solid));
  if (!glyph)
    return;
  add_area_(glyph, *area_path, unsigned(path.get_point_count()), color);
}

// Cap and join are ignored, so they make no difference to the stroke. The width arrives in points
// and selects the line glyph in pixels: 1.5 points at 1.33 pixels per point ask for a glyph 2
// pixels wide.
void CIM_sequence_builder::draw_stroke(const Geometry::Multi_path& path, double width,
                                       Cim_rasterizer::Cap_type, Cim_rasterizer::Join_type,
                                       Cim_rasterizer::Color_RGBA color)
{
  auto glyph = pipeline_->textures_manager()->get_line_glyph(Simple_line_symbol::Style::solid,
                                                             float(width * pixels_per_point_()));
  if (!glyph)
    return;
  add_line_(glyph, path, color);
}

std::shared_ptr<Texture_glyph>
CIM_sequence_builder::pattern_glyph_(const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                                     std::uint32_t geometry_type)
{
  // Also kept in marker_, the field get_symbol_data() rasterizes from. A null marker is named by
  // the part's prefix and an underscore alone.
  marker_ = marker;
  const std::string name = glyph_name_ + "_" + (marker ? marker->m_identifier : std::string());
  // Tiles repeat across the area or along the line: a mosaic of their own.
  return pipeline_->textures_manager()->get_symbol_glyph(Sequence_factory::cim_part_glyph_id(name),
                                                         marker, pixels_per_point_(), geometry_type,
                                                         Textures_manager::storage_own);
}

void CIM_sequence_builder::draw_textured_stroke(
    const Geometry::Multi_path& path, const std::shared_ptr<Cim_rasterizer::Marker>& marker)
{
  // The pattern constant tells the textures manager that the tile is for a line;
  // draw_textured_fill() passes the one for areas.
  auto glyph = pattern_glyph_(marker, stroke_pattern);
  if (!glyph)
    throw Common::Internal_error_exception("Failed: draw_textured_stroke",
                                           Common::component_map_renderer);
  add_line_(glyph, path, white);
}

void CIM_sequence_builder::draw_textured_fill(const Geometry::Multi_path& path,
                                              const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                                              double)
{
  if (mode_ == Sequence_factory_mode::lines_only)
    return;
  auto glyph = pattern_glyph_(marker, fill_pattern);
  if (!glyph)
    throw Common::Internal_error_exception("Failed: draw_textured_fill",
                                           Common::component_map_renderer);
  // White is passed because the colours come from the marker's picture, not from a symbol colour.
  add_area_(glyph, path, unsigned(path.get_point_count()), white);
}

void CIM_sequence_builder::draw_marker(const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                                       const Point_2D& at,
                                       const Geometry::Transformation_2D& transform)
{
  // In lines_only mode markers are dropped for point graphics only; those placed along a line or
  // an outline are still drawn.
  if (!marker || (mode_ == Sequence_factory_mode::lines_only && is_point_))
    return;
  const double s = part_scale_();
  std::string name = (part_ ? part_->id : std::string()) + "_" + marker->m_identifier;
  // The scale goes into the name in tenths, so 1.5 adds "_15". Without it, points drawn at
  // different part scales would share one glyph image. A scale of exactly 1 adds nothing.
  if (is_point_ && s != 1.0)
    name += "_" + std::to_string(long(std::lround(s * 10)));
  double scale = 1, rotation = 0;
  Point_2D translation;
  // Splits the transform into scale, rotation and translation. The scale goes into the glyph's
  // size, the other two into its placement.
  marker_placement(transform, scale, rotation, translation);
  marker_ = marker;
  Geometry::Envelope_2D envelope = marker->get_envelope();
  if (envelope.is_empty())
    return;
  const bool sized_per_placement = markers_sized_per_placement_();
  const double k = sized_per_placement ? fixed_marker_scale : scale;
  // A glyph rasterized at the fixed scale is another image than the same
  // part's marker at its own size: it gets a name of its own, or a line
  // without marker sizes would stamp the large one unscaled.
  if (sized_per_placement)
    name += "_sized";
  // The envelope is now in pixels. One 6 points wide with scale 2, part scale 1 and 1.33 pixels
  // per point becomes 16 pixels wide; sized per placement it becomes 80, and the points->scale()
  // call below shrinks it by 2 / 10 to 16 again.
  envelope.scale(k * s * pixels_per_point_());
  marker_envelope_ = envelope;
  glyph_name_ = name;
  // Passing this lets the textures manager call get_symbol_data() for the image, so marker_ and
  // marker_envelope_ must be set by now.
  auto glyph = pipeline_->textures_manager()->get_symbol_glyph(
      Sequence_factory::cim_part_glyph_id(name), this, Textures_manager::storage_atlas);
  if (!glyph)
    return;
  // The graphic's angle and the marker's own rotation add up and are brought into one turn: 300
  // and 100 give 40, while 200 and 70 give -90, which full_turn() passes on as 270.
  const double degrees = half_turn(angle_ + rotation);
  auto points = Point_sequence::create(glyph->mosaic(), origin_, world_width_, z_order_, white,
                                       std::uint32_t(id_), 1);
  points->set_use_index_buffer(uses_index_buffer_);
  points->set_orientation(part_aligned_to_map_() ? 1 : 0, 0);
  points->set_scale_dependent(!is_point_);
  const float ppp = float(pixels_per_point_());
  // The translation is in points and grows with the part scale like the marker itself, so the two
  // keep their proportions. The result is in pixels.
  const Point_2D offset(float(s * translation.x) * ppp, float(s * translation.y) * ppp);
  points->add_glyph(glyph, at, offset, white, full_turn(degrees), Point_2D(0, 0));
  if (sized_per_placement && scale / fixed_marker_scale != 1.0)
    points->scale(scale / fixed_marker_scale, Point_2D(0, 0));
  // Overrides the orientation set above for geometries without length, such as points. Alignment
  // to the map therefore takes effect only for markers on lines and outlines.
  if ((geometry_->get_geometry_type() & Geo::enum_length_bit) == 0)
    points->set_orientation(0, 0);
  append_(points);
}

std::shared_ptr<HAL::Image_ARGB_32>
CIM_sequence_builder::get_symbol_data(int selection_pixels, int, Point_2D& p1, Point_2D& p2,
                                      float offset[2], float& width, float& height)
{
  glyph_number_ = Vector_pipeline::next_symbol_id();
  // Four pixels are added to each side length, beyond the envelope that draw_marker() prepared.
  const float w = float(marker_envelope_.get_width()) + 4,
              h = float(marker_envelope_.get_height()) + 4;
  Glyph_rasterizer rasterizer;
  Point_2D anchor;
  // Two pixels more than the selection needs, doubled: a selection width of 3 gives a margin of
  // 10, used in both directions. The margin is not part of the width and height reported below.
  const int margin = 2 * (selection_pixels + 2);
  auto image = rasterizer.create_symbol_image(marker_, w, h, anchor, p1, p2, margin, margin);
  offset[0] = float(anchor.x);
  offset[1] = float(anchor.y);
  width = w;
  height = h;
  return image;
}

Geometry::Envelope_2D CIM_sequence_builder::get_text_box(const std::string& text,
                                                         const Cim_rasterizer::Font_info& font,
                                                         const Cim_rasterizer::Text_info& info)
{
  const double s = part_scale_();
  Cim_rasterizer::Font_info scaled = font;
  scaled.size = float(font.size * s);
  auto symbol = std::make_shared<Text_symbol>();
  symbol->set_text(text);
  symbol->set_font_info(scaled);
  symbol->set_text_info(info);
  // The font was enlarged by the part scale, and the factor divides by it again, so the box comes
  // back in unscaled points. With a part scale of 2, a 10 point font is measured at 20 and the
  // result halved.
  return symbol->measure_text(text,
                              double(points_conversion_factor()) / (s * double(pixels_per_inch())));
}

void CIM_sequence_builder::draw_text(const std::string& text, const Cim_rasterizer::Font_info& font,
                                     const Cim_rasterizer::Text_info& info,
                                     const Placement& placement)
{
  // Unlike markers, texts are dropped in this mode for lines and areas too.
  if (mode_ == Sequence_factory_mode::lines_only)
    return;
  // The placement's angle is in radians and the graphic's in degrees, so the former is converted
  // before they are added.
  const double degrees = half_turn(angle_ + placement.angle * degrees_per_radian);
  const double s = part_scale_();
  Cim_rasterizer::Font_info scaled = font;
  scaled.size = float(font.size * s);
  auto symbol = Texture_font_symbol::create(text, scaled, info);
  const float ox = float(placement.offset_x * s), oy = float(placement.offset_y * s);
  // The same scaled offset is given to the symbol here and to the factory's create() below; a
  // change to one has to reach the other.
  symbol->set_offset(ox, oy);
  symbol->set_alignment(part_ ? part_->angle_alignment
                              : Marker_symbol::Marker_angle_alignment::screen);
  auto factory =
      Sequence_factory::create(buffer_, world_width_, resolution_, Sequence_factory_mode::all);
  // The text is built at its placement point with this graphic's id and current z order, so it
  // belongs with the symbol's other pieces.
  auto group = factory->create(std::static_pointer_cast<Symbol>(symbol),
                               std::make_shared<Geometry::Point>(placement.x, placement.y),
                               z_order_, float(full_turn(degrees)), id_, Point_2D(ox, oy),
                               Line_connector_mode::as_symbol);
  if (!group)
    return;
  // The group is flattened: its members join result_ directly, each marked as symbol text first.
  // They bypass append_(), so this method does not advance z_order_.
  group->for_each([&](const Multi_sequence::Member& member) {
    member->set_symbol_text(true);
    result_->add(member);
  });
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
