// How the label engine reads the features of a feature layer. For one label
// class at a time, the data source queries the layer's feature source for
// the rows in the view (each part of a view split at the wrap-around line,
// or the whole table when the view covers most of the layer) that pass the
// class's and the layer's where clauses, and hands out each row's label
// geometry (points, or one part per path or ring), its label text and the
// width of its symbol. The callback, installed on the feature source while
// the layer is registered, tells the engine which rows changed.
//
// Where clauses: the label class's clause comes from the service's
// labelling JSON and the layer's display clause from the application's
// definition expression; both are SQL by design and are taken as trusted
// service text, as the layer's own drawing queries take them. Only object
// ids are written into the SQL here, as decimal numbers.
//
// Neither keeps the other side alive: the data source holds the layer
// weakly and the callback the engine weakly. The engine calls set_query and
// get_next_feature one at a time; the data source takes no lock of its own,
// and holds the cache's connection lock only while one call reads rows.
// From set_query to the pass's last row it holds the layer's feature source
// and renderer, so one pass reads one table with one renderer however the
// layer changes meanwhile; the next pass reads the layer anew.
#pragma once

#include "labeling/attribute_map.h"
#include "labeling/label_data_source.h"
#include "map_renderer/feature_cache.h"
#include "map_renderer/label_extent_2d.h"
#include "map_renderer/label_field_values.h"
#include "map_renderer/row_projection.h"

#include "geodatabase/binding.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {
class Label_class;
template <int D>
class Label_engine;
} // namespace Labeling

namespace Map_renderer {

class Renderer;
class Symbol;

// What the label data source reads of its layer. The feature source layer
// implements it; each call answers for the moment it is made.
class Feature_label_layer {
public:
  virtual std::shared_ptr<Feature_cache::Feature_source> label_feature_source_() const = 0;
  // The layer's renderer, taken with one atomic read so that a renderer
  // replaced meanwhile stays alive while the caller uses it; may be empty.
  virtual std::shared_ptr<Renderer> label_renderer_() const = 0;
  // The symbol the renderer draws the row with; empty for none.
  virtual std::shared_ptr<Symbol>
  label_row_symbol_(const std::shared_ptr<Renderer>& renderer, const Geodatabase::Cursor& row,
                    const std::unordered_set<std::string>& field_names) const = 0;
  // Whether label_row_symbol_ may give rows different symbols under this
  // renderer. When it cannot, a label pass asks for the first row's symbol
  // only and gives it to every row.
  virtual bool
  label_symbol_varies_by_row_(const std::shared_ptr<Renderer>& /*renderer*/,
                              const std::unordered_set<std::string>& /*field_names*/) const
  {
    return true;
  }
  // The display where clause for a time extent without bounds.
  virtual std::string label_display_where_() const = 0;
  // The layer's full extent in map coordinates; false when it has none.
  virtual bool label_full_extent_(Geometry::Envelope_2D& extent) const = 0;
  // For a layer that draws its source in another coordinate system, how
  // its rows reach the map; null (the default) when they are drawn as
  // stored.
  virtual std::shared_ptr<const Row_projection> label_row_projection_() const { return nullptr; }

protected:
  ~Feature_label_layer() = default;
};

class Feature_layer_label_data_source : public Labeling::Label_data_source<2> {
public:
  // Id lists longer than this are filtered in memory, not in the SQL.
  static constexpr std::size_t max_ids_in_where_clause = 999;

  explicit Feature_layer_label_data_source(const std::shared_ptr<const Feature_label_layer>& layer);
  ~Feature_layer_label_data_source() override;

  void set_query(const Labeling::Label_class& cls, const Labeling::Extent& extent,
                 const std::vector<Labeling::Feature_id>& ids,
                 const std::shared_ptr<Labeling::Feature_recognizer>& recognizer) override;
  bool get_next_feature(Labeling::Feature_data<2>& out) override;

  // The row query of the current label query.
  const std::string& where_clause() const { return where_clause_; }
  const std::string& subfields() const { return subfields_; }

private:
  // The next feature of the pass, under the connection lock; false once
  // every part is read.
  bool read_next_(const Feature_label_layer* layer, Labeling::Feature_data<2>& out);
  // `layer` is null only once the pass has read its one symbol.
  bool get_next_feature_(const Feature_label_layer* layer, const Geodatabase::Cursor& cursor,
                         Labeling::Feature_data<2>& out);
  // The symbol of the row, or of the pass when rows share one; null for
  // none.
  const Symbol* row_symbol_(const Feature_label_layer* layer, const Geodatabase::Cursor& cursor,
                            std::shared_ptr<Symbol>& holder);
  // Opens the cursor of the next part of the view; false when no part is left.
  bool start_next_part_();
  // Lets go of what the pass held once its last row is read.
  void end_pass_();
  // A polyline or polygon.
  bool add_paths_(Labeling::Feature_data<2>& out,
                  const std::shared_ptr<Geometry::Geometry>& geometry) const;

  std::weak_ptr<const Feature_label_layer> layer_;
  Label_field_values field_values_;
  const Labeling::Label_class* label_class_ = nullptr;
  std::shared_ptr<Labeling::Feature_recognizer> recognizer_;
  // Taken from the layer by set_query, for the whole pass.
  std::shared_ptr<const Row_projection> projection_;
  Label_extent_2D extent_;
  std::string where_clause_;
  std::string subfields_;
  std::set<Labeling::Feature_id> requested_ids_;
  // The source and renderer of the pass; empty outside one.
  std::shared_ptr<Feature_cache::Feature_source> source_;
  std::shared_ptr<Renderer> renderer_;
  // The label expression's attributes, one entry per name.
  Labeling::Attribute_map attributes_;
  // Each entry of attributes_ (name, value), in the map's order, for the
  // row loop.
  std::vector<std::pair<const std::string*, Variant*>> attribute_slots_;
  // The value of the one attribute a lone-attribute expression prints;
  // its text is taken from there with no evaluation and no look-up.
  Variant* lone_value_ = nullptr;
  std::unique_ptr<Geodatabase::Cursor> cursor_;
  // The columns of cursor_ read on every row, looked up by name on its
  // first row: the geometry, then the attributes in the map's order.
  std::vector<const Geodatabase::Bound_row_value*> columns_;
  unsigned parts_started_ = 0;
  // False when the layer gives every row of the pass one symbol:
  // pass_symbol_ then holds it once the first row has read it.
  bool symbol_per_row_ = true;
  bool pass_symbol_read_ = false;
  std::shared_ptr<Symbol> pass_symbol_;
  // Compared by address only; never dereferenced.
  const Symbol* cached_symbol_ = nullptr;
  double cached_symbol_width_ = 0.0;
  std::unordered_set<std::string> field_names_;
};

// Forwards the feature source's row changes to the engine as updates of
// those features; an empty change list reloads everything.
class Feature_layer_label_data_source_callback
    : public Feature_cache::Data_source::Data_changed_callback {
public:
  Feature_layer_label_data_source_callback(const std::shared_ptr<Labeling::Label_engine<2>>& engine,
                                           int data_source_id);
  virtual ~Feature_layer_label_data_source_callback() = default;

  void on_rows_changed_(const Feature_cache::Data_source::Changes& changes,
                        const Geometry::Envelope& envelope) override;

  int data_source_id() const { return data_source_id_; }

private:
  std::weak_ptr<Labeling::Label_engine<2>> engine_;
  std::int32_t data_source_id_;
};

// A feature layer's registration with the label engine: a new data source
// over the layer, added to the engine (which alone holds it), and a
// callback under the engine's id on the feature source's row changes. The
// layer calls both under its Labelable mutex and never under its selection
// mutex, so the feature source's listener mutex is taken after neither.
class Feature_layer_label_registration {
public:
  // Without a source (a layer not yet initialised) the engine gets the
  // data source, which labels nothing, and no callback is installed.
  int register_with(const std::shared_ptr<Labeling::Label_engine<2>>& engine,
                    const std::shared_ptr<const Feature_label_layer>& layer,
                    Feature_cache::Data_source* source);
  // Takes nothing out of an engine the layer was never registered with.
  void unregister_from(const std::shared_ptr<Labeling::Label_engine<2>>& engine,
                       Feature_cache::Data_source* source);
  // Moves the callback to `source`: a layer registered before it had a
  // source tells the engine of its edits once it gets one.
  void listen_to(Feature_cache::Data_source* source);

  int data_source_id() const { return data_source_id_; }

private:
  std::int32_t data_source_id_ = -1;
  std::shared_ptr<Feature_layer_label_data_source_callback> callback_;
  // The source the callback is installed on; the layer keeps it alive.
  Feature_cache::Data_source* callback_source_ = nullptr;
};

// Whether every attribute the class's label expression and where clause
// read is a field of the layer; `field_names` holds the layer's field names
// in lower case.
bool verify_label_fields(const Labeling::Label_class& cls,
                         const std::unordered_set<std::string>& field_names);

} // namespace Map_renderer
} // namespace Wexo_ostrel
