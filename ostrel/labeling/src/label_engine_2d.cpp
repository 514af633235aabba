// The 2D engine's schedule operations and feature loading: a new view
// re-queries every visible data source class by class, an update re-reads
// the features a source reported changed, and each delivered feature
// becomes (or refreshes) a feature family with one label family per class.
#include "label_engine_2d.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

void sort_unique(std::vector<Feature_id>& ids)
{
  if (!std::is_sorted(ids.begin(), ids.end()))
    std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Calls missing(id) for each of the sorted `ids` (repeats included) that
// the sorted `found` lacks: one walk over both.
template <class Missing>
void for_each_missing(const std::vector<Feature_id>& ids, const std::vector<Feature_id>& found,
                      Missing missing)
{
  auto f = found.begin();
  for (const Feature_id& id : ids) {
    while (f != found.end() && *f < id)
      ++f;
    if (f == found.end() || id < *f)
      missing(id);
  }
}

// A source that throws this often in a row is not moving on: its query ends.
constexpr int max_consecutive_failures = 64;

} // namespace

Label_engine_2D_::Label_engine_2D_(Label_layer_interface<2>& layer) : Label_engine_<2>(layer) {}

Label_engine_2D_::~Label_engine_2D_() = default;

std::shared_ptr<Label_engine<2>> create_label_engine_2d(Label_layer_interface<2>& layer)
{
  return std::make_shared<Label_engine_2D_>(layer);
}

std::shared_ptr<Label_class_factory> Label_engine_2D_::get_label_class_factory() const
{
  return std::make_shared<Label_class_factory_2D>();
}

void Label_engine_2D_::enqueue_2d(std::function<bool(Label_engine_2D_&)> change, bool as_reload)
{
  enqueue([change = std::move(change)](
              Label_engine_<2>& e) { return change(static_cast<Label_engine_2D_&>(e)); },
          as_reload);
}

int Label_engine_2D_::schedule_add_data_source(const std::shared_ptr<Label_data_source<2>>& source)
{
  if (!source)
    return no_id;
  const int id = m_next_data_source_id.fetch_add(1);
  source->m_id = id;
  enqueue_2d([source, id](Label_engine_2D_& e) {
    e.m_data_sources[id].m_data_source = source;
    return false;
  });
  return id;
}

int Label_engine_2D_::schedule_add_data_source(const std::shared_ptr<Label_data_source<3>>& source)
{
  if (!source)
    return no_id;
  const int id = m_next_data_source_id.fetch_add(1);
  source->m_id = id;
  enqueue_2d([source, id](Label_engine_2D_& e) {
    e.m_data_sources[id].m_data_source = std::make_shared<Label_data_source_adapter_3d_2d>(source);
    return false;
  });
  return id;
}

void Label_engine_2D_::schedule_reload_extent(const std::shared_ptr<const Extent>& extent)
{
  if (extent) {
    const auto current = get_current_extent();
    if (current && extent->is_change_significant_scale(*current))
      schedule_immediate_invisible_labels();
  }
  auto lock = lock_engine();
  // One reload waits at most: the newest usable extent.
  if (reload_queued_locked() && (!extent || extent->is_zero()))
    return;
  replace_queued_reload_locked([e = extent](Label_engine_<2>& engine) {
    return static_cast<Label_engine_2D_&>(engine).reload(e);
  });
  set_cancel_flag(true);
}

void Label_engine_2D_::schedule_update_features(const std::vector<Feature_id>& ids,
                                                const int& data_source_id)
{
  // An empty id list would ask the source for all of its features.
  if (ids.empty())
    return;
  const int s = data_source_id;
  bool was_empty;
  {
    std::lock_guard<std::mutex> lock(m_pending_updates_mutex);
    std::vector<Feature_id>& pending = m_pending_feature_updates[s];
    was_empty = pending.empty();
    for (const Feature_id& id : ids) {
      auto at = std::lower_bound(pending.begin(), pending.end(), id);
      if (at == pending.end() || *at != id)
        pending.insert(at, id);
    }
  }
  if (was_empty)
    enqueue_2d([s](Label_engine_2D_& e) { return e.update_features(s); });
}

// --- Lookups ---

Label_engine_2D_::Feature_families::iterator
Label_engine_2D_::find_feature_family(const Feature_id& id)
{
  return std::find_if(m_feature_families.begin(), m_feature_families.end(),
                      [&id](const std::shared_ptr<Feature_family>& f) { return f->m_id == id; });
}

Label_engine_2D_::Feature_families::const_iterator
Label_engine_2D_::find_feature_family(const Feature_id& id) const
{
  return std::find_if(m_feature_families.begin(), m_feature_families.end(),
                      [&id](const std::shared_ptr<Feature_family>& f) { return f->m_id == id; });
}

void Label_engine_2D_::erase_feature_family(Feature_families::iterator at)
{
  m_family_index.erase((*at)->m_id);
  m_feature_families.erase(at);
}

std::vector<Feature_id>
Label_engine_2D_::calc_feature_ids_for_label_class(const Label_class& cls) const
{
  std::vector<Feature_id> ids;
  for (const auto& family : m_feature_families)
    if (family->has_label_family(cls))
      ids.push_back(family->m_id);
  return ids;
}

// Every class's features, in one walk over the families: each family
// listed once under each of its classes.
std::vector<std::pair<const Label_class*, std::vector<Feature_id>>>
Label_engine_2D_::feature_ids_of_label_classes() const
{
  std::vector<std::pair<const Label_class*, std::vector<Feature_id>>> features_of;
  features_of.reserve(m_label_classes.size());
  for (const auto& class_entry : m_label_classes) {
    const Label_class* cls = class_entry.second.get();
    if (cls && std::none_of(features_of.begin(), features_of.end(),
                            [cls](const auto& listed) { return listed.first == cls; }))
      features_of.emplace_back(cls, std::vector<Feature_id>());
  }
  for (const auto& family : m_feature_families) {
    const auto& label_families = family->m_label_families;
    for (std::size_t a = 0; a < label_families.size(); ++a) {
      if (!label_families[a])
        continue;
      const Label_class* cls = &label_families[a]->get_label_class();
      // A family is listed once under each of its classes.
      bool again = false;
      for (std::size_t b = 0; b < a && !again; ++b)
        again = label_families[b] && &label_families[b]->get_label_class() == cls;
      if (again)
        continue;
      for (auto& listed : features_of)
        if (listed.first == cls) {
          listed.second.push_back(family->m_id);
          break;
        }
    }
  }
  return features_of;
}

bool Feature_recognizer_::is_feature_known(const Feature_id& id)
{
  if (m_seen != nullptr)
    m_seen->push_back(id);
  const Feature_family* family = m_engine.family_of(id);
  return family != nullptr && family->has_label_family(m_label_class);
}

// --- Loading ---

template <typename On_feature>
bool Label_engine_2D_::read_query(Label_data_source<2>& source, std::vector<Feature_id>& seen,
                                  bool check_cancel, const On_feature& on_feature)
{
  Feature_data_2D_ data;
  int failures = 0;
  for (;;) {
    if (check_cancel && is_cancel_requested())
      return false;
    const std::size_t asked = seen.size();
    bool more;
    try {
      more = source.get_next_feature(data);
    } catch (...) {
      seen.resize(asked);
      if (++failures == max_consecutive_failures)
        return true;
      continue;
    }
    failures = 0;
    if (!more)
      return true;
    if (data.get_text().empty())
      continue;
    on_feature(data);
  }
}

bool Label_engine_2D_::remove_unreported(
    const std::vector<std::pair<Feature_id, Label_class_*>>& removals)
{
  for (const auto& removal : removals) {
    auto at = find_feature_family(removal.first);
    if (at == m_feature_families.end())
      continue;
    const std::shared_ptr<Feature_family> family = *at;
    const bool removed = family->remove_labels(
        *removal.second, [this](Label_family& f) { m_connection.remove_label(f); },
        [this](int g) { remove_label_graphic(g); });
    if (removed && family->m_label_families.empty())
      erase_feature_family(find_feature_family(removal.first));
  }
  return !removals.empty();
}

void Label_engine_2D_::remove_label_graphic(int graphic_id)
{
  if (graphic_id != no_id)
    label_layer().remove_graphic_label(graphic_id);
}

bool Label_engine_2D_::reload(const std::shared_ptr<const Extent>& extent)
{
  if (!m_all_labels_visible)
    return false;
  bool r = false;
  if (extent && !extent->is_zero()) {
    // After a pure pan only the labels whose anchor crossed the view's
    // edge need another look; the rest keep their places.
    const bool pan = m_extent && extent->is_change_simple_pan(*m_extent);
    m_extent = extent;
    set_current_extent(extent);
    const double theta = extent->get_orientation_deg() * 0.017453292519943295;
    m_map_rotation = Geometry::Point_2D(std::cos(theta), std::sin(theta));
    if (pan)
      r = review_after_pan(*extent);
    for (const auto& family : m_feature_families) {
      if (pan)
        break;
      if (is_cancel_requested()) {
        note_cancelled_reload();
        return false;
      }
      for (const auto& label_family : family->m_label_families)
        for (Label_2D& label : label_family->get_labels()) {
          label.m_needs_review = true;
          r = true;
        }
    }
    m_all_flagged = !pan;
  }
  if (!m_extent || m_extent->is_zero())
    return r;
  const Extent& view = *m_extent;
  // The features of every class, from one walk over the families (at the
  // first class's turn) instead of one walk a class, which read every
  // family again once the classes before had loaded theirs. A list taken
  // before the queries is the one a walk just before the class's query
  // would take: a query adds label families of its own class only, and
  // the removals after a source's queries take label families of that
  // source's classes (a family going with its last one), never those of
  // another class.
  std::vector<std::pair<const Label_class*, std::vector<Feature_id>>> features_of;
  bool features_listed = false;
  // Each list is handed over once; a class asked again (registered twice)
  // is walked for then, as before.
  auto take_features_of = [&](const Label_class& cls) {
    if (!features_listed) {
      features_of = feature_ids_of_label_classes();
      features_listed = true;
    }
    for (auto& listed : features_of)
      if (listed.first == &cls) {
        listed.first = nullptr;
        return std::move(listed.second);
      }
    return calc_feature_ids_for_label_class(cls);
  };
  for (auto& source_entry : m_data_sources) {
    const int source_id = source_entry.first;
    Data_source_data& entry = source_entry.second;
    if (!entry.m_visible || !entry.m_data_source)
      continue;
    // The source is shared so that a change of the map meanwhile cannot
    // take it away mid-query.
    const std::shared_ptr<Label_data_source<2>> source = entry.m_data_source;
    std::vector<std::pair<Feature_id, Label_class_*>> removals;
    for (auto& class_entry : m_label_classes) {
      Label_class_* cls = class_entry.second.get();
      if (!cls || cls->get_data_source_id() != source_id || !cls->is_visible() ||
          !view.is_visible(*cls))
        continue;
      std::vector<Feature_id> ids = take_features_of(*cls);
      if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
      // A class with no features yet cannot lose one: its query's ids are
      // not recorded.
      std::vector<Feature_id> seen;
      source->set_query(*cls, view, {},
                        ids.empty() ? std::make_shared<Feature_recognizer_>(*cls, *this)
                                    : std::make_shared<Feature_recognizer_>(*cls, *this, seen));
      const bool finished = read_query(*source, seen, true, [&](Feature_data_2D_& data) {
        add_feature(data, *cls);
        r = true;
      });
      if (!finished) {
        note_cancelled_reload();
        return false;
      }
      if (!ids.empty()) {
        sort_unique(seen);
        for_each_missing(ids, seen, [&](const Feature_id& id) { removals.emplace_back(id, cls); });
      }
    }
    r = remove_unreported(removals) || r;
  }
  // Point features that left the view go, unless a class of their own
  // (bound to no data source) keeps them.
  const double R = view.get_units_per_pixel();
  const double W = view.get_wrap_around_width();
  std::vector<Feature_id> outside;
  for (const auto& family : m_feature_families) {
    if (is_cancel_requested()) {
      note_cancelled_reload();
      return false;
    }
    if (family->m_feature_type != Feature_family::type_point)
      continue;
    // The points loaded above are normalised at this resolution already.
    if (family->m_normalized_resolution != R)
      family->normalize_geometry(R, W);
    if (family->m_num_unbound_label_families == 0 && family->is_outside_extent(view, W))
      outside.push_back(family->m_id);
  }
  for (const Feature_id& id : outside) {
    if (is_cancel_requested()) {
      note_cancelled_reload();
      return false;
    }
    remove_feature(id);
  }
  return run_waiting_updates() || r;
}

bool Label_engine_2D_::review_after_pan(const Extent& view)
{
  bool r = false;
  for (const auto& feature : m_feature_families)
    for (const auto& family : feature->m_label_families) {
      const Label_position p = family->get_label_class().get_placement_position();
      const bool line = is_line(p);
      const bool may_overlap_edge = overlap_extent_allowed(p);
      for (Label_2D& label : family->get_labels()) {
        const bool inside = view.contains(label.m_render_position.get_feature_anchor());
        const bool flag = label.m_needs_review || (label.is_invisible() && inside) ||
                          (line && label.is_visible() && !inside && !may_overlap_edge) ||
                          // Never placed: nothing says where it would go.
                          !label.m_has_render_position;
        if (flag) {
          label.m_needs_review = true;
          r = true;
        }
      }
    }
  return r;
}

Label_engine_2D_::Update_readiness Label_engine_2D_::can_update(int data_source_id)
{
  if (data_source_id == no_id)
    return update_never;
  Label_data_source<2>* source = data_source(data_source_id);
  if (source == nullptr)
    return update_never;
  if (!m_all_labels_visible || !m_extent || m_extent->is_zero())
    return update_later;
  auto entry = m_data_sources.find(source->m_id);
  if (entry != m_data_sources.end() && !entry->second.m_visible)
    return update_later;
  return update_now;
}

bool Label_engine_2D_::update_features(int data_source_id)
{
  const int s = data_source_id;
  const Update_readiness readiness = can_update(s);
  std::vector<Feature_id> pending;
  {
    std::lock_guard<std::mutex> lock(m_pending_updates_mutex);
    auto at = m_pending_feature_updates.find(s);
    if (at == m_pending_feature_updates.end())
      return false;
    // Ids that cannot be read now stay for the next time an update can
    // run; otherwise the labels would keep stale text and geometry, since
    // a reload skips the features it knows.
    if (readiness == update_later)
      return false;
    pending.swap(at->second);
  }
  if (readiness == update_never || pending.empty())
    return false;
  Label_data_source<2>& source = *data_source(s);
  const Extent& view = *m_extent;
  bool r = false;
  std::vector<std::pair<Feature_id, Label_class_*>> removals;
  for (auto& class_entry : m_label_classes) {
    Label_class_* cls = class_entry.second.get();
    if (!cls || cls->get_data_source_id() != s || !cls->is_visible() || !view.is_visible(*cls))
      continue;
    std::vector<Feature_id> held = calc_feature_ids_for_label_class(*cls);
    std::sort(held.begin(), held.end());
    std::vector<Feature_id> listed;
    std::set_intersection(held.begin(), held.end(), pending.begin(), pending.end(),
                          std::back_inserter(listed));
    source.set_query(*cls, view, pending, std::make_shared<Update_feature_recognizer>());
    std::vector<Feature_id> received;
    read_query(source, received, false, [&](Feature_data_2D_& data) {
      received.push_back(data.get_id());
      add_feature(data, *cls);
      r = true;
    });
    sort_unique(received);
    for_each_missing(listed, received,
                     [&](const Feature_id& id) { removals.emplace_back(id, cls); });
  }
  return remove_unreported(removals) || r;
}

bool Label_engine_2D_::run_waiting_updates()
{
  std::vector<int> waiting;
  {
    std::lock_guard<std::mutex> lock(m_pending_updates_mutex);
    for (const auto& entry : m_pending_feature_updates)
      if (!entry.second.empty())
        waiting.push_back(entry.first);
  }
  bool r = false;
  for (int s : waiting)
    if (can_update(s) == update_now)
      r = update_features(s) || r;
  return r;
}

bool Label_engine_2D_::add_feature(Feature_data<2>& data, Label_class_& cls)
{
  // One look-up finds the family or the slot for a new one.
  auto slot = m_family_index.try_emplace(data.get_id(), nullptr).first;
  Feature_family* family = slot->second;
  // A family made here is in no line group and has no label family yet.
  const bool fresh = family == nullptr;
  if (fresh) {
    try {
      auto created = make_family<Feature_family>(m_family_pool);
      created->m_id = data.get_id();
      family = created.get();
      m_feature_families.push_back(std::move(created));
    } catch (...) {
      m_family_index.erase(slot);
      throw;
    }
    slot->second = family;
  }
  // The engine's own readers hand over exactly this type: the type check
  // is a comparison where the cast would walk the class hierarchy for
  // every feature loaded.
  Feature_data_2D_& record = typeid(data) == typeid(Feature_data_2D_)
                                 ? static_cast<Feature_data_2D_&>(data)
                                 : dynamic_cast<Feature_data_2D_&>(data);
  family->swap_geometry(record);
  const Label_position position = cls.get_placement_position();
  // The class's kind of feature, worked out once: it answers whether the
  // class places in polygons or along lines as well.
  const int type = get_feature_type(position);
  if (type == Feature_family::type_polygon) {
    family->close_geometries();
    family->detect_and_move_holes();
  }
  if (family->m_feature_type == Feature_family::type_none)
    family->m_feature_type = type;
  family->connect_geometries(cls);
  family->m_width_pixel = data.get_width_pixel();
  if (family->m_feature_type == Feature_family::type_point && m_extent) {
    family->normalize_geometry(m_extent->get_units_per_pixel(), m_extent->get_wrap_around_width());
    // A new point may push a settled label away; every hidden label gets
    // another chance.
    if (!m_all_flagged)
      for (const auto& other : m_feature_families)
        for (const auto& label_family : other->m_label_families)
          for (Label_2D& label : label_family->get_labels())
            if (!label.m_needs_review &&
                (label.is_invisible() || family->overlaps(label.m_footprint, *m_extent)))
              label.m_needs_review = true;
  }
  // The line groups are keyed by the text: the family leaves them before
  // its text can change, or they would keep references under the old key.
  if (!fresh)
    m_connection.remove_feature_family(*family);
  if (!data.get_text().empty()) {
    Label_family& label_family = *family->get_or_create_label_family(cls, m_family_pool);
    // Only a stacked text differs from the record's: the others (and a
    // text that fits in one row) are compared and taken as they are.
    std::string stacked;
    const std::string* text = &data.get_text();
    if (cls.get_stacking() == Label_class::stacking_on) {
      const int row = cls.get_stack_after_num_chars();
      if (may_stack(*text, row)) {
        stacked = *text;
        stack_string_if_needed(stacked, row);
        text = &stacked;
      }
    }
    if (*text != label_family.get_text()) {
      label_family.set_text(*text);
      const Geometry::Envelope_2D box = cls.measure_text(*text);
      label_family.m_width = box.xmax - box.xmin;
      label_family.m_height = box.ymax - box.ymin;
      label_family.m_origin = Geometry::Point_2D(-box.xmin, -box.ymin);
      label_family.set_offset_angle(data.get_offset_angle());
    }
  }
  const int n = family->num_geometries();
  for (const auto& label_family : family->m_label_families) {
    if (static_cast<int>(label_family->get_labels().size()) != n)
      label_family->resize_labels(n, [this](int g) { remove_label_graphic(g); });
    for (Label_2D& label : label_family->get_labels())
      label.m_needs_review = true;
  }
  // A new family holds this class's label family only: it joins a line
  // group when the class places along lines.
  if (!fresh || type == Feature_family::type_line)
    for (const auto& label_family : family->m_label_families)
      m_connection.add_label(*label_family);
  family->simplify_coords(scale_factor());
  return true;
}

bool Label_engine_2D_::remove_feature(const Feature_id& id)
{
  auto at = find_feature_family(id);
  if (at == m_feature_families.end())
    return false;
  const std::shared_ptr<Feature_family> family = *at;
  for (const auto& label_family : family->m_label_families) {
    m_connection.remove_label(*label_family);
    for (const Label_2D& label : label_family->get_labels())
      remove_label_graphic(label.m_graphic_id);
  }
  erase_feature_family(at);
  return true;
}

bool Label_engine_2D_::remove_labels_of_class(const Label_class_& cls)
{
  bool r = false;
  for (std::size_t i = m_feature_families.size(); i-- > 0;) {
    const std::shared_ptr<Feature_family> family = m_feature_families[i];
    const bool removed = family->remove_labels(
        cls, [this](Label_family& f) { m_connection.remove_label(f); },
        [this](int g) { remove_label_graphic(g); });
    if (!removed)
      continue;
    r = true;
    if (family->m_label_families.empty())
      erase_feature_family(m_feature_families.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return r;
}

void Label_engine_2D_::after_add_update_label_class(const Label_class_& cls)
{
  const double k = scale_factor();
  for (const auto& family : m_feature_families)
    if (family->has_label_family(cls))
      family->simplify_coords(k);
}

} // namespace Labeling
} // namespace Wexo_ostrel
