// The grid level base: deciding on each pulse whether the view needs new
// lines or labels, turning the view into map and geographic envelopes for
// the concrete level, and loading and drawing what it computed. The extent
// computed is 1.3 times the view, so small pans need nothing new; a moved
// world origin only repositions the buffers. Each computation carries a
// generation number, so a draw loads only the latest one even when the map
// hands it an older frame's sequences. A pulse's lines of one sequence are
// gathered into one point array and handed over in one call at its end.
#include "map_renderer/grids/grid_renderer.h"

#include <algorithm>
#include <cmath>

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/spatial_reference.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_draw_visitor.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

namespace {

constexpr int max_project_attempts = 100;
// Points on each side of a view's outline unprojected for its geographic
// envelope on a map that does not pan.
constexpr int outline_steps = 16;
// The computed extent against the view: pans inside it need nothing new.
constexpr double extent_growth = 1.3;
// The share of a world's width by which a view's width may miss it and
// still be a world wide: far above the rounding of a view's edges many
// worlds out, far below a pixel.
constexpr double world_width_rounding = 1e-9;
// Lines a level's pulse makes room for at its first: about what a
// latitude-longitude level draws over a full-screen view.
constexpr std::size_t lines_reserved = 64;

bool in_range(bool visible, double min_scale, double max_scale, double scale)
{
  return visible && (max_scale == 0 || (min_scale <= scale && scale <= max_scale));
}

double clamp_lon(double lon)
{
  return std::min(std::max(lon, Grid_util::min_lon_degrees), Grid_util::max_lon_degrees);
}

float platform_label_scale()
{
  const float ppi = pixels_per_inch();
  return ppi > 0 ? ppi / 96.0f : 1.0f;
}

} // namespace

// Style ------------------------------------------------------------------

bool Grid_renderer::Style::lines_visible_at(double scale) const
{
  return in_range(lines_visible, line_min_scale, line_max_scale, scale);
}

bool Grid_renderer::Style::labels_visible_at(double scale) const
{
  return in_range(labels_visible, label_min_scale, label_max_scale, scale);
}

const std::shared_ptr<Simple_line_symbol>& Grid_renderer::Style::line_symbol() const
{
  if (!cached_line_symbol) {
    const float points = float(line_width) * points_conversion_factor() / pixels_per_inch();
    const int style = std::min(std::max(line_style, 0), 5);
    cached_line_symbol =
        Simple_line_symbol::create(line_color, points, Simple_line_symbol::Style(style));
  }
  return cached_line_symbol;
}

const std::shared_ptr<Texture_font_symbol>& Grid_renderer::Style::text_symbol() const
{
  if (!cached_text_symbol) {
    Cim_rasterizer::Font_info font;
    // An empty family is the text engine's default sans-serif face.
    font.family_name.clear();
    font.size = 10.0f;
    font.style = Cim_rasterizer::Font_info::bold | Cim_rasterizer::Font_info::antialiased;
    Cim_rasterizer::Text_info info;
    info.horizontal_alignment = Cim_rasterizer::Text_info::center;
    info.vertical_alignment = Cim_rasterizer::Text_info::middle;
    info.outline_width = 2.0f;
    info.color = {0, 0, 0, 255};
    info.outline_color = label_color;
    cached_text_symbol = Texture_font_symbol::create("", font, info);
  }
  return cached_text_symbol;
}

void Grid_renderer::Style::take_appearance(const Style& other)
{
  line_color = other.line_color;
  line_style = other.line_style;
  line_width = other.line_width;
  label_color = other.label_color;
  labels_visible = other.labels_visible;
  lines_visible = other.lines_visible;
  cached_line_symbol.reset();
  cached_text_symbol.reset();
}

// Grid_sequences ---------------------------------------------------------

Grid_renderer::Grid_sequences::Grid_sequences(std::shared_ptr<Sequence_factory> factory)
    : factory_(std::move(factory)), labels_(Multi_sequence::create(0))
{
  line_sequences_.reserve(10);
}

Grid_renderer::Grid_sequences::~Grid_sequences() = default;

void Grid_renderer::Grid_sequences::add_to_buffer(const Point_2D& at, const std::string& text,
                                                  int horizontal, int vertical, bool screen_aligned,
                                                  float angle, const Style& style)
{
  if (!factory_ || at.is_NAN())
    return;
  if (label_count_ >= max_labels_per_pulse) {
    capped_ = true;
    return;
  }
  const auto& symbol = style.text_symbol();
  Cim_rasterizer::Text_info info = symbol->text_info();
  info.horizontal_alignment =
      Cim_rasterizer::Text_info::Horizontal_alignment(std::min(std::max(horizontal, 0), 3));
  info.vertical_alignment =
      Cim_rasterizer::Text_info::Vertical_alignment(std::min(std::max(vertical, 0), 3));
  auto point = std::make_shared<Geometry::Point>(at);
  Sequence_z_order order;
  order.secondary = next_draw_order_();
  auto group =
      factory_->create_with_overrides(symbol, point, text, info, order, angle, 0, Point_2D(0, 0));
  if (!group || group->empty())
    return;
  group->set_orientation(screen_aligned ? 0 : 1, 0.0f);
  group->scale(label_scale, Point_2D(0, 0));
  labels_->add(group);
  added_labels_.push_back({text, at, angle});
  ++label_count_;
}

void Grid_renderer::Grid_sequences::add_to_buffer(const Point_2D& a, const Point_2D& b,
                                                  const Style& style)
{
  const Point_2D points[2] = {a, b};
  add_to_buffer(points, 2, style);
}

void Grid_renderer::Grid_sequences::add_to_buffer(const Point_2D* points, int count,
                                                  const Style& style)
{
  if (!points || count < 2)
    return;
  if (line_count_ < max_lines_per_pulse) {
    // Room for a view's worth at once rather than growing line by line.
    if (added_lines_.empty())
      added_lines_.reserve(lines_reserved);
    added_lines_.push_back({points[0], points[count - 1], count});
  }
  add_line_(points, count, style);
}

void Grid_renderer::Grid_sequences::add_to_buffer(const std::vector<Point_2D>& points,
                                                  const Style& style)
{
  if (points.size() >= 2)
    add_to_buffer(points.data(), int(points.size()), style);
}

void Grid_renderer::Grid_sequences::add_line_(const Point_2D* points, int count, const Style& style)
{
  if (!factory_)
    return;
  if (line_count_ >= max_lines_per_pulse) {
    capped_ = true;
    return;
  }
  const auto& symbol = style.line_symbol();
  const int key = int((unsigned(style.line_style) << 16) | (unsigned(style.line_width) & 0xffffu));
  // A pulse's lines mostly come in runs of one style: the gathering the
  // last line went to is tried first.
  Pending_lines* pending = nullptr;
  if (last_pending_ < pending_lines_.size() && pending_lines_[last_pending_].key == key &&
      pending_lines_[last_pending_].symbol == symbol) {
    pending = &pending_lines_[last_pending_];
  } else if (line_sequences_.count(key) != 0) {
    pending = &pending_for_(key, symbol);
    last_pending_ = std::size_t(pending - pending_lines_.data());
  }
  if (pending) {
    if (pending->glyph) {
      if (pending->starts.empty())
        pending->starts.push_back(0);
      pending->points.insert(pending->points.end(), points, points + count);
      pending->starts.push_back(int(pending->points.size()));
      ++line_count_;
    }
    return;
  }
  Sequence_z_order order;
  order.secondary = next_draw_order_();
  // The key's later lines gather with the same glyph.
  auto glyph = factory_->line_glyph(*symbol);
  auto sequence = factory_->create_line_sequence(symbol, glyph, points, count, order, 0,
                                                 Line_connector_mode::as_symbol);
  if (!sequence)
    return;
  line_sequences_.emplace(key, std::move(sequence));
  ++line_count_;
  last_pending_ = pending_lines_.size();
  add_pending_(key, symbol, std::move(glyph));
}

Grid_renderer::Grid_sequences::Pending_lines&
Grid_renderer::Grid_sequences::pending_for_(int key,
                                            const std::shared_ptr<Simple_line_symbol>& symbol)
{
  for (auto& pending : pending_lines_)
    if (pending.key == key) {
      if (pending.symbol != symbol) {
        hand_over_(pending);
        pending.symbol = symbol;
        pending.glyph = factory_->line_glyph(*symbol);
      }
      return pending;
    }
  return add_pending_(key, symbol, factory_->line_glyph(*symbol));
}

Grid_renderer::Grid_sequences::Pending_lines&
Grid_renderer::Grid_sequences::add_pending_(int key,
                                            const std::shared_ptr<Simple_line_symbol>& symbol,
                                            std::shared_ptr<Texture_glyph> glyph)
{
  pending_lines_.push_back({key, symbol, std::move(glyph), {}, {}});
  Pending_lines& made = pending_lines_.back();
  made.points.reserve(2 * lines_reserved);
  made.starts.reserve(lines_reserved + 1);
  return made;
}

void Grid_renderer::Grid_sequences::hand_over_(Pending_lines& pending)
{
  if (pending.glyph && pending.starts.size() > 1)
    line_sequences_.at(pending.key)
        ->add_lines_without_connectors(pending.glyph, pending.points.data(), pending.starts.data(),
                                       int(pending.starts.size()) - 1, pending.symbol->color(),
                                       factory_->resolution());
  pending.points.clear();
  pending.starts.clear();
}

void Grid_renderer::Grid_sequences::complete_lines()
{
  // Nothing written when nothing waits: the draw asks from another thread.
  if (pending_lines_.empty())
    return;
  for (auto& pending : pending_lines_)
    hand_over_(pending);
  pending_lines_.clear();
}

// Bounded_graphics_buffer ------------------------------------------------

void Grid_renderer::Bounded_graphics_buffer::invalidate()
{
  extent.set_empty();
  world_origin = Point_2D(0, 0);
  complete = false;
  wrap_around = false;
  rebuild = false;
}

void Grid_renderer::Bounded_graphics_buffer::attach(std::shared_ptr<Graphic_buffer> b)
{
  if (buffer)
    return;
  buffer = std::move(b);
  invalidate();
}

std::shared_ptr<Graphic_buffer> Grid_renderer::Bounded_graphics_buffer::detach()
{
  return std::move(buffer);
}

// Grid_renderer ----------------------------------------------------------

Grid_renderer::Grid_renderer(std::string name, const Style& style)
    : label_scale_(platform_label_scale()), name_(std::move(name)), style_(style),
      draw_style_(style)
{
  lines_.extent.set_empty();
  labels_.extent.set_empty();
  xy_domain_.set_empty();
}

Grid_renderer::~Grid_renderer() = default;

void Grid_renderer::init(const std::shared_ptr<Map>& map,
                         const std::shared_ptr<Projection_cache>& cache)
{
  auto lock = lock_state_();
  if (!map) {
    projection_cache_.reset();
    wgs84_.reset();
    return;
  }
  projection_cache_ = cache;
  pole_type_value_ = 0;
  wgs84_ = Geometry::Spatial_reference::create(Grid_util::wgs84_wkid);
  if (projection_cache_)
    projection_cache_->get_or_create_transformation_(wgs84_);
  auto lines = Graphic_buffer::create(map->vector_pipeline(), Graphic_buffer::buffer_no_index, 0);
  auto labels = Graphic_buffer::create(map->vector_pipeline(), Graphic_buffer::buffer_no_index, 0);
  {
    std::lock_guard<std::mutex> buffers(buffer_mutex_);
    lines_.attach(std::move(lines));
    labels_.attach(std::move(labels));
    hardware_initialized_ = false;
  }
  xy_domain_.set_empty();
  get_xydomain_(xy_domain_);
}

void Grid_renderer::uninitialize(const std::shared_ptr<Map>& map)
{
  auto lock = lock_state_();
  std::shared_ptr<Graphic_buffer> lines, labels;
  {
    std::lock_guard<std::mutex> buffers(buffer_mutex_);
    lines = lines_.detach();
    labels = labels_.detach();
    hardware_initialized_ = false;
  }
  if (map) {
    if (lines)
      map->dispose_gpresource(lines);
    if (labels)
      map->dispose_gpresource(labels);
  }
  projection_cache_.reset();
}

void Grid_renderer::release_hardware_resources()
{
  std::lock_guard<std::mutex> buffers(buffer_mutex_);
  if (!hardware_initialized_)
    return;
  for (auto* b : {&lines_, &labels_})
    if (b->buffer) {
      b->buffer->clear_buffer();
      b->buffer->release_renderer_resources();
      b->invalidate();
    }
  hardware_initialized_ = false;
}

Grid_renderer::Style Grid_renderer::style() const
{
  auto lock = lock_state_();
  return style_;
}

void Grid_renderer::set_style(const Style& style)
{
  auto lock = lock_state_();
  style_ = style;
  ++style_changes_;
  std::lock_guard<std::mutex> buffers(buffer_mutex_);
  draw_style_ = style;
  lines_.invalidate();
  labels_.invalidate();
}

void Grid_renderer::apply_properties(const Grid_properties& properties)
{
  auto lock = lock_state_();
  apply_properties_locked_(properties);
}

void Grid_renderer::apply_properties_locked_(const Grid_properties& properties)
{
  const auto flags = properties.find(Grid_property_tag::renderer_flags);
  if (flags != properties.end())
    flags_ = flags->second.value_as_int32();
  const auto scale = properties.find(Grid_property_tag::label_scale);
  if (scale != properties.end())
    label_scale_ = scale->second.value_as_float();
  std::lock_guard<std::mutex> buffers(buffer_mutex_);
  lines_.invalidate();
  labels_.invalidate();
}

void Grid_renderer::invalidate_(bool lines, bool labels)
{
  std::lock_guard<std::mutex> buffers(buffer_mutex_);
  if (lines)
    lines_.invalidate();
  if (labels)
    labels_.invalidate();
}

int Grid_renderer::pole_type_()
{
  if (pole_type_value_ == 0 && projection_cache_)
    pole_type_value_ = UPS_grid::pole_type_from_sr(projection_cache_->spatial_reference());
  return pole_type_value_ == 0 ? 1 : pole_type_value_;
}

bool Grid_renderer::calculate(const std::shared_ptr<Display_properties>& d,
                              Grid_sequences& sequences)
{
  auto lock = lock_state_();
  return calculate_locked_(*d, sequences);
}

bool Grid_renderer::calculate_locked_(const Display_properties& d, Grid_sequences& q)
{
  if (!projection_cache_)
    return false;
  const bool wraps = d.is_wrap_around();
  const Point_2D origin = d.world_origin();
  Envelope_2D visible = d.north_aligned_visible_envelope();
  Envelope_2D ext = visible;
  Envelope_2D pannable;
  pannable.set_empty();
  bool split = false;
  bool lines = false, labels = false;
  {
    std::lock_guard<std::mutex> buffers(buffer_mutex_);
    if (!lines_.buffer || !labels_.buffer)
      return false;
    for (auto* b : {&lines_, &labels_})
      if (b->buffer->world_origin().is_NAN())
        b->buffer->on_world_origin_changed(origin);
    if (d.animating() >= 1 && !(flags_ & recompute_while_animating))
      return false;
    q.label_scale = label_scale_;

    if (wraps) {
      pannable = projection_cache_->spatial_reference()->get_pannable_extent();
      const double w = pannable.is_empty() ? 0.0 : pannable.get_width();
      const double k = w > 0 ? -std::floor((ext.xmin + w / 2) / w) : 0.0;
      if (!ext.is_empty()) {
        ext.xmin += k * w;
        ext.xmax += k * w;
      }
      // A view a world wide or wider is computed for the whole world, its
      // whole height too: a short one cut to its own latitudes had a zone
      // grid short of whole, computed again on every pan, and outline
      // sides along its top and bottom. A view exactly a world wide comes
      // out a rounding short of it (1e-8 m on web Mercator) at about one
      // centre in four, and is whole all the same.
      if (w > 0 && ext.get_width() >= w * (1 - world_width_rounding))
        ext = pannable;
      split = !pannable.is_empty() && pannable.xmax < ext.xmax;
    } else if (!d.maximum_extent().is_empty()) {
      ext.intersect(d.maximum_extent());
    }

    const double s = d.scale();
    const bool lines_visible = style_.lines_visible_at(s);
    const bool labels_visible = style_.labels_visible_at(s);
    if (lines_visible != lines_shown_)
      lines_.rebuild = true;
    if (labels_visible != labels_shown_)
      labels_.rebuild = true;
    const auto holds_view = [&](const Bounded_graphics_buffer& b) {
      return !b.extent.is_empty() && b.extent.contains(visible) && b.wrap_around == wraps;
    };
    const std::pair<Bounded_graphics_buffer*, bool> both[] = {{&lines_, lines_visible},
                                                              {&labels_, labels_visible}};
    for (const auto& entry : both)
      if (!entry.first->rebuild && entry.second)
        entry.first->rebuild =
            !(holds_view(*entry.first) && entry.first->world_origin.x == origin.x &&
              entry.first->world_origin.y == origin.y);
    if (!lines_.rebuild && !labels_.rebuild)
      return false;

    lines = lines_visible && !lines_.complete && !holds_view(lines_);
    labels = wraps ? labels_.rebuild : labels_visible && !labels_.complete && !holds_view(labels_);
    lines_.rebuild = lines;
    labels_.rebuild = labels;
    if (!lines && !labels)
      return true;
    q.generation = ++generation_;
    q.rebuild_lines = lines;
    q.rebuild_labels = labels;
  }

  Envelope_2D e1, e2;
  e2.set_empty();
  if (split) {
    e1 = Envelope_2D(ext.xmin, ext.ymin, pannable.xmax, ext.ymax);
    e2 = Envelope_2D(pannable.xmin, ext.ymin, pannable.xmin + (ext.xmax - pannable.xmax), ext.ymax);
    q.extent = visible;
    q.split_extent = true;
  } else {
    if (wraps) {
      Envelope_2D grown = ext;
      grown.zoom(extent_growth, extent_growth);
      if (!pannable.is_empty() && pannable.contains(grown)) {
        ext = grown;
        visible.zoom(extent_growth, extent_growth);
      }
    } else {
      visible.zoom(extent_growth, extent_growth);
      ext = visible;
      if (!d.maximum_extent().is_empty())
        ext.intersect(d.maximum_extent());
    }
    e1 = ext;
    q.extent = visible;
    q.split_extent = false;
  }
  calc_intersecting_map_(e1, e2, lines, labels, d, q);
  q.complete_lines();
  return true;
}

void Grid_renderer::calc_intersecting_map_(const Envelope_2D& e1, const Envelope_2D& e2, bool lines,
                                           bool labels, const Display_properties& d,
                                           Grid_sequences& sequences)
{
  std::vector<Envelope_2D> geographic;
  for (const Envelope_2D* e : {&e1, &e2})
    if (!e->is_empty())
      map_to_geographic_(*e, geographic);
  calc_intersecting_geographic_(geographic, lines, labels, d, sequences);
}

void Grid_renderer::calc_intersecting_geographic_(const std::vector<Envelope_2D>& envelopes,
                                                  bool lines, bool labels,
                                                  const Display_properties& d,
                                                  Grid_sequences& sequences)
{
  for (const auto& e : envelopes)
    calc_intersecting_geographic_(e, lines, labels, d, sequences);
}

void Grid_renderer::calc_intersecting_geographic_(const Envelope_2D&, bool, bool,
                                                  const Display_properties&, Grid_sequences&)
{
}

void Grid_renderer::get_xydomain_(Envelope_2D& domain) const
{
  domain.set_empty();
}

namespace {

// A longitude counted eastwards from the world's west edge, as the turn
// past the antimeridian (0 or 1) and the longitude itself: ordered as a
// pair they run with the map's x, and the unprojected value is kept as it
// came rather than recomputed through a sum.
struct Eastward {
  int turn;
  double lon;
  bool operator<(const Eastward& o) const { return turn != o.turn ? turn < o.turn : lon < o.lon; }
};

Eastward eastward(double lon, double west)
{
  if (lon >= west)
    return {0, lon};
  // West of the edge: past the antimeridian, but -180 is 180 before it.
  return lon > -180.0 ? Eastward{1, lon} : Eastward{0, 180.0};
}

// The latitude of an edge on the world's or the valid area's south (side
// -1) or north (1). Unprojected, such an edge comes out a rounding past the
// latitude the map holds (-89.000000000000014 on web Mercator, whose world
// ends at 89 degrees), where no meridian projects: it is kept to whole
// nanodegrees on the equator's side, less than a millimetre in.
double world_edge_latitude(double lat, int side)
{
  const double nanodegrees = lat * 1e9;
  return (side < 0 ? std::ceil(nanodegrees) : std::floor(nanodegrees)) / 1e9;
}

// The geographic envelopes of a map envelope of a map that pans, from its
// corners `ll` and `ur` and their unprojections, given the longitude of the
// world's west edge. A corner on either edge unprojects to that longitude
// whichever edge it is, so that a view one world wide had come out as no
// span at all; which edge it is follows from where the corner sits.
void add_pannable_span(const Point_2D& ll, const Point_2D& ur, const Envelope_2D& world,
                       double west, const Point_2D& gll, const Point_2D& gur,
                       std::vector<Envelope_2D>& out)
{
  const Eastward west_edge{0, west};
  const Eastward east_edge = west + 360.0 > 180.0 ? Eastward{1, west} : Eastward{0, 180.0};
  const auto at = [&](double x, double lon) {
    return x <= world.xmin ? west_edge : x >= world.xmax ? east_edge : eastward(lon, west);
  };
  Eastward a = at(ll.x, gll.x), b = at(ur.x, gur.x);
  // Reversed, one corner a rounding off an edge came out on the far side
  // of the seam: the one nearer its edge is put on it.
  if (b < a) {
    if (ll.x - world.xmin <= world.xmax - ur.x)
      a = west_edge;
    else
      b = east_edge;
  }
  if (b < a)
    return;
  if (a.turn == b.turn) {
    Envelope_2D g(clamp_lon(a.lon), gll.y, clamp_lon(b.lon), gur.y);
    g.normalize();
    out.push_back(g);
    return;
  }
  // The envelope holds the antimeridian: its two sides.
  for (const Envelope_2D side :
       {Envelope_2D(a.lon, gll.y, 180, gur.y), Envelope_2D(-180, gll.y, b.lon, gur.y)}) {
    if (side.xmin >= 180 || side.xmax <= -180)
      continue; // a corner on the antimeridian: nothing on its far side
    Envelope_2D g(clamp_lon(side.xmin), side.ymin, clamp_lon(side.xmax), side.ymax);
    g.normalize();
    out.push_back(g);
  }
}

// Whether any of three points along the parallel `lat` of `g` (its ends
// and middle) projects onto the map.
bool parallel_projects(const Envelope_2D& g, double lat, Projection_cache& cache)
{
  const Point_2D along[3] = {{g.xmin, lat}, {0.5 * (g.xmin + g.xmax), lat}, {g.xmax, lat}};
  Point_2D projected[3];
  cache.project_to(Grid_util::wgs84_wkid, along, 3, projected);
  return std::any_of(std::begin(projected), std::end(projected),
                     [](const Point_2D& p) { return !p.is_NAN(); });
}

// A view reaching past the map's valid area (a polar view wider than the
// hemisphere its map can show) is cut to that area, and its envelope's
// south or north edge comes out on the area's limiting parallel, a rounding
// past which nothing projects: every meridian ending there was lost. Such
// an edge is moved in to whole nanodegrees, under a tenth of a millimetre;
// an edge that projects stays as it came.
void keep_edges_projectable(Envelope_2D& g, Projection_cache& cache)
{
  for (const int side : {-1, 1}) {
    double& lat = side < 0 ? g.ymin : g.ymax;
    if (std::fabs(lat) >= 90.0 || parallel_projects(g, lat, cache))
      continue;
    const double inward = world_edge_latitude(lat, side);
    if (g.ymin < inward && inward < g.ymax && parallel_projects(g, inward, cache))
      lat = inward;
  }
}

} // namespace

void Grid_renderer::map_to_geographic_(Envelope_2D e, std::vector<Envelope_2D>& out)
{
  if (!projection_cache_ || !wgs84_ || e.is_empty())
    return;
  if (!xy_domain_.is_empty() && !e.intersect(xy_domain_))
    return;
  if (projection_cache_->is_pannable()) {
    const Envelope_2D world = projection_cache_->spatial_reference()->get_pannable_extent();
    if (!e.intersect(world))
      return;
    // The world's west edge is its seam: the antimeridian on a map centred
    // on Greenwich, 30 degrees west on EPSG:3832 (centred on 150 degrees
    // east).
    double west = Grid_util::seam_longitude(*projection_cache_);
    if (std::isnan(west) || west >= Grid_util::max_lon_degrees ||
        west <= Grid_util::min_lon_degrees)
      west = -180.0;
    Point_2D ll(e.xmin, e.ymin), ur(e.xmax, e.ymax);
    bool success = false;
    for (int attempt = 0; attempt < max_project_attempts; ++attempt) {
      const Point_2D corners[2] = {ll, ur};
      Point_2D geographic[2];
      projection_cache_->project_from(wgs84_, corners, 2, geographic);
      Point_2D &gll = geographic[0], &gur = geographic[1];
      success = !gll.is_NAN() && !gur.is_NAN();
      if (success) {
        // A view taller than the world reaches its south and north edges.
        if (ll.y <= world.ymin)
          gll.y = world_edge_latitude(gll.y, -1);
        if (ur.y >= world.ymax)
          gur.y = world_edge_latitude(gur.y, 1);
        add_pannable_span(ll, ur, world, west, gll, gur, out);
        return;
      }
      // An unprojectable corner moves one map unit inwards.
      if (gll.is_NAN()) {
        ll.x += 1;
        ll.y += 1;
      }
      if (gur.is_NAN()) {
        ur.x -= 1;
        ur.y -= 1;
      }
      if (!(ur.x > ll.x && ur.y > ll.y))
        return;
    }
    return;
  }
  // The outline densified: on a map that does not pan a straight side of
  // the view is no meridian or parallel, and its latitude or longitude may
  // peak between its corners and middle (a polar map's side passing the
  // pole, a transverse map's far from its meridian), so that an envelope
  // of those alone left out lattice lines well inside the view.
  const Point_2D corners[4] = {
      {e.xmin, e.ymin}, {e.xmin, e.ymax}, {e.xmax, e.ymax}, {e.xmax, e.ymin}};
  Point_2D ring[4 * outline_steps];
  for (int side = 0; side < 4; ++side) {
    const Point_2D& from = corners[side];
    const Point_2D& to = corners[(side + 1) % 4];
    for (int k = 0; k < outline_steps; ++k) {
      const double t = double(k) / outline_steps;
      ring[side * outline_steps + k] =
          Point_2D(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y));
    }
  }
  auto polygon = std::make_shared<Geometry::Polygon>();
  polygon->add_path(ring, 4 * outline_steps, true);
  // Cutting the outline to the map's valid area is most of the work, and a
  // view well inside that area needs no cut.
  const bool inside = projection_cache_->spatial_reference()->valid_area_holds_clear(e);
  const auto projected = std::dynamic_pointer_cast<Geometry::Multi_path>(
      inside ? projection_cache_->project_from_inside(wgs84_, polygon)
             : projection_cache_->project_from(wgs84_, polygon));
  if (!projected || projected == polygon)
    return;
  for (int path = 0; path < projected->get_path_count(); ++path) {
    Envelope_2D g;
    g.set_empty();
    for (int i = projected->get_path_start(path); i < projected->get_path_end(path); ++i)
      g.merge(projected->get_xy(i));
    const bool empty = g.is_empty();
    const auto fix = [](double v, double bound, bool low) {
      if (std::isnan(v))
        return bound;
      return low ? std::max(v, bound) : std::min(v, bound);
    };
    Envelope_2D result(fix(empty ? NAN : g.xmin, Grid_util::min_lon_degrees, true),
                       fix(empty ? NAN : g.ymin, -90.0, true),
                       fix(empty ? NAN : g.xmax, Grid_util::max_lon_degrees, false),
                       fix(empty ? NAN : g.ymax, 90.0, false));
    if (!inside && !empty)
      keep_edges_projectable(result, *projection_cache_);
    out.push_back(result);
  }
}

Grid_renderer::Draw_plan Grid_renderer::plan_draw(const Display_properties& d,
                                                  const Grid_sequences* sequences)
{
  std::lock_guard<std::mutex> buffers(buffer_mutex_);
  return plan_draw_locked_(d, sequences);
}

Grid_renderer::Draw_plan Grid_renderer::plan_draw_locked_(const Display_properties& d,
                                                          const Grid_sequences* q)
{
  Draw_plan plan;
  const bool animating = d.animating() > 0;
  double scale = d.scale();
  if (!animating) {
    animation_scale_ = scale;
  } else if (animation_scale_ < 0 || scale >= animation_scale_) {
    animation_scale_ = scale;
  } else {
    scale = animation_scale_;
  }
  lines_shown_ =
      (!animating || (flags_ & lines_while_animating)) && draw_style_.lines_visible_at(scale);
  labels_shown_ =
      (!animating || (flags_ & labels_while_animating)) && draw_style_.labels_visible_at(scale);
  plan.lines_shown = lines_shown_;
  plan.labels_shown = labels_shown_;

  const Point_2D origin = d.world_origin();
  const bool fresh = q && q->generation != 0 && q->generation == generation_ &&
                     q->generation != loaded_generation_;
  const auto follow = [&](Bounded_graphics_buffer& b, bool rebuild, bool complete, bool& load,
                          bool& move) {
    if (fresh && rebuild && b.rebuild) {
      b.complete = complete;
      b.extent = q->extent;
      load = true;
    } else if (b.world_origin.x != origin.x || b.world_origin.y != origin.y) {
      move = true;
    }
    b.world_origin = origin;
    b.wrap_around = d.is_wrap_around();
  };
  follow(lines_, q && q->rebuild_lines, q && q->all_lines_added, plan.load_lines, plan.move_lines);
  follow(labels_, q && q->rebuild_labels, q && q->all_labels_added, plan.load_labels,
         plan.move_labels);
  if (fresh) {
    loaded_generation_ = q->generation;
    lines_.rebuild = false;
    labels_.rebuild = false;
  }
  return plan;
}

void Grid_renderer::draw(const std::shared_ptr<HAL::Device>& device,
                         const std::shared_ptr<Display_properties>& d, Grid_sequences* q)
{
  std::lock_guard<std::mutex> buffers(buffer_mutex_);
  if (!lines_.buffer || !labels_.buffer)
    return;
  if (!hardware_initialized_) {
    lines_.buffer->init_graphics_hardware_resources(device);
    labels_.buffer->init_graphics_hardware_resources(device);
    hardware_initialized_ = true;
  }
  const Draw_plan plan = plan_draw_locked_(*d, q);
  const Point_2D origin = d->world_origin();
  if (plan.load_lines) {
    lines_.buffer->clear_buffer();
    for (const auto& entry : q->line_sequences())
      entry.second->add_to_buffer(lines_.buffer);
  } else if (plan.move_lines) {
    lines_.buffer->on_world_origin_changed(origin);
  }
  if (plan.load_labels) {
    labels_.buffer->clear_buffer();
    if (!q->labels()->empty())
      q->labels()->add_to_buffer(labels_.buffer);
  } else if (plan.move_labels) {
    labels_.buffer->on_world_origin_changed(origin);
  }
  const bool animating = d->animating() > 0;
  auto visitor = Sequence_draw_visitor::create(device, d, 0.0f);
  visitor->allow_nearest_sampling = !animating && !d->interacting() ? 1 : 0;
  if (plan.lines_shown)
    lines_.buffer->visit_sequences(device, *visitor, Graphic_buffer::throttling_allowed);
  if (plan.labels_shown)
    labels_.buffer->visit_sequences(device, *visitor, Graphic_buffer::throttling_allowed);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
