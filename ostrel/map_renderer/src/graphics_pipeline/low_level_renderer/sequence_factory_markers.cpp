// The point builders: simple and picture markers, whole-text glyphs and
// glyph-by-glyph texture-font text. Each stamps one texture glyph (or one per
// laid-out glyph) at the geometry's positions with a screen offset in
// pixels, so markers and text keep their size at every map scale.
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "graphics_pipeline/low_level_renderer/glyph_rasterizer.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/shared_room.h"
#include "graphics_pipeline/low_level_renderer/text_glyph_memo.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "cim_rasterizer/marker_layer.h"
#include "common/md5.h"
#include "geometry/angle_utils.h"
#include "geometry/point.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/symbol_conversion.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/simple_layout.h"
#include "map_renderer/vector_pipeline.h"

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Geometry::Point_2D;
using Color = Cim_rasterizer::Color_RGBA;

constexpr Color white{255, 255, 255, 255};

float px(float points)
{
  return Symbol::device_points_to_pixels(points);
}

bool point_like(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  if (!geometry || geometry->is_empty())
    return false;
  const int type = geometry->get_geometry_type();
  return type == Geometry::Geometry::enum_point || Geometry::Geometry::is_multi_vertex(type);
}

double to_360(double degrees)
{
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// A copy of the picture at (w, h) pixels, a zero side taking the picture's
// own.
std::shared_ptr<HAL::Image_ARGB_32> sized_copy(const HAL::Image_ARGB_32& image, float w, float h)
{
  auto copy = image.clone();
  const int width = w != 0 ? int(w) : image.width();
  const int height = h != 0 ? int(h) : image.height();
  if (copy && (width != copy->width() || height != copy->height()))
    copy->scale(width, height);
  return copy;
}

// The text glyph's id: the symbol's own, with the bytes after its glyph
// number hashed from the text and settings when they are not the symbol's,
// so two texts drawn through one symbol never share an image.
Common::Fixed_128 text_glyph_id(const Text_symbol& symbol, const std::string& text,
                                const Cim_rasterizer::Text_info& info)
{
  Common::Fixed_128 id = Sequence_factory::glyph_id(symbol);
  const auto& own = symbol.text_info();
  const bool same =
      text == symbol.text() && info.horizontal_alignment == own.horizontal_alignment &&
      info.vertical_alignment == own.vertical_alignment &&
      info.outline_width == own.outline_width && info.color == own.color &&
      info.outline_color == own.outline_color && info.right_to_left == own.right_to_left;
  if (same)
    return id;
  Common::MD5 md5;
  md5.append_chunk_(text);
  const int fields[] = {int(info.horizontal_alignment), int(info.vertical_alignment), info.flags,
                        int(info.right_to_left)};
  md5.append_chunk_(fields, sizeof fields);
  md5.append_chunk_(&info.outline_width, sizeof info.outline_width);
  md5.append_chunk_(&info.color, sizeof info.color);
  md5.append_chunk_(&info.outline_color, sizeof info.outline_color);
  const auto digest = md5.finalize().bytes;
  // Words 0 and 1 keep the type and the glyph number's low half; the high
  // half of the number and the rest carry the digest.
  id.words[1] =
      (id.words[1] & 0xFFFFu) | (std::uint32_t(digest[0]) << 16) | (std::uint32_t(digest[1]) << 24);
  id.words[2] = std::uint32_t(digest[2]) | std::uint32_t(digest[3]) << 8 |
                std::uint32_t(digest[4]) << 16 | std::uint32_t(digest[5]) << 24;
  id.words[3] = std::uint32_t(digest[6]) | std::uint32_t(digest[7]) << 8 |
                std::uint32_t(digest[8]) << 16 | std::uint32_t(digest[9]) << 24;
  return id;
}

} // namespace

Sequence_factory::Group
Sequence_factory::create(const std::shared_ptr<Simple_marker_symbol>& symbol,
                         const Geometry_ptr& geometry, const Sequence_z_order& z_order, float angle,
                         int id, const Point_2D& anchor) const
{
  if (mode_ == Sequence_factory_mode::lines_only)
    return Multi_sequence::create(0);
  if (!symbol || !point_like(geometry))
    return nullptr;
  const int selection = Vector_pipeline::selection_size_in_pixels();
  auto glyph = textures_()->get_marker_glyph(
      glyph_id(*symbol), symbol->halo_image(),
      [&](std::shared_ptr<Texture_glyph>& made) -> std::shared_ptr<HAL::Image_ARGB_32> {
        const auto& outline = symbol->outline();
        const auto cim =
            create_symbol_sms(symbol->style(), symbol->width(), symbol->color(),
                              outline ? outline->style() : Simple_line_symbol::Style::null,
                              outline ? outline->width_points() : 0.0,
                              outline ? outline->color() : Color{0, 0, 0, 0}, 0, 0, 0);
        const auto layer =
            cim ? std::dynamic_pointer_cast<Cim_rasterizer::Marker_layer>(cim->get_layer(0))
                : nullptr;
        if (!layer || !layer->m_marker)
          return nullptr;
        const Geometry::Envelope_2D e = layer->m_marker->get_envelope();
        const float w = e.is_empty() ? 0 : px(float(e.xmax - e.xmin));
        const float h = e.is_empty() ? 0 : px(float(e.ymax - e.ymin));
        Point_2D at, top_left, bottom_right;
        Glyph_rasterizer rasterizer;
        const int margin = 2 * (selection + 1);
        auto image = rasterizer.create_symbol_image(layer->m_marker, w, h, at, top_left,
                                                    bottom_right, margin, margin);
        if (image)
          made = Texture_glyph::create(glyph_id(*symbol), top_left, bottom_right, at, w, h);
        return image;
      },
      Textures_manager::storage_atlas);
  if (!glyph)
    return nullptr;
  const double degrees =
      to_360(Geometry::Angle_utils::convert_to_360_range(angle + symbol->angle()));
  auto sequence =
      Point_sequence::create(glyph->mosaic(), Sequence::calc_local_origin(geometry, world_width_),
                             world_width_, z_order, white, std::uint32_t(id), 1);
  sequence->set_scale_dependent(false);
  sequence->set_orientation(
      symbol->alignment() == Marker_symbol::Marker_angle_alignment::map ? 1 : 0, 0);
  sequence->set_use_index_buffer(buffer_->use_index_buffer());
  const Point_2D offset(px(symbol->offset_x()), px(symbol->offset_y()));
  const Point_2D centre(px(float(anchor.x)), px(float(anchor.y)));
  for_each_position_(geometry, false, [&](const Point_2D& p) {
    sequence->add_glyph(glyph, p, offset, white, degrees, centre);
  });
  return Multi_sequence::create(sequence);
}

Sequence_factory::Group
Sequence_factory::create(const std::shared_ptr<Picture_marker_symbol>& symbol,
                         const Geometry_ptr& geometry, const Sequence_z_order& z_order, float angle,
                         int id, const Point_2D& anchor) const
{
  if (mode_ == Sequence_factory_mode::lines_only)
    return Multi_sequence::create(0);
  if (!symbol || !point_like(geometry))
    return nullptr;
  const auto held = symbol->image();
  if ((!held || !held->has_data()) && symbol->image_download_required())
    return Multi_sequence::create(
        Placeholder_sequence::create(glyph_id(*symbol), sequence_type_point));
  const Common::Fixed_128 key = glyph_id(*symbol);
  auto glyph = textures_()->get_marker_glyph(
      key, symbol->halo_image(),
      [&](std::shared_ptr<Texture_glyph>& made) -> std::shared_ptr<HAL::Image_ARGB_32> {
        const float w = px(symbol->width()), h = px(symbol->height());
        const int selection = Vector_pipeline::selection_size_in_pixels();
        // A size that truncates to nothing draws an empty picture.
        std::shared_ptr<HAL::Image_ARGB_32> picture;
        if (!((w != 0 && int(w) == 0) || (h != 0 && int(h) == 0)) && held && held->has_data())
          picture = sized_copy(*held, w, h);
        const int pw = picture ? picture->width() : 0, ph = picture ? picture->height() : 0;
        auto padded = HAL::Image_ARGB_32::create(pw + 2 * selection, ph + 2 * selection);
        if (!padded || !padded->has_data())
          return nullptr;
        padded->fill(0, 0, 0, 0);
        if (picture && picture->has_data())
          padded->draw_other_image_into_image(picture, selection, selection);
        made =
            Texture_glyph::create(key, Point_2D(0, 0), Point_2D(padded->width(), padded->height()),
                                  Point_2D(symbol->xanchor() + padded->width() / 2.0,
                                           symbol->yanchor() + padded->height() / 2.0),
                                  float(pw), float(ph));
        return padded;
      },
      Textures_manager::storage_atlas);
  if (!glyph)
    return nullptr;
  const double degrees =
      to_360(Geometry::Angle_utils::convert_to_360_range(angle + symbol->angle()));
  auto sequence =
      Point_sequence::create(glyph->mosaic(), Sequence::calc_local_origin(geometry, world_width_),
                             world_width_, z_order, symbol->color(), std::uint32_t(id), 1);
  sequence->set_scale_dependent(false);
  sequence->set_orientation(
      symbol->alignment() == Marker_symbol::Marker_angle_alignment::map ? 1 : 0, 0);
  sequence->set_use_index_buffer(buffer_->use_index_buffer());
  const Point_2D offset(px(symbol->offset_x()), px(symbol->offset_y()));
  const Point_2D centre(px(float(anchor.x)), px(float(anchor.y)));
  const Color color = symbol->color();
  for_each_position_(geometry, false, [&](const Point_2D& p) {
    sequence->add_glyph(glyph, p, offset, color, degrees, centre);
  });
  return Multi_sequence::create(sequence);
}

Sequence_factory::Group Sequence_factory::create(const std::shared_ptr<Text_symbol>& symbol,
                                                 const Geometry_ptr& geometry,
                                                 const Sequence_z_order& z_order, float angle,
                                                 int id, const Point_2D& anchor) const
{
  if (!symbol)
    return nullptr;
  return create_with_overrides(symbol, geometry, symbol->text(), symbol->text_info(), z_order,
                               angle, id, anchor);
}

Sequence_factory::Group Sequence_factory::create_with_overrides(
    const std::shared_ptr<Text_symbol>& symbol, const Geometry_ptr& geometry,
    const std::string& text, const Cim_rasterizer::Text_info& info, const Sequence_z_order& z_order,
    float angle, int id, const Point_2D& anchor) const
{
  if (!symbol)
    return nullptr;
  if (symbol->symbol_type() == Symbol_type::text)
    return create_with_overrides_(symbol, geometry, text, info, z_order, angle, id, anchor);
  return create_texture_font_(*symbol, geometry, text, info, z_order, angle, id, anchor);
}

Sequence_factory::Group Sequence_factory::create_with_overrides_(
    const std::shared_ptr<Text_symbol>& symbol, const Geometry_ptr& geometry,
    const std::string& text, const Cim_rasterizer::Text_info& info, const Sequence_z_order& z_order,
    float angle, int id, const Point_2D& anchor) const
{
  if (mode_ == Sequence_factory_mode::lines_only)
    return Multi_sequence::create(0);
  if (!point_like(geometry))
    return nullptr;
  const Common::Fixed_128 key = text_glyph_id(*symbol, text, info);
  auto glyph = textures_()->get_marker_glyph(
      key, symbol->halo_image(),
      [&](std::shared_ptr<Texture_glyph>& made) -> std::shared_ptr<HAL::Image_ARGB_32> {
        const int padding = Vector_pipeline::selection_size_in_pixels() + 1;
        float w = 0, h = 0;
        Point_2D at, top_left, bottom_right;
        Glyph_rasterizer rasterizer;
        auto image = rasterizer.create_text_image(
            w, h, symbol->layout_font(), symbol->layout_object(), info, text, symbol->trim_flags(),
            at, top_left, bottom_right, padding, padding);
        if (image)
          made = Texture_glyph::create(key, top_left, bottom_right, at, w, h);
        return image;
      },
      Textures_manager::storage_own);
  if (!glyph)
    return nullptr;
  const double degrees =
      to_360(Geometry::Angle_utils::convert_to_360_range(angle + symbol->angle()));
  auto sequence =
      Text_sequence::create(glyph->mosaic(), Sequence::calc_local_origin(geometry, world_width_),
                            world_width_, z_order, white, std::uint32_t(id), 1);
  sequence->set_glyph(glyph);
  sequence->set_scale_dependent(false);
  sequence->set_orientation(
      symbol->alignment() == Marker_symbol::Marker_angle_alignment::map ? 1 : 0, 0);
  sequence->set_use_index_buffer(buffer_->use_index_buffer());
  const Point_2D offset(px(symbol->offset_x()), px(symbol->offset_y()));
  const Point_2D centre(px(float(anchor.x)), px(float(anchor.y)));
  for_each_position_(geometry, true, [&](const Point_2D& p) {
    sequence->add_glyph(glyph, p, offset, white, degrees, centre);
  });
  return Multi_sequence::create(sequence);
}

Sequence_factory::Group Sequence_factory::create_texture_font_(
    const Text_symbol& symbol, const Geometry_ptr& geometry, const std::string& text,
    const Cim_rasterizer::Text_info& info, const Sequence_z_order& z_order, float angle, int id,
    const Point_2D& anchor, std::uint8_t alpha) const
{
  if (__builtin_expect(mode_ == Sequence_factory_mode::lines_only, 0))
    return Multi_sequence::create(0);
  if (__builtin_expect(!point_like(geometry), 0))
    return nullptr;
  // The class is final: typeid tells it as a cast would.
  const auto* texture_font = typeid(symbol) == typeid(Texture_font_symbol)
                                 ? static_cast<const Texture_font_symbol*>(&symbol)
                                 : nullptr;
  // The symbol's own pointers: it outlives the build and is not changed by it.
  const auto& font = symbol.layout_font();
  const auto& layout = symbol.layout_object();
  auto* physical = font ? font->physical_font() : nullptr;
  if (__builtin_expect(!texture_font || !font || !layout || !physical, 0))
    return nullptr;
  // Points to pixels as px() turns them, the two settings read once for
  // the whole build.
  const float inch_pixels = pixels_per_inch(), inch_points = points_conversion_factor();
  const auto to_pixels = [=](float points) { return points * inch_pixels / inch_points; };
  const float halo_pixels = to_pixels(info.outline_width);

  // The buffer draws sequences of equal z-order by address, which is
  // chance: each layer of the text (background box, halo, glyphs) takes
  // its own third key, one above the layer it must cover.
  const auto raised = [](Sequence_z_order key, int steps) {
    key.tertiary =
        std::int16_t(std::min<int>(std::numeric_limits<std::int16_t>::max(), key.tertiary + steps));
    return key;
  };
  // What a vertex of a sequence of `base` colour holds once faded: the
  // alpha scaled as apply_alpha scales the sequence's base alpha.
  const auto faded = [alpha](Color base) {
    base.a = std::uint8_t(std::uint32_t(alpha) * base.a / 255u);
    return base;
  };
  struct Pass {
    std::int32_t type;
    Physical_font::Draw_flags flags;
    Color color;
    Sequence_z_order z;
    Color vertex_color;
  };
  // The halo's pass, if any, and the text's: kept in place, not on the heap.
  boost::container::static_vector<Pass, 2> passes;
  const bool with_halo = halo_pixels > 0 && info.outline_color.a != 0;
  if (with_halo)
    passes.push_back({263, Physical_font::halo, info.outline_color, raised(z_order, 1),
                      faded(info.outline_color)});
  passes.push_back({262, Physical_font::text, info.color, raised(z_order, with_halo ? 2 : 1),
                    faded(info.color)});

  // Glyphs take one value each (a turn) only from layouts that give them
  // one; the plain layout's are all 0, the value a run without them reads.
  const bool plain = typeid(*layout) == typeid(Simple_layout);
  const float halo_points = with_halo ? info.outline_width : 0.0f;
  // A short plain line, nearly every label, is laid out in place; other
  // texts into runs. Either way the quads below read the runs through
  // these views, so both give the same vertices.
  struct Run_view {
    float x, y;
    std::size_t glyph_count;
    const std::uint32_t* glyphs;
    const float* positions;
    std::size_t position_count;
    const float* values;
    std::size_t value_count;
  };
  boost::container::small_vector<Run_view, 1> run_views;
  Simple_layout::Plain_line line;
  Text_layout::Glyph_runs runs;
  if (__builtin_expect(plain && Simple_layout::layout_plain_line(*font, halo_points, text,
                                                                 symbol.trim_flags(), line),
                       1)) {
    run_views.push_back({line.x, line.y, line.glyph_count, line.glyphs.data(),
                         line.positions.data(), 2 * line.glyph_count + 2, nullptr, 0});
    runs.width = line.width;
    runs.height = line.height;
    // The graphic's extent is measured next: it takes the advance laid out here.
    symbol.take_text_box_of_plain_line(*font, text, symbol.trim_flags(),
                                       line.positions[2 * line.glyph_count]);
  } else {
    const Cim_rasterizer::Flat::Text_info flat = Cim_rasterizer::to_flat_text_info(info);
    runs =
        layout->layout(font, halo_points, text, flat.horizontal_alignment, flat.vertical_alignment,
                       plain ? 2 : 3, symbol.trim_flags(), info.right_to_left);
    for (const auto& run : runs.runs)
      run_views.push_back({run.x, run.y, run.glyphs.size(), run.glyphs.data(), run.positions.data(),
                           run.positions.size(), run.values.data(), run.values.size()});
    symbol.take_text_box_of(*layout, *font, text, symbol.trim_flags(), runs);
  }
  Point_2D text_offset(to_pixels(symbol.offset_x()), to_pixels(symbol.offset_y()));
  if (info.horizontal_alignment == Cim_rasterizer::Text_info::right)
    text_offset.x -= runs.width;
  else if (info.horizontal_alignment == Cim_rasterizer::Text_info::center)
    text_offset.x -= runs.width / 2;
  if (info.vertical_alignment == Cim_rasterizer::Text_info::top)
    text_offset.y -= runs.height;
  else if (info.vertical_alignment == Cim_rasterizer::Text_info::middle)
    text_offset.y -= runs.height / 2;
  else if (info.vertical_alignment == Cim_rasterizer::Text_info::baseline)
    text_offset.y += -font->descender();

  const double degrees =
      to_360(Geometry::Angle_utils::convert_to_360_range(angle + symbol.angle()));
  const int orientation = symbol.alignment() == Marker_symbol::Marker_angle_alignment::map ? 1 : 0;
  const Point_2D centre(to_pixels(float(anchor.x)), to_pixels(float(anchor.y)));
  const Point_2D origin = Sequence::calc_local_origin(geometry, world_width_);
  const float padding = float(Vector_pipeline::selection_size_in_pixels() + 1);
  // Held through the pipeline, which keeps it for life: one count up and
  // down a label, not two.
  const auto pipeline = pipeline_();
  const std::shared_ptr<Textures_manager>& textures = pipeline->textures_manager();
  const Color background = symbol.background_color();
  std::size_t glyphs_per_pass = 0;
  for (const Run_view& run : run_views)
    glyphs_per_pass += run.glyph_count;
  const std::size_t quads_per_position = glyphs_per_pass * passes.size();
  // The group, its sequences and their quads at the first position share
  // one block, sized here from the glyphs laid out: a label's text is
  // made on the labelling task and freed elsewhere, and each block more is
  // a locked take and a locked give. A sequence for the box and one a
  // pass, unless glyphs of a pass lie in several textures; what does not
  // fit (more textures, more positions) takes blocks of its own.
  const unsigned sequence_count = unsigned(passes.size()) + (background.a != 0 ? 1u : 0u);
  const bool indexed = buffer_->use_index_buffer();
  // The vertex words and indices reserve_quads (or a box's first quad)
  // asks for.
  const auto arrays_bytes = [indexed](std::size_t quads) {
    constexpr std::size_t vertex_bytes = Sequence_vertex_list::vertex_size_in_bytes;
    return indexed ? Shared_room::rounded(quads * 4 * vertex_bytes) +
                         Shared_room::rounded(quads * 6 * sizeof(std::uint32_t))
                   : Shared_room::rounded(quads * 6 * vertex_bytes);
  };
  Shared_room* room = Shared_room::open(
      Multi_sequence::room_bytes() + sequence_count * Text_sequence::room_bytes() +
      (background.a != 0 ? arrays_bytes(1) : 0) + passes.size() * arrays_bytes(glyphs_per_pass));
  // Closed however the build ends; the block then goes with the last of
  // the objects made in it.
  struct Room_closer {
    Shared_room* room;
    ~Room_closer() { room->close(); }
  } closer{room};
  auto result = Multi_sequence::create(sequence_count, *room);
  std::shared_ptr<Text_sequence> current;
  auto finish = [&] {
    if (!current || current->vertices().empty())
      return;
    // Its orientation was set when it was made.
    current->set_scale_dependent(false);
    if (degrees != 0)
      current->rotate(degrees, centre);
    // Handed over: the group holds the sequence from here on.
    result->add(std::shared_ptr<Sequence>(std::move(current)));
  };

  // The background box goes under the glyphs: one quad of the solid fill
  // per position, the laid-out block widened by the font's leading (at
  // least a pixel) and by the halo, so it surrounds every glyph.
  if (__builtin_expect(background.a != 0, 0)) {
    if (auto fill = textures->get_fill_glyph(int(Simple_fill_symbol::Style::solid))) {
      const double leading = font->line_spacing() - (font->ascent() - font->descender());
      const double margin = std::max(1.0, leading) + (with_halo ? halo_pixels : 0.0f);
      const Point_2D lower(text_offset.x - margin, text_offset.y - margin);
      const Point_2D upper(text_offset.x + runs.width + margin,
                           text_offset.y + runs.height + margin);
      current = Text_sequence::create(*room, fill->mosaic(), origin, world_width_, z_order,
                                      background, std::uint32_t(id), {indexed, orientation, 0});
      const Color box_color = faded(background);
      for_each_position_(geometry, true, [&](const Point_2D& position) {
        current->add_quad(fill, position, lower, upper, box_color);
      });
      finish();
    }
  }

  // Every glyph of every pass, in drawing order, looked up at the first
  // position: from the thread's memo when it knows every letter of every
  // pass, else under one hold of the textures' lock, the few not stored
  // yet rasterised one by one, and remembered for the next text. The quads
  // of one position are known, so a sequence is given room for the rest of
  // them when it starts.
  // Texts of up to inline_quads quads a position, nearly every label, keep
  // their keys and glyphs in place; longer ones on the heap.
  constexpr std::size_t inline_quads = 24;
  // Each quad's glyph: held by the memo, or by `found` on the textures' way.
  boost::container::small_vector<const std::shared_ptr<Texture_glyph>*, inline_quads> glyphs;
  boost::container::small_vector<std::shared_ptr<Texture_glyph>, inline_quads> found;
  boost::container::static_vector<Common::Fixed_128, 2> pass_ids;
  const auto remembered = [&](Text_glyph_memo& memo) {
    // Each is written before it is read.
    glyphs.resize(quads_per_position, boost::container::default_init);
    std::size_t k = 0;
    for (const Common::Fixed_128& pass_id : pass_ids) {
      for (const Run_view& run : run_views) {
        if (!memo.find(pass_id, run.glyphs, run.glyph_count, glyphs.data() + k))
          return false;
        k += run.glyph_count;
      }
    }
    return true;
  };
  const auto look_up_glyphs = [&] {
    // The symbol's part of its glyphs' ids, from the font and settings at
    // hand.
    const std::int32_t outline_pixels = std::int32_t(to_pixels(symbol.text_info().outline_width));
    for (const Pass& pass : passes)
      pass_ids.push_back(
          texture_font_glyph_id(font->descriptor().hash, pass.type, 0, outline_pixels));
    Text_glyph_memo& memo = Text_glyph_memo::for_thread(*textures);
    if (__builtin_expect(remembered(memo), 1))
      return;
    // The settings the glyphs not stored yet are drawn with.
    const Cim_rasterizer::Flat::Text_info flat = Cim_rasterizer::to_flat_text_info(info);
    boost::container::small_vector<Common::Fixed_128, inline_quads> keys;
    keys.reserve(quads_per_position);
    for (const Common::Fixed_128& pass_id : pass_ids) {
      for (const Run_view& run : run_views)
        for (std::size_t g = 0; g < run.glyph_count; ++g)
          keys.push_back(with_glyph_index(pass_id, std::uint16_t(run.glyphs[g])));
    }
    found.resize(keys.size());
    textures->find_glyphs(keys.data(), keys.size(), found.data());
    std::size_t k = 0;
    for (std::size_t p = 0; p < passes.size(); ++p) {
      const Pass& pass = passes[p];
      for (const Run_view& run : run_views) {
        const std::size_t first = k;
        for (std::size_t g = 0; g < run.glyph_count; ++g) {
          const std::uint32_t index = run.glyphs[g];
          const Common::Fixed_128& key = keys[k];
          std::shared_ptr<Texture_glyph>& glyph = found[k++];
          if (glyph)
            continue;
          glyph = textures->get_marker_glyph(
              key, true,
              [&](std::shared_ptr<Texture_glyph>& made) -> std::shared_ptr<HAL::Image_ARGB_32> {
                auto bitmap =
                    physical->draw_glyph(flat, pass.flags, SkSize{padding, padding}, index);
                auto image = bitmap ? HAL::Image_ARGB_32::create(bitmap) : nullptr;
                if (!image || !image->has_data())
                  return nullptr;
                const float halo = with_halo ? halo_pixels : 0.0f;
                made = Texture_glyph::create(
                    key, Point_2D(0, 0), Point_2D(image->width(), image->height()),
                    Point_2D(halo + padding, halo + padding + font->ascent()),
                    float(image->width()), float(image->height()));
                return image;
              },
              Textures_manager::storage_atlas);
        }
        memo.remember(pass_ids[p], run.glyphs, run.glyph_count, found.data() + first);
      }
    }
    for (std::size_t i = 0; i < found.size(); ++i)
      glyphs[i] = &found[i];
  };

  // Where each run's glyphs start, whole pixels about the anchor: the
  // same for every pass and position.
  boost::container::small_vector<Point_2D, 1> run_places;
  for (const Run_view& run : run_views)
    run_places.emplace_back(std::round(text_offset.x + run.x),
                            std::round(runs.height - run.y + text_offset.y));
  // A pass's glyphs bound for the current sequence, handed over together:
  // at most a pass's worth, kept in place for nearly every text. The room
  // is left as it is: each quad is made in it before it is read.
  using Glyph_quad = Point_sequence::Glyph_quad;
  alignas(Glyph_quad) unsigned char inline_pending[inline_quads * sizeof(Glyph_quad)];
  std::unique_ptr<Glyph_quad[]> heap_pending;
  Glyph_quad* const pending =
      glyphs_per_pass <= inline_quads
          ? reinterpret_cast<Glyph_quad*>(inline_pending)
          : (heap_pending.reset(new Glyph_quad[glyphs_per_pass]), heap_pending.get());
  // Handed over by reference: a copy of a lambda with this many captures
  // would take a heap block for every label. Made in place where a label's
  // point calls it, so that the code run once a label is not split across
  // two functions' worth of instruction cache lines.
  const auto add_quads_at = [&](const Point_2D& position) __attribute__((always_inline))
  {
    if (glyphs.size() != quads_per_position)
      look_up_glyphs();
    Glyph_quad* const out = pending;
    std::size_t pending_count = 0;
    const auto hand_over = [&](const Pass& pass) {
      if (pending_count == 0)
        return;
      current->add_glyphs(out, pending_count, position, pass.vertex_color);
      pending_count = 0;
    };
    const std::shared_ptr<Texture_glyph>* const* quad_glyphs = glyphs.data();
    for (const Pass& pass : passes) {
      // Whether the sequence being filled is known to take this pass's
      // alpha and z-order: one made for it does, one left from before is
      // asked once.
      bool pass_kept = false;
      std::size_t in_pass = 0;
      for (std::size_t r = 0; r < run_views.size(); ++r) {
        const Run_view& run = run_views[r];
        const double run_x = run_places[r].x, run_y = run_places[r].y;
        const std::size_t glyph_count = run.glyph_count;
        const float* const positions = run.positions;
        const float* const values = run.values;
        // The glyphs with a position, and those with a value (a turn).
        const std::size_t positioned = std::min(glyph_count, run.position_count / 2);
        const std::size_t valued = std::min(glyph_count, run.value_count);
        for (std::size_t g = 0; g < glyph_count; ++g, ++in_pass) {
          const Texture_glyph* glyph = quad_glyphs[in_pass]->get();
          if (!glyph)
            continue;
          // Most glyphs of a text share one mosaic: told without locking it.
          if (current) {
            const std::shared_ptr<Texture_mosaic>& mosaic = current->texture_mosaic();
            if (__builtin_expect(!(glyph->is_in(mosaic) || mosaic == glyph->mosaic()) ||
                                     (!pass_kept && (current->base_alpha() != pass.color.a ||
                                                     current->z_order() != pass.z)),
                                 0)) {
              hand_over(pass);
              finish();
            } else {
              pass_kept = true;
            }
          }
          if (!current) {
            // A sequence holds one pass: room for the rest of it.
            current = Text_sequence::create(*room, glyph->mosaic(), origin, world_width_, pass.z,
                                            pass.color, std::uint32_t(id),
                                            {indexed, orientation, glyphs_per_pass - in_pass});
            pass_kept = true;
          }
          const Point_2D offset =
              g < positioned ? Point_2D(run_x + positions[2 * g], run_y - positions[2 * g + 1])
                             : Point_2D(run_x + 0.0, run_y - 0.0);
          const double value = g < valued ? values[g] : 0.0;
          new (out + pending_count++) Glyph_quad{glyph, offset, value};
        }
      }
      quad_glyphs += glyphs_per_pass;
      hand_over(pass);
    }
  };
  // A label's point, nearly every text, goes straight to its quads.
  if (geometry->get_geometry_type() == Geometry::Geometry::enum_point)
    add_quads_at(static_cast<const Geometry::Point&>(*geometry).get_xy());
  else
    for_each_position_(geometry, true, std::cref(add_quads_at));
  finish();
  return result;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
