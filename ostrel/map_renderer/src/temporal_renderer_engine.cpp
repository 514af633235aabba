// The temporal renderer engine: observations grouped by track and ordered
// by start time, the latest of each track marked and redrawn as marks move,
// and track lines through each track's point observations. A layer that
// hosts the engine gets its passes at once; any other has its changes
// recorded for its own next pass.
#include "map_renderer/temporal_renderer_engine.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/layer.h"
#include "map_renderer/renderer.h"
#include "map_renderer/temporal_observation_layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

const std::string latest_attribute = "latest";

// The start time an observation is ordered by: its start attribute as a
// number, before every time when it has none or it reads as no number.
std::int64_t start_key(const Graphic& graphic, const std::string& start_field)
{
  if (start_field.empty())
    return std::numeric_limits<std::int64_t>::min();
  const Variant& value = graphic.get_attribute(start_field);
  if (value.is_empty() || value.type() == Variant::kind_null || value.is_unknown())
    return std::numeric_limits<std::int64_t>::min();
  try {
    return value.value_as_int64();
  } catch (const std::exception&) {
    return std::numeric_limits<std::int64_t>::min();
  }
}

// The ids of one notification, asked about once per observation: a flag
// per id over their range when they lie close together (a batch takes
// consecutive ids), a hash set otherwise.
class Id_marks {
public:
  explicit Id_marks(const std::vector<int>& ids)
  {
    if (ids.empty())
      return;
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    const std::int64_t span = std::int64_t(*high) - *low + 1;
    if (span <= 8 * std::int64_t(ids.size()) + 64) {
      first_ = *low;
      flags_.assign(std::size_t(span), 0);
      for (int id : ids)
        flags_[std::size_t(std::int64_t(id) - first_)] = 1;
    } else {
      sparse_.insert(ids.begin(), ids.end());
    }
  }
  bool has(int id) const
  {
    if (!flags_.empty()) {
      const std::int64_t at = std::int64_t(id) - first_;
      return at >= 0 && at < std::int64_t(flags_.size()) && flags_[std::size_t(at)];
    }
    return sparse_.count(id) != 0;
  }

private:
  std::int64_t first_ = 0;
  std::vector<char> flags_;
  std::unordered_set<int> sparse_;
};

} // namespace

std::shared_ptr<Temporal_renderer_engine>
Temporal_renderer_engine::create(const std::shared_ptr<Layer>& layer,
                                 const std::shared_ptr<Temporal_renderer>& renderer)
{
  return std::make_shared<Temporal_renderer_engine>(Private_key{}, layer, renderer);
}

Temporal_renderer_engine::Temporal_renderer_engine(
    Private_key, const std::shared_ptr<Layer>& layer,
    const std::shared_ptr<Temporal_renderer>& renderer)
    : layer_(layer), renderer_(renderer),
      all_graphics_layer_(layer && layer->type() == Layer::Type::graphics)
{
}

bool Temporal_renderer_engine::begin_pass_(std::shared_ptr<Layer>& layer,
                                           Temporal_observation_layer*& host,
                                           std::shared_ptr<Temporal_renderer>& renderer,
                                           Time_extent& extent)
{
  layer = layer_.lock();
  host = dynamic_cast<Temporal_observation_layer*>(layer.get());
  if (!host)
    return false;
  const std::shared_ptr<Renderer> r = host->observation_renderer_();
  if (!r || r->renderer_type() != Renderer_type::temporal)
    return false;
  renderer = std::static_pointer_cast<Temporal_renderer>(r);
  extent = host->observation_time_extent_();
  renderer->set_time_extent_(extent);
  renderer->set_time_stamp_field_(host->observation_start_field_());
  return true;
}

void Temporal_renderer_engine::arrange_graphics(Graphic_set& latest, Tracks& tracks)
{
  std::shared_ptr<Layer> layer;
  Temporal_observation_layer* host = nullptr;
  std::shared_ptr<Temporal_renderer> renderer;
  Time_extent extent;
  if (!begin_pass_(layer, host, renderer, extent))
    return;
  const std::string start_field = host->observation_start_field_();
  const std::string end_field = host->observation_end_field_();
  const std::int64_t offset = host->observation_time_offset_();
  const std::string& track_field = renderer->track_id_field();
  using Key = std::tuple<std::int64_t, std::int32_t, std::int32_t>;
  std::unordered_map<std::string, std::vector<std::pair<Key, std::shared_ptr<Graphic>>>> keyed;
  std::string number_track;
  host->visit_observations_([&](const std::shared_ptr<Graphic>& graphic) {
    if (!host->observation_shown_(*graphic, extent))
      return;
    // Any kind of value names a track: a number is read as its text.
    const std::string* track = &number_track;
    number_track.clear();
    if (!track_field.empty()) {
      const Variant& value = graphic->get_attribute(track_field);
      if (value.type() == Variant::kind_string)
        track = &value.value_as_const_string_ref();
      else
        number_track = value.value_as_string();
    }
    // Without a track only a bounded time span makes an observation.
    if (track->empty()) {
      Time_extent span;
      try {
        span = graphic->graphic_time(start_field, end_field, offset);
      } catch (const std::exception&) {
        span = Time_extent{};
      }
      if (span == Time_extent{})
        return;
    }
    keyed[*track].emplace_back(
        Key(start_key(*graphic, start_field), graphic->draw_index(), graphic->id()), graphic);
  });
  for (auto& [track, observations] : keyed) {
    // Ids are unique, so no two keys are equal.
    std::sort(observations.begin(), observations.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    Track& out = tracks[track];
    out.observations.reserve(observations.size());
    for (auto& entry : observations)
      out.observations.push_back(std::move(entry.second));
    latest.insert(out.observations.back());
  }
}

void Temporal_renderer_engine::settle_latest_(Temporal_observation_layer& host, Graphic_set latest,
                                              std::vector<std::shared_ptr<Graphic>>& redraw)
{
  Graphic_set& current = host.latest_observations_();
  for (const auto& g : current) {
    if (latest.count(g))
      continue;
    // A graphic the layer no longer holds is the caller's again: untouched.
    if (host.find_observation_(g->id()) != g)
      continue;
    g->remove_attribute(latest_attribute);
    redraw.push_back(g);
  }
  for (const auto& g : latest) {
    if (current.count(g))
      continue;
    g->set_attribute(latest_attribute, Variant(true));
    redraw.push_back(g);
  }
  current = std::move(latest);
}

std::shared_ptr<Geometry::Geometry> Temporal_renderer_engine::track_polyline_(const Track& track)
{
  auto line = std::make_shared<Geometry::Polyline>();
  bool started = false;
  for (const auto& g : track.observations) {
    const auto* point = dynamic_cast<const Geometry::Point*>(g->geometry().get());
    if (!point || point->is_empty())
      continue;
    // The path starts at the first point, wherever it stands in the track.
    if (!started)
      line->start_path(point->get_x(), point->get_y());
    else
      line->line_to(point->get_x(), point->get_y());
    started = true;
  }
  return line;
}

void Temporal_renderer_engine::update_kept_track_lines_(Temporal_observation_layer& host,
                                                        const Temporal_renderer& renderer,
                                                        const Tracks& tracks)
{
  if (!host.keeps_track_lines_())
    return;
  const std::shared_ptr<Renderer>& track_renderer = renderer.track_renderer();
  for (auto line = track_lines_.begin(); line != track_lines_.end();) {
    // Tracks without observations, or lines without a track renderer, go.
    if (track_renderer && tracks.count(line->first)) {
      ++line;
      continue;
    }
    host.track_line_changed_(line->first, nullptr);
    line = track_lines_.erase(line);
  }
  if (!track_renderer)
    return;
  for (const auto& [id, track] : tracks) {
    auto geometry = track_polyline_(track);
    auto& line = track_lines_[id];
    if (!line)
      line = Graphic_2D::create(track_renderer->get_symbol(track.observations.back()),
                                std::move(geometry));
    else
      line->set_geometry(std::move(geometry));
    host.track_line_changed_(id, line);
  }
}

void Temporal_renderer_engine::on_temporal_graphics_added(const std::vector<int>& ids)
{
  const std::shared_ptr<Layer> layer = layer_.lock();
  auto* host = dynamic_cast<Temporal_observation_layer*>(layer.get());
  if (!host) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.added.insert(pending_.added.end(), ids.begin(), ids.end());
    return;
  }
  // One grouping for the whole notification, however many were added. The
  // layer draws what it adds; of the rest, the track neighbours of each
  // added observation are drawn again.
  const auto draw = [&](const Tracks& tracks, std::vector<std::shared_ptr<Graphic>>& redraw) {
    const Id_marks added(ids);
    for (const auto& [name, track] : tracks) {
      const auto& observations = track.observations;
      for (std::size_t i = 0; i < observations.size(); ++i) {
        if (!added.has(observations[i]->id()))
          continue;
        if (i > 0 && !added.has(observations[i - 1]->id()))
          redraw.push_back(observations[i - 1]);
        if (i + 1 < observations.size() && !added.has(observations[i + 1]->id()))
          redraw.push_back(observations[i + 1]);
      }
    }
    host->redraw_observations_(redraw);
  };
  observation_pass_(*host, draw);
}

void Temporal_renderer_engine::on_temporal_graphics_updated(const std::vector<int>& ids)
{
  const std::shared_ptr<Layer> layer = layer_.lock();
  auto* host = dynamic_cast<Temporal_observation_layer*>(layer.get());
  if (!host) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (all_graphics_layer_)
      pending_.all = true;
    else
      pending_.updated.insert(pending_.updated.end(), ids.begin(), ids.end());
    return;
  }
  // A layer that draws its track lines afresh finds its latest
  // observations again when it draws; one that keeps them is told now.
  if (!host->keeps_track_lines_())
    return;
  observation_pass_(*host, [&](const Tracks&, std::vector<std::shared_ptr<Graphic>>& redraw) {
    host->redraw_observations_(redraw);
  });
}

void Temporal_renderer_engine::on_temporal_graphics_removed(const std::vector<int>& ids)
{
  const std::shared_ptr<Layer> layer = layer_.lock();
  auto* host = dynamic_cast<Temporal_observation_layer*>(layer.get());
  if (!host) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.removed.insert(pending_.removed.end(), ids.begin(), ids.end());
    return;
  }
  observation_pass_(*host, [&](const Tracks&, std::vector<std::shared_ptr<Graphic>>&) {
    host->redraw_all_observations_();
  });
}

void Temporal_renderer_engine::observation_pass_(
    Temporal_observation_layer& host,
    const std::function<void(const Tracks&, std::vector<std::shared_ptr<Graphic>>&)>& draw)
{
  host.run_observation_pass_([&] {
    // A renderer set between the change and this pass ended the engine's
    // part: the marks stay as they are.
    if (host.observation_renderer_() != renderer_.lock())
      return;
    Graphic_set latest;
    Tracks tracks;
    arrange_graphics(latest, tracks);
    std::vector<std::shared_ptr<Graphic>> redraw;
    settle_latest_(host, std::move(latest), redraw);
    draw(tracks, redraw);
    if (const auto renderer =
            std::dynamic_pointer_cast<Temporal_renderer>(host.observation_renderer_()))
      update_kept_track_lines_(host, *renderer, tracks);
  });
}

Temporal_renderer_engine::Pending Temporal_renderer_engine::take_pending()
{
  std::lock_guard<std::mutex> lock(mutex_);
  Pending taken = std::move(pending_);
  pending_ = Pending{};
  return taken;
}

void Temporal_renderer_engine::load_items_for_display_with_tracks_latest_graphics_gcl_(
    Canvas_layer::Item::Queue& queue,
    const std::shared_ptr<Canvas_layer::Render_properties>& request,
    const std::vector<Geometry::Envelope_2D>&)
{
  std::shared_ptr<Layer> layer;
  Temporal_observation_layer* host = nullptr;
  std::shared_ptr<Temporal_renderer> renderer;
  Time_extent extent;
  if (!begin_pass_(layer, host, renderer, extent))
    return;
  auto* canvas = dynamic_cast<Graphics_canvas_layer*>(layer.get());
  if (!canvas)
    return;
  Graphic_set latest;
  Tracks tracks;
  arrange_graphics(latest, tracks);
  // Lines are made for this drawing only, below the observations.
  Graphics_canvas_layer::Graphics_map lines;
  if (const std::shared_ptr<Renderer>& track_renderer = renderer->track_renderer())
    for (const auto& [id, track] : tracks)
      lines.emplace(Graphics_canvas_layer::Draw_order{0, 0, -1},
                    Graphic_2D::create(track_renderer->get_symbol(track.observations.back()),
                                       track_polyline_(track)));
  std::vector<std::shared_ptr<Graphic>> redraw;
  settle_latest_(*host, std::move(latest), redraw);
  host->redraw_observations_(redraw);
  canvas->queue_items_locked_(queue, request.get(), lines);
  canvas->queue_items_locked_(queue, request.get(), canvas->graphics_());
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
