// How the label engine reads the graphics of a graphics layer: the data
// source hands out, for one label class at a time, each visible graphic's
// label geometry inside the view (with its wrap-around copy), its label
// text and its symbol's size; the callback, registered on the layer, tells
// the engine which graphics changed so that their labels are rebuilt.
//
// Neither keeps the other side alive: the data source holds the layer
// weakly and the callback the engine weakly. The engine calls set_query and
// get_next_feature from its update work, one query at a time; every access
// to the graphics goes through the layer's own locked operations. The
// graphics are read a batch at a time (the next 64 in the query's order,
// under one hold of the layer's lock) and handed out one by one; a
// graphic's geometry and symbol are let go as it is handed out, and those a
// query left unread at the next query. The batch's attribute values (texts
// of a label's length) keep their storage from one query to the next; a
// label text of one attribute is read as a plain text and traded into the
// engine's record, and graphics drawn with the symbol handed out last are
// read without a count on it.
//
// A walk may therefore hand out up to 63 graphics as they were when their
// batch was read: one removed since, its old text, a graphic since hidden,
// its place before a move. Each such change schedules an update of its
// graphics through the callback, and the next update puts their labels
// right. A graphic whose symbol is asked at hand-out (the read left it to
// the layer) and that has gone by then is passed over quietly, as one gone
// before its read is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "labeling/attribute_map.h"
#include "labeling/label_data_source.h"
#include "map_renderer/graphics_pipeline/graphics_container.h"
#include "map_renderer/label_extent_2d.h"

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
struct Point_2D;
} // namespace Geometry
namespace Labeling {
template <int D>
class Label_engine;
} // namespace Labeling

namespace Map_renderer {

class Symbol;

class Graphics_container_label_data_source : public Labeling::Label_data_source<2> {
public:
  explicit Graphics_container_label_data_source(
      const std::shared_ptr<Graphics_container>& container);

  // An empty id list asks for every graphic; object ids outside the range
  // of graphic ids name none and are left out.
  void set_query(const Labeling::Label_class& cls, const Labeling::Extent& extent,
                 const std::vector<Labeling::Feature_id>& ids,
                 const std::shared_ptr<Labeling::Feature_recognizer>& recognizer) override;
  bool get_next_feature(Labeling::Feature_data<2>& out) override;

private:
  bool get_feature_(Graphics_container::Label_read& read, int id, Labeling::Feature_data<2>& out);
  void let_go_of_reads_();
  bool add_point_to_feature_(Labeling::Feature_data<2>& out, Geometry::Point_2D& p) const;
  // Hands the geometry and its wrap-around copies in the view to the
  // engine; a copy that is not of the accepted type, curved or shorter than
  // two points ends the call with false.
  bool add_path_copies_to_feature_(Labeling::Feature_data<2>& out,
                                   const std::shared_ptr<Geometry::Geometry>& geometry,
                                   int accepted_type) const;
  bool add_paths_to_feature_(Labeling::Feature_data<2>& out,
                             const std::shared_ptr<Geometry::Geometry>& geometry,
                             int dimension) const;

  std::weak_ptr<Graphics_container> m_container;
  const Labeling::Label_class* m_label_class = nullptr;
  std::shared_ptr<Labeling::Feature_recognizer> m_recognizer;
  Label_extent_2D m_extent;
  std::vector<int> m_graphic_ids;
  int m_cursor = -1;
  // The graphics read and not yet handed out: m_reads[k] is the graphic at
  // m_graphic_ids[m_read_begin + k], for k below m_read_count.
  static constexpr std::size_t read_batch = 64;
  std::vector<Graphics_container::Label_read> m_reads;
  std::size_t m_read_begin = 0;
  std::size_t m_read_count = 0;
  // Decided once per query: the clause is applied only when it parsed
  // without errors and calls no functions.
  bool m_apply_where_clause = false;
  // The symbol measured last and its width: held, so that no other symbol
  // can be made at its address while the width stands. It goes at the
  // walk's end.
  std::shared_ptr<Symbol> m_measured_symbol;
  double m_last_width_pixel = 0.0;
  // The last symbol handed out with a counted reference, and the one the
  // batch being handed out was read against: a read flags a graphic drawn
  // with the batch's symbol instead of counting a reference. Both go at
  // the walk's end.
  std::shared_ptr<Symbol> m_known_symbol;
  std::shared_ptr<Symbol> m_batch_symbol;
  // Made once per query: the attributes each graphic's where clause
  // (when applied) and label text read, and their names in that order
  // (each read's values follow them).
  Labeling::Attribute_map m_where_attributes;
  Labeling::Attribute_map m_text_attributes;
  std::vector<std::string> m_names;
  // The label text is one attribute's value alone, read without the
  // expression's evaluation.
  bool m_lone_text = false;
};

// Tells the engine about added, changed and removed graphics; each call
// schedules an update of exactly those features.
class Graphics_container_label_data_source_callback
    : public Graphics_container::Content_changed_callback {
public:
  Graphics_container_label_data_source_callback(
      const std::shared_ptr<Labeling::Label_engine<2>>& engine, int data_source_id);

  void on_graphics_added(const std::vector<int>& ids) override;
  void on_graphics_updated(const std::vector<int>& ids) override;
  void on_graphics_removed(const std::vector<int>& ids) override;

  int data_source_id() const { return m_data_source_id; }

private:
  void schedule_(const std::vector<int>& ids) const;

  std::weak_ptr<Labeling::Label_engine<2>> m_label_engine;
  std::int32_t m_data_source_id;
};

// A graphics layer's registration with the label engine, kept alike by
// both graphics layers: a new data source over the layer, added to the
// engine, and a callback under the engine's id on the layer's content
// changes. Called under the layer's Labelable mutex.
class Graphics_label_registration {
public:
  int register_with(const std::shared_ptr<Labeling::Label_engine<2>>& engine,
                    const std::shared_ptr<Graphics_container>& container);
  // Takes nothing out of an engine the layer was never registered with.
  void unregister_from(const std::shared_ptr<Labeling::Label_engine<2>>& engine,
                       Graphics_container& container);

  int data_source_id() const { return m_data_source_id; }

private:
  std::int32_t m_data_source_id = -1;
  std::shared_ptr<Graphics_container_label_data_source_callback> m_callback;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
