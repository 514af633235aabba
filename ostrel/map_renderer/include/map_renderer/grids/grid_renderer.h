// The base of every grid level. A level owns two GPU graphic buffers (lines
// and labels); on each pulse `calculate` decides whether the part of the
// grid in view must be computed again and, when so, hands the concrete level
// the map envelopes (through `calc_intersecting_map_`) or the geographic
// envelopes (through `calc_intersecting_geographic_`) of the view to fill
// a fresh `Grid_sequences`; on the render thread `draw` loads what the last
// pulse computed and draws it by the level's style and scale range.
//
// A new kind of level (the zone grids among them) derives from this class,
// overrides `calc_intersecting_geographic_` (one envelope) or
// `calc_intersecting_map_`, and may override `calculate` to invalidate its
// buffers on its own conditions before calling the base; it adds lines and
// labels only through the `Grid_sequences` it is given.
//
// Threads: `calculate` runs on the pulse thread and writes only the
// level's bookkeeping and its own new sequences; `draw` runs on the render
// thread. The grid layer serialises `draw` with style and property changes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "map_renderer/color_rgba.h"
#include "map_renderer/variant.h"

namespace Wexo_ostrel {
namespace Geometry {
class Polyline;
class Spatial_reference;
} // namespace Geometry
namespace HAL {
class Device;
}
namespace Map_renderer {

class Display_properties;
class Graphic_buffer;
class Line_sequence;
class Map;
class Multi_sequence;
class Projection_cache;
class Sequence_factory;
class Simple_line_symbol;
class Texture_font_symbol;
class Texture_glyph;

// Keys of a grid's property map.
struct Grid_property_tag {
  enum : std::int32_t {
    renderer_flags = 0,    // int32: Grid_renderer flag bits
    mgrs_label_mode = 1,   // int32: 1 labels at lattice points, 2 or more along screen axes
    mgrs_label_format = 2, // int32: 0 metres, 1 kilometres above the 100 m level
    mgrs_label_inset = 3,  // float: inset of the military grid's screen labels, points
    axes_label_style = 4,  // int32: Grid_axes_label_style bits
    label_format = 5,      // int32: 1 degrees-minutes-seconds, else decimal degrees
    axes_label_offset = 6, // float: inset of label axes, points
    label_scale = 7        // float: scale factor of labels
  };
  std::int32_t value = 0;
  Grid_property_tag(std::int32_t v = 0) : value(v) {} // NOLINT: tags are written as numbers
};
struct Grid_property_tag_hash {
  std::size_t operator()(const Grid_property_tag& t) const { return std::size_t(t.value); }
};
struct Grid_property_tag_equal {
  bool operator()(const Grid_property_tag& a, const Grid_property_tag& b) const
  {
    return a.value == b.value;
  }
};
using Grid_properties =
    std::unordered_map<Grid_property_tag, Variant, Grid_property_tag_hash, Grid_property_tag_equal>;

class Grid_renderer {
public:
  // Bits of the renderer flags: what happens while the map animates.
  enum Flags : std::int32_t {
    recompute_while_animating = 1,
    labels_while_animating = 2,
    lines_while_animating = 4,
    default_flags = labels_while_animating | lines_while_animating
  };
  // Lines and labels of a level at most this many per pulse: a view whose
  // extent is huge against the interval would otherwise add millions.
  static constexpr int max_lines_per_pulse = 10000;
  static constexpr int max_labels_per_pulse = 10000;

  // A level's appearance and scale ranges (map-scale denominators; a
  // maximum of 0 means no limit). Widths are pixels.
  struct Style {
    Cim_rasterizer::Color_RGBA line_color{255, 255, 255, 192};
    int line_style = 5; // Simple_line_symbol style: 0 dash ... 3 dot, 4 null, 5 solid
    int line_width = 2;
    double line_min_scale = 0;
    double line_max_scale = 0;
    Cim_rasterizer::Color_RGBA label_color{255, 255, 255, 192};
    double label_min_scale = 0;
    double label_max_scale = 0;
    bool labels_visible = true;
    bool lines_visible = true;
    mutable std::shared_ptr<Simple_line_symbol> cached_line_symbol;
    mutable std::shared_ptr<Texture_font_symbol> cached_text_symbol;

    bool lines_visible_at(double scale) const;
    bool labels_visible_at(double scale) const;
    // Made on first use and kept (not thread-safe: the pulse thread's).
    const std::shared_ptr<Simple_line_symbol>& line_symbol() const;
    // Black text outlined in the label colour.
    const std::shared_ptr<Texture_font_symbol>& text_symbol() const;
    // The line colour, style, width, label colour and visibility flags of
    // `other`; the scale ranges stay.
    void take_appearance(const Style& other);
  };

  // The lines and labels one level computes in one pulse.
  class Grid_sequences {
  public:
    explicit Grid_sequences(std::shared_ptr<Sequence_factory> factory);
    ~Grid_sequences();
    Grid_sequences(const Grid_sequences&) = delete;
    Grid_sequences& operator=(const Grid_sequences&) = delete;

    // A label: alignments as Text_info's (horizontal 0 left, 1 centre,
    // 2 right; vertical 0 bottom, 1 middle, 2 top), angle in degrees.
    void add_to_buffer(const Geometry::Point_2D& at, const std::string& text, int horizontal,
                       int vertical, bool screen_aligned, float angle, const Style& style);
    void add_to_buffer(const Geometry::Point_2D& a, const Geometry::Point_2D& b,
                       const Style& style);
    void add_to_buffer(const Geometry::Point_2D* points, int count, const Style& style);
    void add_to_buffer(const std::vector<Geometry::Point_2D>& points, const Style& style);

    // Lines after the first of a sequence are gathered and handed to it in
    // one call per run of one colour (a call per line cost more than the
    // line); this hands over what is still gathered. The level's calculate
    // does so at its end, and line_sequences() before it answers.
    void complete_lines();
    const std::unordered_map<int, std::shared_ptr<Line_sequence>>& line_sequences()
    {
      complete_lines();
      return line_sequences_;
    }
    const std::shared_ptr<Multi_sequence>& labels() const { return labels_; }
    // What was added, in order: each label's text and place, each line's
    // two ends (for hit tests and diagnostics, and small against the sequences).
    struct Added_label {
      std::string text;
      Geometry::Point_2D at;
      float angle;
    };
    struct Added_line {
      Geometry::Point_2D first, last;
      int points;
    };
    const std::vector<Added_label>& added_labels() const { return added_labels_; }
    const std::vector<Added_line>& added_lines() const { return added_lines_; }
    int line_count() const { return line_count_; }
    int label_count() const { return label_count_; }
    // Lines or labels were refused past the per-pulse caps.
    bool capped() const { return capped_; }

    float label_scale = 1.0f;
    Geometry::Envelope_2D extent; // what the sequences cover
    bool all_lines_added = false;
    bool all_labels_added = false;
    bool split_extent = false; // the view was split at the antimeridian
    // Which computation of the level these are; draw loads only the latest.
    int generation = 0;
    bool rebuild_lines = false;
    bool rebuild_labels = false;

  private:
    // Lines of one symbol waiting for the sequence of their key.
    struct Pending_lines {
      int key;
      std::shared_ptr<Simple_line_symbol> symbol;
      std::shared_ptr<Texture_glyph> glyph;
      std::vector<Geometry::Point_2D> points;
      std::vector<int> starts; // where each line starts, then where the last ends
    };
    void add_line_(const Geometry::Point_2D* points, int count, const Style& style);
    // The gathering for `key` in `symbol`'s colour, made after handing over
    // one of another colour, so that the sequence gets its lines in order.
    Pending_lines& pending_for_(int key, const std::shared_ptr<Simple_line_symbol>& symbol);
    Pending_lines& add_pending_(int key, const std::shared_ptr<Simple_line_symbol>& symbol,
                                std::shared_ptr<Texture_glyph> glyph);
    void hand_over_(Pending_lines& pending);
    int next_draw_order_() { return ++draw_order_; }

    std::shared_ptr<Sequence_factory> factory_;
    std::unordered_map<int, std::shared_ptr<Line_sequence>> line_sequences_;
    std::vector<Pending_lines> pending_lines_;
    std::size_t last_pending_ = 0; // where the last line waiting went
    std::shared_ptr<Multi_sequence> labels_;
    std::vector<Added_label> added_labels_;
    std::vector<Added_line> added_lines_;
    int draw_order_ = 1;
    int line_count_ = 0;
    int label_count_ = 0;
    bool capped_ = false;
  };

  virtual ~Grid_renderer();
  Grid_renderer(const Grid_renderer&) = delete;
  Grid_renderer& operator=(const Grid_renderer&) = delete;

  const std::string& name() const { return name_; }

  // Binds the level to a map (null unbinds the projection cache).
  virtual void init(const std::shared_ptr<Map>& map,
                    const std::shared_ptr<Projection_cache>& cache);
  // Hands the buffers to the map's disposer (null map: just drops them).
  virtual void uninitialize(const std::shared_ptr<Map>& map);
  virtual void release_hardware_resources();
  // Pulse thread: true when the layer must be drawn again.
  virtual bool calculate(const std::shared_ptr<Display_properties>& d, Grid_sequences& sequences);
  // Render thread; `sequences` is null when the last pulse computed nothing.
  virtual void draw(const std::shared_ptr<HAL::Device>& device,
                    const std::shared_ptr<Display_properties>& d, Grid_sequences* sequences);
  // A copy: the pulse thread may be reading the level's own.
  virtual Style style() const;
  virtual void set_style(const Style& style);
  virtual void apply_properties(const Grid_properties& properties);

  // What a draw of `sequences` in view `d` does: which buffers it loads
  // anew, which it only moves to a new world origin, and what it shows. The
  // bookkeeping half of draw, which records the loaded extents; on its own
  // it follows the level's decisions without a device.
  struct Draw_plan {
    bool load_lines = false, load_labels = false;
    bool move_lines = false, move_labels = false;
    bool lines_shown = false, labels_shown = false;
  };
  Draw_plan plan_draw(const Display_properties& d, const Grid_sequences* sequences);

  const std::shared_ptr<Graphic_buffer>& lines_buffer() const { return lines_.buffer; }
  std::int32_t flags() const { return flags_; }
  int style_changes() const { return style_changes_; }
  bool lines_shown() const { return lines_shown_; }
  bool labels_shown() const { return labels_shown_; }

protected:
  Grid_renderer(std::string name, const Style& style);

  // Both map envelopes may be empty; the base turns them into geographic
  // envelopes and calls the list form below.
  virtual void calc_intersecting_map_(const Geometry::Envelope_2D& e1,
                                      const Geometry::Envelope_2D& e2, bool lines, bool labels,
                                      const Display_properties& d, Grid_sequences& sequences);
  virtual void calc_intersecting_geographic_(const std::vector<Geometry::Envelope_2D>& envelopes,
                                             bool lines, bool labels, const Display_properties& d,
                                             Grid_sequences& sequences);
  // West, south, east, north in degrees.
  virtual void calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope, bool lines,
                                             bool labels, const Display_properties& d,
                                             Grid_sequences& sequences);
  // The map-coordinate domain of the grid; empty (the default) for none.
  virtual void get_xydomain_(Geometry::Envelope_2D& domain) const;

  void invalidate_(bool lines, bool labels);
  // 1 none, 2 north polar, 3 south polar; asked once.
  int pole_type_();
  void map_to_geographic_(Geometry::Envelope_2D e, std::vector<Geometry::Envelope_2D>& out);

  const std::shared_ptr<Projection_cache>& projection_cache() const { return projection_cache_; }
  const std::shared_ptr<Geometry::Spatial_reference>& wgs84() const { return wgs84_; }
  // For the concrete levels' calc_intersecting_* and calculate, which run
  // under the level's state lock.
  const Style& current_style_() const { return style_; }

  // Concrete levels take it in their own apply_properties and calculate
  // overrides before reading their settings.
  std::unique_lock<std::mutex> lock_state_() const
  {
    return std::unique_lock<std::mutex>(state_mutex_);
  }
  // The base parts of calculate and apply_properties, for overrides that
  // already hold the state lock.
  bool calculate_locked_(const Display_properties& d, Grid_sequences& sequences);
  void apply_properties_locked_(const Grid_properties& properties);

  std::int32_t flags_ = default_flags;
  float label_scale_ = 1.0f;

private:
  struct Bounded_graphics_buffer {
    Geometry::Envelope_2D extent;
    Geometry::Point_2D world_origin{0, 0};
    bool complete = false;
    bool wrap_around = false;
    bool rebuild = false;
    std::shared_ptr<Graphic_buffer> buffer;

    void invalidate();
    void attach(std::shared_ptr<Graphic_buffer> b);
    std::shared_ptr<Graphic_buffer> detach();
  };

  // state_mutex_ guards the style, the properties and everything calculate
  // reads and writes (a whole calculate holds it); buffer_mutex_ guards the
  // buffers' bookkeeping shared with draw, taken briefly and after the other.
  mutable std::mutex state_mutex_;
  mutable std::mutex buffer_mutex_;

  Draw_plan plan_draw_locked_(const Display_properties& d, const Grid_sequences* sequences);

  std::string name_;
  std::shared_ptr<Projection_cache> projection_cache_;
  std::shared_ptr<Geometry::Spatial_reference> wgs84_;
  int pole_type_value_ = 0;
  bool hardware_initialized_ = false;
  Style style_;
  int style_changes_ = 0;
  double animation_scale_ = -1;
  bool lines_shown_ = false;
  bool labels_shown_ = false;
  Bounded_graphics_buffer lines_;
  Bounded_graphics_buffer labels_;
  Geometry::Envelope_2D xy_domain_;
  int generation_ = 0;
  int loaded_generation_ = 0;
  // The style as draw sees it, set with the level's.
  Style draw_style_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
