// The CPU back end of symbol drawing: fills, strokes, pattern fills, clips,
// texts and images of symbolised geometry drawn with the 2D kit on a canvas.
// Three ways of working, chosen by the caller before drawing: direct
// drawing; direct drawing with a highlighter, where what belongs to
// selected items also goes into a halo mask; and recording into a display
// list that is replayed level by level at the end.
#pragma once

#include "map_renderer/cancelable.h"
#include "map_renderer/display_list.h"

#include "cim_rasterizer/symbol_draw_helper.h"
#include "geometry/envelope_2d.h"

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Map_renderer {

class Layout_engine_font;

class Canvas_draw_helper : public Cim_rasterizer::Symbol_draw_helper {
public:
  // Largest side, in pixels, of a rasterised marker or symbol.
  static constexpr double max_image_side = 4096;

  explicit Canvas_draw_helper(bool anti_alias);
  ~Canvas_draw_helper() override;

  void set_canvas(const std::shared_ptr<SkCanvas>& canvas);
  const std::shared_ptr<SkCanvas>& canvas() const { return m_canvas; }
  void set_use_display_list(bool use);
  void clear_display_list();
  const std::shared_ptr<Display_list>& display_list() const { return m_display_list; }
  void set_use_highlighter(bool use);
  const std::shared_ptr<Display_list::Highlighter>& highlighter() const { return m_highlighter; }
  void replay_display_list(const Cancelable& cancelable);

  // A rectangular clip in geometry units; with a wrap width, one side is
  // held to the world's half width.
  void push_clip_path(const Geometry::Envelope_2D& envelope, double wrap_width);

  void draw_solid_fill(const Geometry::Multi_path& path, Cim_rasterizer::Color_RGBA color) override;
  // Throws Invalid_argument_exception "Invalid stroke width." unless the
  // width is above 0.
  void draw_stroke(const Geometry::Multi_path& path, double width, Cim_rasterizer::Cap_type cap,
                   Cim_rasterizer::Join_type join, Cim_rasterizer::Color_RGBA color) override;
  // Dashes come as points, appended with the same rule as paths (see
  // geometry_to_path) and batched with the strokes around them.
  bool takes_stroke_points() const override { return true; }
  void draw_stroke_points(const Cim_rasterizer::Stroke_points& pieces, double width,
                          Cim_rasterizer::Cap_type cap, Cim_rasterizer::Join_type join,
                          Cim_rasterizer::Color_RGBA color) override;
  void push_clip_path(const Geometry::Multi_path& path) override;
  void pop_clip_path() override;
  bool supports_fill_textures() const override { return true; }
  // The strokes in between become one path, drawn (or recorded) when the
  // batch ends or a stroke of another paint comes: the dashes of a dashed
  // line are one stroke on the canvas, as the undashed line is, and the
  // canvas sets up its stroker once per line instead of once per dash.
  void begin_stroke_batch() override;
  void end_stroke_batch() override;
  // Direct drawing hands every layer to the canvas as it is: no one-tile
  // forms of hatched, dashed or marker-filled layers, tiles placed one by
  // one as vectors, and no images of point symbols. For single small
  // drawings (legend swatches), where tiles and images buy nothing and the
  // exact vectors show best.
  void set_direct_layers(bool direct) { m_direct_layers = direct; }
  bool draws_tiled_layers() const override { return !m_direct_layers; }
  // The tile (the marker's envelope, in points) is rasterised once per
  // marker and pixel density and repeated by a shader that is fixed to the
  // geometry's origin and turned by the angle (degrees, counter-clockwise),
  // so neighbouring polygons and panned views keep one lattice.
  void draw_textured_fill(const Geometry::Multi_path& path,
                          const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                          double angle) override;
  // Laid out by the text layout engine and drawn glyph run by glyph run;
  // nothing for a font size that is not above 0.
  void draw_text(const std::string& text, const Cim_rasterizer::Flat::Font_info& font,
                 const Cim_rasterizer::Flat::Text_info& info, const Placement& placement) override;
  // The text's box in symbol units (pixels over the device scale).
  Geometry::Envelope_2D get_text_box(const std::string& text,
                                     const Cim_rasterizer::Flat::Font_info& font,
                                     const Cim_rasterizer::Flat::Text_info& info) override;
  void draw_image(const std::shared_ptr<Cim_rasterizer::Flat::Image>& image,
                  const Placement& placement) override;
  // Point symbols drawn once into an image at the device scale; nothing in
  // direct drawing.
  std::shared_ptr<Cim_rasterizer::Flat::Image>
  rasterize_symbol(const std::shared_ptr<Cim_rasterizer::Symbol>& symbol) override;

  // Halo width in whole pixels at the device scale.
  int halo_pixels() const;
  const SkRect& highlight_bounds() const { return m_highlight_bounds; }
  SkISize device_size() const { return m_device_size; }

  // Drawing into an image of its own (a marker, a point symbol, a tile):
  // colours as given, no highlight, images at their own size. Such a
  // helper is also never handed images (m_images_disabled).
  bool m_rasterizing = false;
  // Display-list level the next primitives go to; -1 draws directly.
  int m_drawing_level = -1;

  // Written by the callers between items.
  Cim_rasterizer::Color_RGBA m_highlight_color{};
  Cim_rasterizer::Color_RGBA m_override_color{};
  float m_highlight_width = 0;
  bool m_selected = false;
  bool m_highlight_fills = false;
  bool m_null_symbol = false;
  // Every stroke ends round: hit tests cover a line's drawn round ends even
  // where its hit form has butt ends.
  bool m_round_caps = false;

  // Multipath to device path; false (path untouched) for an empty one.
  // A vertex falling into the pixel of the last one kept is dropped; a
  // part inside one pixel becomes a zero-length line.
  static bool geometry_to_path(SkPath& path, const Geometry::Multi_path& mp,
                               const Geometry::Transformation_2D& t);
  // The same contours added after those the path holds.
  static bool append_geometry_to_path(SkPath& path, const Geometry::Multi_path& mp,
                                      const Geometry::Transformation_2D& t);
  // The pieces' contours, open, added by the same rule.
  static void append_points_to_path(SkPath& path, const Cim_rasterizer::Stroke_points& pieces,
                                    const Geometry::Transformation_2D& t);

private:
  // The text's font at its pixel size; the text scale (pixels per point
  // of the font's size, over the renderer's points factor) out.
  std::shared_ptr<Layout_engine_font> layout_font_(const Cim_rasterizer::Flat::Font_info& font,
                                                   float& text_scale) const;
  bool highlighted_(bool fill) const;
  // Direct drawing under a placement's matrix (nothing for the identity):
  // the canvas takes it, the halo mask (when given) adds it to its own.
  void push_matrix_(const SkMatrix& matrix, SkCanvas* mask);
  void pop_matrix_(const SkMatrix& matrix, SkCanvas* mask);
  // A drawn rectangle, through the mask's matrix, into the halo's bounds.
  void join_highlight_bounds_(const SkCanvas& mask, const SkRect& rect);
  Cim_rasterizer::Color_RGBA effective_(Cim_rasterizer::Color_RGBA color) const;
  SkCanvas* highlight_canvas_() const;
  void add_(const std::shared_ptr<Display_list::Item>& item) const;
  // While recording: appends the highlight mark, the style and the shape;
  // false in direct drawing.
  bool record_(const std::shared_ptr<Display_list::Style>& style,
               const std::shared_ptr<Display_list::Shape>& shape, bool highlight) const;
  // A device path painted (filled or stroked) with the paint, recorded or
  // drawn, and marked in the halo mask when highlighted.
  void paint_device_path_(const SkPath& path, const SkPaint& paint, bool highlight);
  struct Stroke_key;
  // What a stroke is drawn with; false for a stroke that draws nothing.
  // Throws as draw_stroke does.
  bool stroke_key_(double width, Cim_rasterizer::Cap_type cap, Cim_rasterizer::Join_type join,
                   Cim_rasterizer::Color_RGBA color, Stroke_key& key) const;
  // Whether the pieces, under t, are those the last batch of points began
  // with, bit for bit.
  bool repeats_last_pieces_(const Cim_rasterizer::Stroke_points& pieces,
                            const Geometry::Transformation_2D& t) const;
  SkPaint stroke_paint_(const Stroke_key& key) const;
  // While batching, the batch's path after the stroke has joined it
  // (flushing a batch of another key first); null otherwise.
  SkPath* batch_path_for_(const Stroke_key& key);
  void flush_stroke_batch_();
  void push_clip_(const std::shared_ptr<Display_list::Clip>& clip);
  // The path filled by the style's shader: recorded, or drawn under a clip
  // (and marked in the halo mask when highlighted).
  void fill_with_shader_(const std::shared_ptr<Display_list::Shape>& shape,
                         const std::shared_ptr<Display_list::Style>& style);
  // The marker's envelope drawn to fit a bitmap exactly, at about the
  // pixels per point; null for an envelope that shows nothing.
  std::shared_ptr<Cim_rasterizer::Flat::Image>
  tile_image_(const std::shared_ptr<Cim_rasterizer::Marker>& marker, double pixels_per_point);
  // Extent (pixels, y up) to bitmap; the result's size and centre out.
  std::shared_ptr<HAL::Image_ARGB_32> create_image_(Geometry::Envelope_2D extent, double& width,
                                                    double& height, double& centre_x,
                                                    double& centre_y, double scale,
                                                    const std::function<void()>& draw);
  std::shared_ptr<Cim_rasterizer::Flat::Image>
  rasterize_(Geometry::Envelope_2D extent, const std::function<void(Canvas_draw_helper&)>& draw);

  std::shared_ptr<SkCanvas> m_canvas;
  SkISize m_device_size{};
  std::unordered_map<int, std::deque<bool>> m_clip_stack;
  std::shared_ptr<Display_list::Highlighter> m_highlighter;
  SkRect m_highlight_bounds{};
  bool m_anti_alias;
  std::shared_ptr<Display_list> m_display_list;
  // Direct drawing builds each shape here: the path's storage is kept from
  // one item to the next instead of allocated per item.
  SkPath m_direct_path;
  // Strokes gathered between begin_stroke_batch and end_stroke_batch,
  // all of one paint and highlight, under the transformation of the
  // batch's start.
  bool m_batching = false;
  Geometry::Transformation_2D m_batch_transform;
  SkPath m_batch_path;
  // The pieces of points that last started a stroke batch, the transform
  // they were drawn under and the path they made: the next layer of a
  // line drawn in several widths often brings the very same pieces, and
  // its batch then starts as a copy of that path.
  Cim_rasterizer::Stroke_points m_last_pieces;
  Geometry::Transformation_2D m_last_pieces_transform;
  SkPath m_last_pieces_path;
  bool m_has_last_pieces = false;
  // What the batch's paint and highlight are made from: a stroke joins
  // the batch when its own are the same, and the paint is made once.
  struct Stroke_key {
    float width = 0;
    SkColor color = 0;
    int cap = 0;
    int join = 0;
    bool highlight = false;
    bool operator==(const Stroke_key& o) const
    {
      return width == o.width && color == o.color && cap == o.cap && join == o.join &&
             highlight == o.highlight;
    }
  };
  Stroke_key m_batch_key;
  SkPaint m_batch_paint;
  Cim_rasterizer::Image_cache m_tile_images;
  bool m_direct_layers = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
