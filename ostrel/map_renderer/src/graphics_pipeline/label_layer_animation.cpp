// The label layer on the pulse: when the engine gets a new view (as soon as
// it is idle, at most every 200 ms while the map moves, never while the
// scale keeps changing), when labels' scale ranges are checked again (only
// when the scale crosses the nearest limit), the labelling task, and the
// animation steps that fade, move and turn label graphics.
#include "map_renderer/label_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <typeinfo>

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "graphics_pipeline/label_graphic.h"
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"
#include "labeling/label_engine.h"
#include "map_renderer/angle_deg.h"
#include "map_renderer/animation.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/label_extent_2d.h"
#include "map_renderer/support.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr double busy_engine_reload_ms = 150.0;
constexpr double half_turn_tolerance = 0.009999999776482582;

const std::set<std::string>& move_attribute_names()
{
  static const std::set<std::string> names{"mf", "ml", "nx", "ny", "ox", "oy"};
  return names;
}

const std::set<std::string>& turn_attribute_names()
{
  static const std::set<std::string> names{"rf", "rl", "na", "oa"};
  return names;
}

double eased(double p, double from, double to)
{
  return tweened_value(Animation::Curve::ease_in_out_cubic, p, from, to - from, 1.0);
}

// A label's animation state, found in one walk over its attributes: a step
// visits every animated label, and looking each name up on its own cost
// more than the fade itself. The attributes stay where the state lives;
// the pointers are read before the step changes any of them, and running
// times and fade words are written back where they were found
// (set_attribute would look the name up again and copy the value twice).
// The step holds the layer's lock, which guards its graphics' attributes:
// the graphic's own map is changed in place.
Graphic_attributes& attributes_in_place(Graphic& g)
{
  return const_cast<Graphic_attributes&>(g.get_attributes_const_ref());
}

double number_or(const Variant* v, double otherwise)
{
  return !v || v->is_empty() ? otherwise : v->value_as_double();
}

// What an absent value reads as. Made before any step (a local static
// would be checked on every read, two a label a step).
const Variant no_value;

const Variant& value_of(const Variant* v)
{
  return v ? *v : no_value;
}

// Writes the value where the name was found, else adds the name.
void store(Variant* slot, Graphic& g, const std::string& name, Variant&& value)
{
  if (slot)
    *slot = std::move(value);
  else
    g.set_attribute(name, value);
}

const std::string fade_key = "f", move_time_key = "mf", turn_time_key = "rf";

// How far ahead of the label it steps the step's walk asks for a graphic's
// lines.
constexpr std::size_t prefetch_distance = 8;

// What makes two fading labels take the same alpha on every step from now
// on: the same alpha, direction, length and full alpha.
struct Fade_key {
  std::uint8_t alpha;
  std::uint8_t full;
  bool fading_in;
  std::uint32_t frames;
  bool operator==(const Fade_key& o) const
  {
    return alpha == o.alpha && full == o.full && fading_in == o.fading_in && frames == o.frames;
  }
};

// A fade's next alpha from `current`, `elapsed_ms` on, for fade word `f`
// (running) and full alpha `v`, and whether the fade ends with it.
struct Fade_step {
  std::uint8_t alpha;
  std::uint8_t full;
  bool fading_in;
  bool done;
};

Fade_step fade_step(std::uint32_t f, float v, std::uint8_t current, double elapsed_ms)
{
  const std::uint8_t full = static_cast<std::uint8_t>(std::min(std::max(v, 0.0f), 255.0f));
  const bool fading_in = (f & Label_layer::fade_target_visible) != 0;
  const float d = static_cast<float>((f & Label_layer::fade_frames_mask) * Label_layer::frame_ms);
  std::uint8_t amount;
  // A label of full alpha 0 has nothing to fade: its fade ends at once.
  if (d == 0.0f || full == 0) {
    amount = full;
  } else {
    const float a = fading_in ? current : static_cast<std::uint8_t>(full - current);
    const float so_far = d * a / v;
    const float value = v * (so_far + static_cast<float>(elapsed_ms)) / d;
    amount = value < 0.0f ? 0 : value > v ? full : static_cast<std::uint8_t>(value);
  }
  const std::uint8_t alpha = fading_in ? amount : static_cast<std::uint8_t>(full - amount);
  return {alpha, full, fading_in, fading_in ? alpha >= full : alpha == 0};
}

// A walk meets as many groups as starts of fades it has seen together;
// past these it is walked label by label.
constexpr std::size_t max_step_groups = 64;

bool task_done(const pplx::task<void>& task)
{
  return task.is_done();
}

// The graphics whose sequences may share a fade group: a plain graphic or
// a placed label's. A graphic kind of its own may watch its alpha and is
// given every change through set_alpha. Types that differ compare by
// name: the label's, by far the most common here, is asked first.
bool fades_in_groups(const Graphic& g)
{
  return typeid(g) == typeid(Label_graphic) || typeid(g) == typeid(Graphic_2D);
}

} // namespace

bool Label_layer::Label_state::find(Graphic_2D& g)
{
  *this = Label_state();
  // A label that holds its state apart has no other attributes: no move,
  // no turn.
  if (Label_graphic* label = Label_graphic::of(g))
    if (Label_graphic::State* held = label->held_state()) {
      fade = &held->fade;
      full_alpha = &held->full_alpha;
      return true;
    }
  Graphic_attributes& attributes = attributes_in_place(g);
  // Names are ordered (by unsigned bytes): the animation reads none that
  // begins after 'r', such as the scale limits.
  for (auto& [name, value] : attributes) {
    if (name.size() == 1) {
      if (name[0] == 'f')
        fade = &value;
      else if (name[0] == 'o')
        full_alpha = &value;
    } else if (name.size() == 2) {
      if (Variant** slot = slot_(name[0], name[1]))
        *slot = &value;
    }
    if (static_cast<unsigned char>(name[0]) > 'r')
      break;
  }
  return false;
}

Variant** Label_layer::Label_state::slot_(char a, char b)
{
  switch (a) {
  case 'm':
    return b == 'f' ? &move_time : b == 'l' ? &move_frames : nullptr;
  case 'n':
    return b == 'x' ? &move_to_x : b == 'y' ? &move_to_y : b == 'a' ? &turn_to : nullptr;
  case 'o':
    return b == 'x' ? &move_from_x : b == 'y' ? &move_from_y : b == 'a' ? &turn_from : nullptr;
  case 'r':
    return b == 'f' ? &turn_time : b == 'l' ? &turn_frames : nullptr;
  default:
    return nullptr;
  }
}

// One step's fade groups. A label keeps its group while it takes the alpha
// the group was given this step (the first member to come gives it);
// one whose fade went another way (turned back, restarted) and one without
// a group join the step's new group of their fade, made on first need.
// A label whose fade ends leaves its group: its final alpha goes into its
// vertices. The groups' new alphas are set with the step's changes.
struct Label_layer::Fade_groups {
  // This step's alpha of each group met, and the groups made in it (no
  // draw sees those before the step's changes, so they start at theirs).
  std::vector<std::pair<const Sequence_fade_group*, std::uint8_t>> given;
  std::vector<std::pair<Fade_key, std::shared_ptr<Sequence_fade_group>>> fresh;

  // A reference to the label's own group or to one kept here: a step gives
  // every fading label its group, and a copy each would cost two atomic
  // counts a label a frame.
  const std::shared_ptr<Sequence_fade_group>& for_label(const Graphic_2D& g, const Fade_key& key,
                                                        Sequence_alpha_batch& alphas)
  {
    const std::shared_ptr<Sequence_fade_group>& current = Graphic_2D::Access::fade_group(g);
    if (current) {
      const auto at = std::find_if(given.begin(), given.end(),
                                   [&](const auto& e) { return e.first == current.get(); });
      if (at == given.end()) {
        given.emplace_back(current.get(), key.alpha);
        alphas.set_group_alpha(current, key.alpha);
        return current;
      }
      if (at->second == key.alpha)
        return current;
    }
    for (const auto& [k, group] : fresh)
      if (k == key)
        return group;
    auto group = std::make_shared<Sequence_fade_group>(key.alpha);
    given.emplace_back(group.get(), key.alpha);
    fresh.emplace_back(key, std::move(group));
    return fresh.back().second;
  }
  // Whether this step sets the group's alpha.
  bool gives(const Sequence_fade_group* group) const
  {
    return std::any_of(given.begin(), given.end(), [&](const auto& e) { return e.first == group; });
  }

  // The labels of a group mostly come to the step alike: the same alpha
  // from the group's last step (or no group yet, from the same alpha), the
  // same fade word and full alpha. Such a label's fade takes the same
  // alpha and ends, stays in its group or joins the same new one as the
  // first of them did, so the step works that out once and each later one
  // only does what the first did. One entry for each such start met this
  // step.
  enum class Then : std::uint8_t { stays, joins, ends };
  struct Followed {
    const Sequence_fade_group* group;
    std::uint32_t fade_word;
    std::uint32_t full_alpha_bits;
    std::uint8_t from;
    std::uint8_t to;
    Then then;
    // For `joins`, the new group's place in `fresh`.
    std::uint32_t joined;
  };
  std::vector<Followed> followed;
  // A step has as many starts as groups it meets; past these, labels take
  // the whole path.
  static constexpr std::size_t max_followed = 16;

  // What this step did to a label that started as the label does now, or
  // null.
  const Followed* follows(const Sequence_fade_group* group, std::uint8_t from,
                          std::uint32_t fade_word, float full_alpha) const
  {
    const std::uint32_t bits = float_bits_(full_alpha);
    for (const Followed& f : followed)
      if (f.group == group && f.from == from && f.fade_word == fade_word &&
          f.full_alpha_bits == bits)
        return &f;
    return nullptr;
  }
  // After a label that only fades took the whole step from `was_in` (null
  // for none) to `group` (null when its fade ended).
  void remember(const Sequence_fade_group* was_in, std::uint8_t from, std::uint32_t fade_word,
                float full_alpha, std::uint8_t to, const Sequence_fade_group* group)
  {
    if (followed.size() >= max_followed || follows(was_in, from, fade_word, full_alpha))
      return;
    Followed f{was_in, fade_word, float_bits_(full_alpha), from, to, Then::ends, 0};
    if (group == was_in) {
      f.then = group ? Then::stays : Then::ends;
    } else if (group) {
      // A group the label had not: one made this step.
      const auto at = std::find_if(fresh.begin(), fresh.end(),
                                   [&](const auto& e) { return e.second.get() == group; });
      if (at == fresh.end())
        return;
      f.then = Then::joins;
      f.joined = static_cast<std::uint32_t>(at - fresh.begin());
    }
    followed.push_back(f);
  }
  // For a label that only fades, in a group and read as it is now, when it
  // comes as one this step has stepped already: what that step did (all
  // that step_label_ would do to it is the same). Only a plain graphic or
  // a placed label's is ever in a group. Null when it must take the whole
  // step.
  const Followed* follower(const Graphic_2D& g, const Animated_label& label) const
  {
    if (!label.only_fades || !label.read || !(label.fade_word & fade_running) ||
        label.seen != g.attributes_version())
      return nullptr;
    const Sequence_fade_group* const group = Graphic_2D::Access::fade_group(g).get();
    if (!group)
      return nullptr;
    return follows(group, g.alpha(), label.fade_word, label.full_alpha);
  }
  // Does to the label what the step did to the one it follows; its fade
  // word lives at `fade` (needed when the fade ends). False when the
  // label's fade ended.
  bool follow(Graphic_2D& g, Animated_label& label, const Followed& f, Variant* fade,
              std::vector<int>& removals, Sequence_alpha_batch& alphas) const
  {
    switch (f.then) {
    case Then::stays:
      Graphic_2D::Access::take_group_alpha_(g, f.to);
      return true;
    case Then::joins:
      Graphic_2D::Access::fade_in_batch_(g, f.to, alphas, fresh[f.joined].second);
      return true;
    case Then::ends:
      break;
    }
    Graphic_2D::Access::fade_in_batch_(g, f.to, alphas, nullptr);
    const std::uint32_t word = label.fade_word & ~fade_running;
    store(fade, g, fade_key, Variant(word));
    label.fade_word = word;
    if (word & fade_remove_pending)
      removals.push_back(g.id());
    return false;
  }
};

std::size_t Label_layer::fade_groups_in_use() const
{
  Lock lock(m_mutex);
  std::set<const Sequence_fade_group*> groups;
  for (const int id : graphic_ids_()) {
    const std::shared_ptr<Graphic> g = try_get_graphic_by_id_(id);
    if (g && fades_in_groups(*g))
      if (const auto& group = Graphic_2D::Access::fade_group(g))
        groups.insert(group.get());
  }
  return groups.size();
}

bool Label_layer::labelling_done() const
{
  Lock lock(m_task_mutex);
  return task_done(m_labelling_task);
}

void Label_layer::wait_for_tasks()
{
  pplx::task<void> animation, labelling;
  {
    Lock lock(m_task_mutex);
    animation = m_animation_task;
    labelling = m_labelling_task;
  }
  animation.wait();
  labelling.wait();
}

bool Label_layer::view_changed() const
{
  Lock lock(m_scale_mutex);
  return m_view_changed;
}

std::pair<float, float> Label_layer::scale_thresholds() const
{
  Lock lock(m_scale_mutex);
  return {m_lower_scale_threshold, m_upper_scale_threshold};
}

void Label_layer::track_nearest_scale_thresholds_(float scale, float limit)
{
  if (limit <= 0.0f)
    return;
  if (scale > limit || scale == 0.0f)
    m_lower_scale_threshold =
        m_lower_scale_threshold == 0.0f ? limit : std::max(m_lower_scale_threshold, limit);
  else if (scale < limit)
    m_upper_scale_threshold =
        m_upper_scale_threshold == 0.0f ? limit : std::min(m_upper_scale_threshold, limit);
}

void Label_layer::scale_pass_()
{
  Lock lock(m_mutex);
  // Labels placed before this and not yet in the layer are not walked
  // here: this tells their builds to do the walk's work on them.
  m_scale_checks.fetch_add(1);
  float s;
  {
    Lock scale(m_scale_mutex);
    s = m_current_scale;
  }
  for (const int id : graphic_ids_())
    check_label_scale_(try_get_graphic_by_id_(id), s);
}

void Label_layer::check_label_scale_(const std::shared_ptr<Graphic>& g, float s)
{
  const std::uint32_t f = g->get_attribute("f").value_as_uint32();
  if (f & (fade_explicit | fade_remove_pending))
    return;
  const float mn = g->get_attribute("smn").value_as_float();
  const float mx = g->get_attribute("smx").value_as_float();
  const bool visible = (mn == 0.0f || mn >= s) && (mx == 0.0f || mx <= s);
  if (visible != ((f & fade_target_visible) != 0))
    set_label_visibility_(g, visible, false);
  Lock scale(m_scale_mutex);
  track_nearest_scale_thresholds_(s, mn);
  track_nearest_scale_thresholds_(s, mx);
}

void Label_layer::reload_(const std::shared_ptr<Display_properties>& dp,
                          const Geometry::Envelope_2D& bounds)
{
  m_engine->cancel_update_labels();
  m_reload_timer.restart();
  m_reloaded_bounds = bounds;
  {
    Lock lock(m_scale_mutex);
    m_view_changed = false;
  }
  const double world_width = dp->wrap_around_boundary();
  const bool wraps = dp->is_wrap_around() && world_width > 0.0;
  const Normalized_extent_2D extent = dp->normalized_view_extent();
  m_rotation = static_cast<float>(dp->rotation());
  float scale;
  {
    Lock lock(m_scale_mutex);
    scale = m_current_scale;
  }
  auto label_extent = std::make_shared<const Label_extent_2D>(
      extent, scale, dp->units_per_pixel(), m_rotation.load(), wraps ? world_width : -1.0);
  if (m_engine->does_need_to_reload(label_extent))
    m_engine->schedule_reload_extent(label_extent);
}

bool Label_layer::prepare(std::shared_ptr<Render_properties>& render_properties,
                          const std::shared_ptr<Display_properties>& dp)
{
  const Geometry::Envelope_2D bounds = dp->north_aligned_visible_envelope();
  const float s = static_cast<float>(dp->scale());
  bool was_changing, view_changing, scale_changed;
  {
    Lock lock(m_scale_mutex);
    was_changing = m_view_changed;
    if (!bounds.equals(m_reloaded_bounds))
      m_view_changed = true;
    view_changing = m_view_changed;
    scale_changed = std::fabs(s - m_current_scale) > 0.001f;
    if (float_bits_(s) != float_bits_(m_current_scale)) {
      m_current_scale = s;
      m_scale_epoch.store(new_scale_epoch_());
    }
  }

  const auto check_thresholds = [this, s] {
    bool crossed;
    {
      Lock lock(m_scale_mutex);
      crossed = (m_lower_scale_threshold != 0.0f && m_lower_scale_threshold > s) ||
                (m_upper_scale_threshold != 0.0f && m_upper_scale_threshold < s);
      if (crossed) {
        m_lower_scale_threshold = m_upper_scale_threshold = 0.0f;
        m_scale_epoch.store(new_scale_epoch_());
      }
    }
    if (crossed)
      scale_pass_();
  };

  if (view_changing) {
    if (!was_changing)
      m_reload_timer.restart();
    if (scale_changed) {
      // No placement for a scale the view only passes through.
      m_engine->cancel_update_labels();
      check_thresholds();
    } else {
      const double waited_ms = m_reload_timer.get_milliseconds();
      const bool in_motion = dp->animating() > 0 || dp->interacting();
      const bool reload = (dp->animating() > 0 && m_throttle_in_motion &&
                           waited_ms > m_animation_reload_interval_ms) ||
                          (dp->interacting() && m_throttle_in_motion &&
                           waited_ms > m_interaction_reload_interval_ms) ||
                          (!in_motion && (labelling_done() || waited_ms > busy_engine_reload_ms));
      if (reload)
        reload_(dp, bounds);
    }
  } else if (scale_changed) {
    check_thresholds();
  }

  if (m_engine->has_pending_events()) {
    Lock lock(m_task_mutex);
    if (task_done(m_labelling_task)) {
      std::shared_ptr<Labeling::Label_engine<2>> engine = m_engine;
      // The layer waits for this task before it goes.
      m_labelling_started = false;
      m_labelling_task = pplx::create_task(
          [this, engine, serial = ++m_labelling_tasks] {
            if (begin_task_(m_labelling_started, m_labelling_tasks, serial))
              run_labelling_pass_(*engine);
          },
          pplx::task_options(Common::pplx_extensions::low_priority_scheduler()));
    }
  }
  return Graphics_layer::prepare(render_properties, dp);
}

void Label_layer::pulse()
{
  {
    Lock lock(m_animation_mutex);
    if (m_animated_ids.empty()) {
      m_animation_clock.restart();
      m_last_step_time_ms = 0.0;
      return;
    }
  }
  Lock lock(m_task_mutex);
  if (!task_done(m_animation_task))
    return;
  const std::shared_ptr<Label_layer> self =
      std::static_pointer_cast<Label_layer>(shared_from_this());
  m_animation_started = false;
  m_animation_task = pplx::create_task(
      [self, serial = ++m_animation_tasks] {
        if (self->begin_task_(self->m_animation_started, self->m_animation_tasks, serial))
          self->step_animation_();
      },
      pplx::task_options(m_cancellation.get_token()));
}

void Label_layer::step_animation_()
{
  double elapsed;
  {
    Lock lock(m_animation_mutex);
    const double now = m_animation_clock.get_milliseconds();
    elapsed = now - m_last_step_time_ms;
    if (elapsed < min_step_interval_ms)
      return;
    m_last_step_time_ms = now;
    if (m_step_labels_version != m_animated_version) {
      m_step_labels.clear();
      m_step_labels.reserve(m_animated_ids.size());
      for (const int id : m_animated_ids)
        m_step_labels.push_back({id, 0, nullptr, 0, 0.0f, no_state, false, false, false});
      m_step_states.clear();
      m_step_labels_version = m_animated_version;
      m_step_labels_found = false;
      drop_step_groups_();
    }
  }
  if (m_step_labels.empty())
    return;

  pplx::cancellation_token token = pplx::cancellation_token::none();
  {
    Lock lock(m_task_mutex);
    token = m_cancellation.get_token();
  }
  std::vector<int> removals;
  Fade_groups groups;
  {
    Lock lock(m_mutex);
    // A step that threw out of its walk left changes unapplied: they go
    // with that batch.
    if (!m_step_alphas || !m_step_alphas->empty())
      m_step_alphas = std::make_unique<Sequence_alpha_batch>();
    Sequence_alpha_batch& alphas = *m_step_alphas;
    // A label changes at least one sequence when it starts and when it
    // ends its fade, and the labels mostly come and go together.
    alphas.reserve(m_step_labels.size());
    // The table holds the graphics while the lock is held: no reference is
    // taken for each label, and none is looked up again until a graphic
    // has left the layer.
    if (!m_step_labels_found || m_step_labels_departed != graphics_departed_()) {
      for (Animated_label& label : m_step_labels) {
        label.graphic = find_graphic_(label.id);
        label.read = false;
      }
      m_step_labels_departed = graphics_departed_();
      m_step_labels_found = true;
      drop_step_groups_();
    }
    Finished_ids finished;
    std::size_t reached = 0;
    // The labels that go on animating move up over those that stopped,
    // in the order they had.
    std::size_t kept = 0;
    const std::size_t count = m_step_labels.size();
    // The walk changes no entry but the one it is at and those it moves
    // up: none is added or taken out until it is over.
    Animated_label* const labels = m_step_labels.data();
    const bool as_one = m_step_groups_hold && step_groups_as_one_(elapsed, token, alphas, reached);
    if (as_one)
      kept = reached;
    else
      drop_step_groups_();
    for (; !as_one && reached < count; ++reached) {
      if (token.is_canceled())
        break;
      if (reached + prefetch_distance < count)
        if (const Graphic_2D* const ahead = labels[reached + prefetch_distance].graphic)
          Graphic_2D::Access::prefetch_fade_state(*ahead);
      Animated_label& label = labels[reached];
      Graphic_2D* const g = label.graphic;
      const Fade_groups::Followed* const followed = g ? groups.follower(*g, label) : nullptr;
      if (followed && followed->then == Fade_groups::Then::stays) {
        Graphic_2D::Access::take_group_alpha_(*g, followed->to);
        // Until a label stops, every entry stays where it is: no copy.
        if (kept != reached)
          labels[kept] = label;
        ++kept;
        continue;
      }
      bool running = false;
      if (g) {
        try {
          Variant* const fade = followed ? fade_slot_(*g, label) : nullptr;
          running = fade ? groups.follow(*g, label, *followed, fade, removals, alphas)
                         : step_label_(*g, label, elapsed, removals, alphas, groups);
        } catch (const Common::Exception& e) {
          Platform::log_print(
              Platform::log_error, "Ostrel",
              "Exception thrown in Label_layer::step_animation_() - \"%s\" @ \"%s\"", e.what(),
              e.message());
        } catch (const std::exception& e) {
          Platform::log_print(Platform::log_error, "Ostrel",
                              "Exception thrown in Label_layer::step_animation_() - \"%s\"",
                              e.what());
        }
      }
      if (running) {
        if (kept != reached)
          labels[kept] = label;
        ++kept;
      } else {
        // A label left by the animation (its step threw) must not follow
        // its group's later alphas.
        if (g && fades_in_groups(*g) && Graphic_2D::Access::fade_group(*g))
          Graphic_2D::Access::fade_in_batch_(*g, g->alpha(), alphas, nullptr);
        finished.push_back(label.id);
      }
    }
    // Still under m_mutex: a label whose state another thread changes
    // after this step judged it joins the animation again afterwards.
    take_from_animation_list_(finished);
    // A cancelled step (a pause) stops short of some labels: those that
    // share a group whose alpha the step sets leave it at the alpha they
    // have, so that until the next step they draw as before it.
    for (std::size_t i = reached; i < m_step_labels.size(); ++i) {
      const Animated_label label = m_step_labels[i];
      Graphic_2D* const g = label.graphic;
      if (g && fades_in_groups(*g) && groups.gives(Graphic_2D::Access::fade_group(*g).get()))
        Graphic_2D::Access::fade_in_batch_(*g, g->alpha(), alphas, nullptr);
      m_step_labels[kept++] = label;
    }
    m_step_labels.resize(kept);
    if (reached < count)
      drop_step_groups_();
    else if (!as_one && finished.empty())
      keep_step_groups_();
    // Before the lock goes: a later change of a label's alpha must not be
    // overwritten by this step's, and the batch counts none of the labels'
    // sequences (their graphics hold them while the lock is held).
    alphas.apply();
  }
  // A label removed by other means meanwhile leaves nothing to do.
  for (const int id : removals) {
    try {
      remove_graphic_if_present_(id);
    } catch (const Common::Exception&) {
      // A listener's failure on one label keeps the others' removals from
      // nothing; the label itself is out of the table by then.
    }
  }
  redraw_();
}

bool Label_layer::step_label_(Graphic_2D& g, Animated_label& label, double elapsed,
                              std::vector<int>& removals, Sequence_alpha_batch& alphas,
                              Fade_groups& groups)
{
  // A label that holds its state apart has it found here each time; one
  // whose state is in its attributes keeps where it is in its own place.
  Label_state held;
  Label_state* at = &held;
  if (!label.read || label.seen != g.attributes_version()) {
    const Label_state& found = held;
    if (held.find(g)) {
      label.state = no_state;
    } else {
      if (label.state == no_state) {
        label.state = static_cast<std::uint32_t>(m_step_states.size());
        m_step_states.push_back(held);
      } else {
        m_step_states[label.state] = held;
      }
      at = &m_step_states[label.state];
    }
    label.seen = g.attributes_version();
    label.read = true;
    // Numbers read as they always do; a text is read again each time,
    // where its failure always came.
    const auto plain = [](const Variant* v) { return !v || v->type() != Variant::kind_string; };
    label.fade_read = plain(found.fade) && plain(found.full_alpha);
    if (label.fade_read) {
      label.fade_word = value_of(found.fade).value_as_uint32();
      label.full_alpha = value_of(found.full_alpha).value_as_float();
    }
    const auto absent = [](const Variant* v) { return !v || v->is_empty(); };
    label.only_fades = label.fade_read && absent(found.move_time) && absent(found.turn_time);
  } else if (label.state != no_state) {
    at = &m_step_states[label.state];
  } else {
    held.find(g);
  }
  Label_state& state = *at;

  // A label that only fades and comes as one the step has stepped already
  // does what that one did.
  if (label.only_fades && (label.fade_word & fade_running) && fades_in_groups(g))
    if (const Fade_groups::Followed* const f = groups.follows(
            Graphic_2D::Access::fade_group(g).get(), g.alpha(), label.fade_word, label.full_alpha))
      return groups.follow(g, label, *f, state.fade, removals, alphas);

  // Move.
  bool move_done = true;
  double t = number_or(state.move_time, 0.0);
  if (t > 0.0) {
    t += elapsed;
    const double frames = number_or(state.move_frames, m_move_frames.load());
    double p = frames > 0.0 ? t / (frames * frame_ms) : 1.0;
    move_done = p >= 1.0;
    if (move_done)
      p = 1.0;
    const Geometry::Point_2D offset{
        eased(p, number_or(state.move_from_x, 0.0), number_or(state.move_to_x, 0.0)),
        eased(p, number_or(state.move_from_y, 0.0), number_or(state.move_to_y, 0.0))};
    if (move_done)
      for (const auto& name : move_attribute_names())
        g.remove_attribute(name);
    else
      store(state.move_time, g, move_time_key, Variant(static_cast<float>(t)));
    Graphic_2D::Access::set_symbol_offset_(g, offset);
  }

  // Turn.
  bool turn_done = true;
  double r = number_or(state.turn_time, 0.0);
  if (r > 0.0) {
    r += elapsed;
    const double frames = number_or(state.turn_frames, m_rotate_frames.load());
    double p = frames > 0.0 ? r / (frames * frame_ms) : 1.0;
    turn_done = p >= 1.0;
    if (turn_done)
      p = 1.0;
    const double a = Angle_deg(number_or(state.turn_from, 0.0)).value();
    const double b = Angle_deg(number_or(state.turn_to, 0.0)).value();
    const double d = a - b;
    const double d_positive = d < 0.0 ? d + 360.0 : d;
    double angle;
    if (std::fabs(d_positive - 180.0) < half_turn_tolerance) {
      // A half turn goes the way that keeps the text's top up on screen.
      const double e0 = normalize_angle_deg(90.0 - static_cast<double>(m_rotation.load()));
      const double e1 = normalize_angle_deg(e0 + a);
      const double e = normalize_angle_deg(e1 - 90.0);
      const double e_positive = e < 0.0 ? e + 360.0 : e;
      const double magnitude = std::trunc(std::fabs(d_positive));
      const double change = e_positive < 180.0 ? -magnitude : magnitude;
      angle = a + tweened_value(Animation::Curve::ease_in_out_cubic, p, 0.0, change, 1.0);
    } else {
      angle = a + normalize_angle_deg(b - a) *
                      tweened_value(Animation::Curve::ease_in_out_cubic, p, 0.0, 1.0, 1.0);
    }
    angle = normalize_angle_deg(angle);
    if (turn_done)
      for (const auto& name : turn_attribute_names())
        g.remove_attribute(name);
    else
      store(state.turn_time, g, turn_time_key, Variant(static_cast<float>(r)));
    Graphic_2D::Access::rotate_(g, static_cast<float>(angle < 0.0 ? angle + 360.0 : angle),
                                {0.0, 0.0});
  }

  // Fade.
  bool fade_done = true;
  std::uint32_t f = label.fade_read ? label.fade_word : value_of(state.fade).value_as_uint32();
  if (f & fade_running) {
    const float v =
        label.fade_read ? label.full_alpha : value_of(state.full_alpha).value_as_float();
    const std::uint8_t current = g.alpha();
    const Fade_step next = fade_step(f, v, current, elapsed);
    const std::uint8_t alpha = next.alpha, full = next.full;
    const bool fading_in = next.fading_in;
    fade_done = next.done;
    if (fades_in_groups(g)) {
      static const std::shared_ptr<Sequence_fade_group> no_group;
      const Sequence_fade_group* const was_in = Graphic_2D::Access::fade_group(g).get();
      const std::shared_ptr<Sequence_fade_group>& group =
          fade_done
              ? no_group
              : groups.for_label(g, Fade_key{alpha, full, fading_in, f & fade_frames_mask}, alphas);
      if (label.only_fades)
        groups.remember(was_in, current, f, v, alpha, group.get());
      Graphic_2D::Access::fade_in_batch_(g, alpha, alphas, group);
    } else
      g.set_alpha(alpha);
    if (fade_done) {
      f &= ~fade_running;
      store(state.fade, g, fade_key, Variant(f));
      label.fade_word = f;
      if (f & fade_remove_pending)
        removals.push_back(g.id());
    }
  }
  return !(move_done && turn_done && fade_done);
}

bool Label_layer::step_groups_as_one_(double elapsed_ms, const pplx::cancellation_token& token,
                                      Sequence_alpha_batch& alphas, std::size_t& reached)
{
  // The first label of each group would give it its next alpha, and every
  // other one would follow: the same for all when the group ends nowhere.
  for (Step_group& s : m_step_groups) {
    if (s.group->member_changes() != s.changes)
      return false;
    const Fade_step next = fade_step(s.fade_word, s.full_alpha, s.alpha, elapsed_ms);
    if (next.done)
      return false;
    s.next = next.alpha;
  }
  // The labels read their alpha from their groups: the step is one write
  // a group, done whole or (cancelled before it began) not at all.
  if (token.is_canceled())
    return true;
  for (Step_group& s : m_step_groups) {
    alphas.set_group_alpha(s.group, s.next);
    s.group->set_members_alpha(s.next);
    s.alpha = s.next;
  }
  reached = m_step_labels.size();
  return true;
}

void Label_layer::drop_step_groups_()
{
  m_step_groups.clear();
  m_step_groups_hold = false;
}

void Label_layer::keep_step_groups_()
{
  m_step_groups.clear();
  Animated_label* const labels = m_step_labels.data();
  const std::size_t count = m_step_labels.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + prefetch_distance < count)
      if (const Graphic_2D* const ahead = labels[i + prefetch_distance].graphic)
        Graphic_2D::Access::prefetch_fade_state(*ahead);
    const Animated_label& label = labels[i];
    const Graphic_2D* const g = label.graphic;
    const bool follows_alone = g && label.only_fades && label.read &&
                               (label.fade_word & fade_running) &&
                               label.seen == g->attributes_version() && fades_in_groups(*g);
    const std::shared_ptr<Sequence_fade_group>* group =
        follows_alone ? &Graphic_2D::Access::fade_group(*g) : nullptr;
    if (!group || !*group) {
      m_step_groups.clear();
      return;
    }
    if (last >= m_step_groups.size() || m_step_groups[last].group != *group) {
      last = static_cast<std::size_t>(
          std::find_if(m_step_groups.begin(), m_step_groups.end(),
                       [&](const Step_group& s) { return s.group == *group; }) -
          m_step_groups.begin());
      if (last == m_step_groups.size()) {
        if (last == max_step_groups) {
          m_step_groups.clear();
          return;
        }
        m_step_groups.push_back({*group, (*group)->member_changes(), 0, label.fade_word,
                                 label.full_alpha, g->alpha(), g->alpha()});
      }
    }
    Step_group& s = m_step_groups[last];
    if (s.fade_word != label.fade_word ||
        float_bits_(s.full_alpha) != float_bits_(label.full_alpha) || s.alpha != g->alpha()) {
      m_step_groups.clear();
      return;
    }
    ++s.labels;
  }
  // A member that is none of these labels would read the groups' alphas
  // too.
  for (const Step_group& s : m_step_groups)
    if (s.group->members() != s.labels) {
      m_step_groups.clear();
      return;
    }
  for (const Step_group& s : m_step_groups)
    s.group->set_members_alpha(s.alpha);
  for (std::size_t i = 0; i < count; ++i)
    Graphic_2D::Access::take_alpha_from_group_(*labels[i].graphic);
  m_step_groups_hold = true;
}

Variant* Label_layer::fade_slot_(Graphic_2D& g, const Animated_label& label)
{
  if (label.state != no_state)
    return m_step_states[label.state].fade;
  if (Label_graphic* const placed = Label_graphic::of(g))
    if (Label_graphic::State* const held = placed->held_state())
      return &held->fade;
  return nullptr;
}

bool Label_layer::stopping() const
{
  Lock lock(m_task_mutex);
  return m_cancellation.get_token().is_canceled();
}

bool Label_layer::begin_task_(bool& started, const std::uint64_t& serial, std::uint64_t own) const
{
  Lock lock(m_task_mutex);
  if (serial != own)
    return false;
  // From here a stop waits for it, on an engine task too.
  started = true;
  return true;
}

pplx::task<void> Label_layer::stop_task_(const pplx::task<void>& task, bool& started,
                                         std::uint64_t& serial, bool on_engine_task)
{
  if (started)
    return task;
  // A task not begun would only work for what the caller stops: dropped,
  // it finds itself superseded when it runs. It still counts as not begun,
  // so that a later stop on an engine task, while it is queued yet, drops
  // it again instead of waiting for it. Elsewhere it is waited for even
  // so, so that none is left queued when the map lets the task schedulers
  // go.
  ++serial;
  return on_engine_task ? pplx::task_from_result() : task;
}

void Label_layer::stop_labeling_()
{
  m_engine->cancel_update_labels();
  // With a single worker (a one-processor machine) a task not started yet
  // may be queued behind the engine task that runs this.
  const bool on_engine_task = Common::pplx_extensions::on_engine_task();
  pplx::task<void> animation, labelling;
  {
    Lock lock(m_task_mutex);
    m_cancellation.cancel();
    animation =
        stop_task_(m_animation_task, m_animation_started, m_animation_tasks, on_engine_task);
    labelling =
        stop_task_(m_labelling_task, m_labelling_started, m_labelling_tasks, on_engine_task);
  }
  animation.wait();
  labelling.wait();
  Lock lock(m_task_mutex);
  m_cancellation = pplx::cancellation_token_source();
}

void Label_layer::on_unbind_from_map_()
{
  stop_labeling_();
  Graphics_layer::on_unbind_from_map_();
}

void Label_layer::on_map_pause_()
{
  stop_labeling_();
  Graphics_layer::on_map_pause_();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
