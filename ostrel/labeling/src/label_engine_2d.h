// The 2D label engine: the features it has loaded for the view (one feature
// family per feature, one label family per label class that labels it),
// how they are loaded from the data sources and changed directly, and the
// placement pass that decides which flagged labels are shown and where.
//
// Everything here runs on the thread of update_labels except the schedule
// operations, which only queue; the pending feature updates have a mutex of
// their own that is never held together with the engine mutex.
#pragma once

#include "connection.h"
#include "family_pool.h"
#include "feature_2d.h"
#include "label_2d.h"
#include "label_engine.h"
#include "placed_label_index.h"
#include "point_feature_grid.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Label_engine_2D_ : public Label_engine_<2> {
public:
  // From the engine's pool, as the families are: a view's list of them is
  // a large array, which waits there for the next engine.
  using Feature_families = Block_vector<std::shared_ptr<Feature_family>>;

  // The two ints side by side: 32 bytes, where one between the pointer and
  // the point would pad each to 40. A pass lists, sorts and keeps every
  // point feature of the view in these, several lists of the view's size.
  struct Point_feature_ref {
    const Feature_family* family = nullptr;
    // The first point, copied when the pass's caches are set up: sorting
    // and searching read it without going through the family.
    Geometry::Point_2D at;
    int geometry_id = 0;
    // Where the pass listed it, in the families' order.
    int listed_index = 0;
    const Geometry::Point_2D& point() const { return at; }
  };
  static_assert(sizeof(Point_feature_ref) <= 32, "a point feature's entry stays unpadded");
  // The pass's lists of them come from the engine's pool, as large arrays
  // of a view's size that wait there for the next engine's pass.
  using Point_feature_refs = Block_vector<Point_feature_ref>;
  // What blocked the last candidate of one label; tested first for the next.
  struct Overlap_obstacle {
    const Feature_family* feature = nullptr;
    const Label_2D* label = nullptr;
  };

  explicit Label_engine_2D_(Label_layer_interface<2>& layer);
  ~Label_engine_2D_() override;

  std::shared_ptr<Label_class_factory> get_label_class_factory() const override;
  int schedule_add_data_source(const std::shared_ptr<Label_data_source<2>>& source) override;
  int schedule_add_data_source(const std::shared_ptr<Label_data_source<3>>& source) override;
  void schedule_add_feature(const Feature_id& id, const Geometry::Point_2D& point,
                            double width_pixel, const int& label_class_id,
                            const std::string& text) override;
  void schedule_line_add_feature(const Feature_id& id,
                                 const std::vector<Geometry::Point_2D>& points, double width_pixel,
                                 const int& label_class_id, const std::string& text) override;
  void schedule_remove_feature(const Feature_id& id) override;
  void schedule_set_feature_text(const Feature_id& id, const std::string& text) override;
  // Point features only: a line or polygon keeps its geometry.
  void schedule_set_feature_location(const Feature_id& id, const Geometry::Point_2D& point);
  void schedule_update_features(const std::vector<Feature_id>& ids,
                                const int& data_source_id) override;
  void schedule_reload_extent(const std::shared_ptr<const Extent>& extent) override;

  void schedule_immediate_invisible_labels() override {}
  bool add_feature(Feature_data<2>& data, Label_class_& cls) override;
  bool remove_feature(const Feature_id& id) override;
  void after_add_update_label_class(const Label_class_& cls) override;
  bool review_for_label_class_change(const Label_class_& current,
                                     const Label_class_& updated) override;
  bool review_label_positions() override;
  bool review_label_positions_for_data_source(const int& id) override;
  bool review_label_positions_for_label_class(const Label_class_& cls) override;
  bool remove_labels_of_class(const Label_class_& cls) override;
  bool place_labels() override;
  bool reload(const std::shared_ptr<const Extent>& extent) override;

  // Loading (label_engine_loading.cpp).
  Feature_families::iterator find_feature_family(const Feature_id& id);
  Feature_families::const_iterator find_feature_family(const Feature_id& id) const;
  // The family of the id by hash; null for none. Inline: a data source
  // asks the recognizer about every feature it reads.
  Feature_family* family_of(const Feature_id& id) const
  {
    auto at = m_family_index.find(id);
    return at == m_family_index.end() ? nullptr : at->second;
  }
  std::vector<Feature_id> calc_feature_ids_for_label_class(const Label_class& cls) const;
  std::vector<std::pair<const Label_class*, std::vector<Feature_id>>>
  feature_ids_of_label_classes() const;
  bool update_features(int data_source_id);

  // Feature changes (label_engine_features.cpp).
  bool add_single_feature(const Feature_id& id, std::vector<Geometry::Point_2D> points,
                          bool as_point, double width_pixel, int label_class_id,
                          const std::string& text);
  bool remove_feature_change(const Feature_id& id);
  bool set_feature_text(const Feature_id& id, const std::string& text);
  bool set_feature_location(const Feature_id& id, const Geometry::Point_2D& point);

  // The pass (label_placement.cpp).
  void setup_caches();
  // The same, handing on_family each label family once its labels were
  // looked at.
  template <typename On_family>
  void setup_caches_(const On_family& on_family);
  bool is_duplicate_already_placed(const Label_family& family, const Label_2D& label) const;
  void commit_placed_line_labels();
  Label_2D* get_label(int graphic_id);

  // Alternative positions and collisions (label_alternatives.cpp).
  bool use_alternative_positions(const Label_family& family, Label_2D& label, const Points& part,
                                 Label_position& position, Render_position_2D_& render_position,
                                 Footprint& footprint, Overlap_obstacle& obstacle) const;
  bool can_place_at_position(const Label_family& family, Label_2D& label, Label_position position,
                             double offset, const Points& part,
                             Render_position_2D_& render_position, Footprint& footprint,
                             Overlap_obstacle& obstacle) const;
  bool overlaps_placed_label(const Feature_family& family, const Label_2D& label,
                             const Footprint& footprint, bool keep_inside_extent,
                             bool avoid_point_features, int buffer_pixels,
                             Overlap_obstacle& obstacle) const;
  bool overlaps_feature(const Footprint& footprint, const Feature_family& family,
                        Overlap_obstacle& obstacle) const;

  // The families' and their index's blocks; declared first, so that the
  // index goes before it.
  Family_pool m_family_pool = make_family_pool();
  Feature_families m_feature_families{
      Block_allocator<std::shared_ptr<Feature_family>>(m_family_pool.blocks())};
  Geometry::Point_2D m_map_rotation{1.0, 0.0};
  Connection m_connection;
  std::vector<ref_ptr<Label_2D>> m_placed_labels;
  // Whether m_placed_labels has held a line label since the pass began:
  // without one the commit at its end has nothing to show, and a view of
  // points is spared a walk over every placed label's family.
  bool m_line_labels_placed = false;
  // m_placed_labels by place, and the label families by text, for one pass.
  Placed_label_index m_placed_index{m_family_pool.blocks()};
  // Built by the first duplicate test of a pass.
  mutable std::unordered_map<std::string, std::vector<const Label_family*>> m_families_by_text;
  mutable bool m_families_by_text_built = false;
  // Point features grouped by their obstacle reach. The collision test
  // meets a group's points in the order of the group sorted by x, then y
  // (the first one it meets is the obstacle it tries first for the next
  // candidate). Where that order is the points' own, as it is in nearly
  // every view, the groups keep the families' order and only each grid
  // cell is sorted (m_point_features_listed empty); a group with equal
  // points or points that are not numbers, whose order then also depends
  // on how it was sorted before, is sorted as a list, pan by pan, and
  // m_point_features_listed holds what every sorted group was made from.
  std::map<double, Point_feature_refs> m_point_features;
  std::map<double, Point_feature_refs> m_point_features_listed;
  // With the groups sorted as lists: whether each one is in strictly
  // increasing order of its points, all of them numbers; what the next
  // pass keeps of it is then in its points' own order.
  bool m_point_features_strictly_sorted = true;
  // Each group of m_point_features (in the map's order) by place, as
  // indexes into the group.
  std::vector<Point_feature_grid> m_point_feature_grids;
  void update_sorted_point_features_(std::map<double, Point_feature_refs>&& listed);
  struct Feature_id_hash {
    std::size_t operator()(const Feature_id& id) const
    {
      return std::hash<std::int64_t>()(id.object_id) * 31u +
             std::hash<std::int32_t>()(id.data_source_id);
    }
  };
  using Family_index_entry = std::pair<const Feature_id, Feature_family*>;
  std::unordered_map<Feature_id, Feature_family*, Feature_id_hash, std::equal_to<Feature_id>,
                     Block_allocator<Family_index_entry>>
      m_family_index{0, Feature_id_hash(), std::equal_to<Feature_id>(),
                     Block_allocator<Family_index_entry>(m_family_pool.blocks())};
  // Every label is flagged (after a reload or a full review, until the
  // next pass): a new point has nothing to flag.
  bool m_all_flagged = false;
  std::mutex m_pending_updates_mutex;
  std::map<int, std::vector<Feature_id>> m_pending_feature_updates;

private:
  // overlaps_feature, inline in the collision test of every candidate.
  bool overlaps_feature_(const Footprint& footprint, const Feature_family& family,
                         Overlap_obstacle& obstacle) const;
  // Shows or hides the label and tells the layer; inline in the pass's
  // file, which alone shows labels.
  void set_label_visible(Label_family& family, Label_2D& label, bool visible);
  void place_label(Label_family& family, Label_2D& label, int geometry_id, Label_position p0,
                   Label_class::Label_deconfliction_type deconfliction);
  // Removes the labels of the (feature, class) pairs a query no longer
  // delivers; true when the list was not empty.
  bool remove_unreported(const std::vector<std::pair<Feature_id, Label_class_*>>& removals);
  void remove_label_graphic(int graphic_id);
  void erase_feature_family(Feature_families::iterator at);
  // Flags the labels a pan may have changed: hidden ones whose anchor is
  // in the view, line labels whose anchor left it; true when any label is
  // flagged.
  bool review_after_pan(const Extent& view);
  enum Update_readiness { update_now, update_later, update_never };
  Update_readiness can_update(int data_source_id);
  bool run_waiting_updates() override;
  // Reads the query to its end; on_feature gets each feature with text.
  // A feature the source fails to deliver (its expression threw) gets no
  // label: the ids it asked about are dropped from seen. False when a
  // cancellation stopped it (only with check_cancel).
  // A template, so that the call for every feature read is inlined.
  template <typename On_feature>
  bool read_query(Label_data_source<2>& source, std::vector<Feature_id>& seen, bool check_cancel,
                  const On_feature& on_feature);
  void enqueue_2d(std::function<bool(Label_engine_2D_&)> change, bool as_reload = false);

  // The extent of the running reload or pass, read on the labelling thread.
  std::shared_ptr<const Extent> m_extent;
};

// The map scale at which the label would first meet a placed neighbour when
// zooming out, bounded by the class's own minimum scale (0: none).
double calc_label_visiblity_minscale(const Footprint& footprint, const Geometry::Point_2D& size,
                                     const std::vector<ref_ptr<Label_2D>>& placed, double minscale,
                                     double k);

// The candidates tried after a label's position P collided, in order: the
// position and its offset along the line. Empty for positions that never
// move.
std::vector<std::pair<Label_position, double>> alternative_candidates(Label_position p);

// The feature record a 3D data source fills.
class Feature_data_3D_ : public Feature_parts<3> {
public:
  Feature_data_3D_() { set_id(Feature_id(0, 0)); }
};

// Lets a 3D data source feed the 2D engine; z is dropped.
class Label_data_source_adapter_3d_2d : public Label_data_source<2> {
public:
  explicit Label_data_source_adapter_3d_2d(std::shared_ptr<Label_data_source<3>> source)
      : m_source(std::move(source))
  {
  }
  void set_query(const Label_class& cls, const Extent& extent, const std::vector<Feature_id>& ids,
                 const std::shared_ptr<Feature_recognizer>& recognizer) override;
  bool get_next_feature(Feature_data<2>& out) override;

  std::shared_ptr<Label_data_source<3>> m_source;
  Feature_data_3D_ m_buffer;
};

// The recognizer of a reload: a feature is known when it already has a
// label family of the class; every id asked about is recorded in seen,
// when one is given.
class Feature_recognizer_ : public Feature_recognizer {
public:
  Feature_recognizer_(const Label_class& cls, const Label_engine_2D_& engine,
                      std::vector<Feature_id>& seen)
      : m_label_class(cls), m_engine(engine), m_seen(&seen)
  {
  }
  // Records nothing: for a class with no features yet, whose query cannot
  // leave one unreported.
  Feature_recognizer_(const Label_class& cls, const Label_engine_2D_& engine)
      : m_label_class(cls), m_engine(engine)
  {
  }
  bool is_feature_known(const Feature_id& id) override;

  const Label_class& m_label_class;
  const Label_engine_2D_& m_engine;
  std::vector<Feature_id>* m_seen = nullptr;
};

// The recognizer of an update: every listed feature is read again.
class Update_feature_recognizer : public Feature_recognizer {
public:
  bool is_feature_known(const Feature_id&) override { return false; }
};

} // namespace Labeling
} // namespace Wexo_ostrel
