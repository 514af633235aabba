// The rows of a feature layer as label features, the observer that turns
// row changes into feature updates of the label engine, and the layer's
// registration of both.
#include "map_renderer/feature_layer_label_data_source.h"

#include "map_renderer/label_feature_geometry.h"
#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"

#include "labeling/attribute_map.h"
#include "labeling/label_class.h"
#include "labeling/label_engine.h"
#include "labeling/label_expression.h"
#include "labeling/where_clause.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table_definition.h"

#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "common/exception.h"
#include "platform/system_log.h"

#include <algorithm>
#include <cctype>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace gdb = Geodatabase;

namespace {

std::string lower_case(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

template <class Path_geometry>
std::shared_ptr<Geometry::Geometry> copy_of_path(const Path_geometry& source, int path)
{
  auto part = std::make_shared<Path_geometry>();
  part->add_path(source, path, true);
  return part;
}

std::string joined_clauses(const std::string& label_where, const std::string& display_where)
{
  if (display_where.empty())
    return label_where;
  if (label_where.empty())
    return display_where;
  return "(" + label_where + ") AND (" + display_where + ")";
}

// Failures while reading rows are logged and the label pass goes on.
template <typename Action>
bool logged(Action&& action)
{
  try {
    action();
    return true;
  } catch (const gdb::Geodatabase_exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Geodatabase exception thrown in "
                        "Feature_source_layer::Feature_source_layer_label_data_source::"
                        "get_next_feature() - \"%s\", ",
                        e.message());
  } catch (const Common::Exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Exception thrown in "
                        "Feature_source_layer::Feature_source_layer_label_data_source::"
                        "get_next_feature() - \"%s\" - \"%s\"",
                        e.what(), e.message());
  } catch (const std::exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Exception thrown in "
                        "Feature_source_layer::Feature_source_layer_label_data_source::"
                        "get_next_feature() - \"%s\"",
                        e.what());
  }
  return false;
}

} // namespace

Feature_layer_label_data_source::Feature_layer_label_data_source(
    const std::shared_ptr<const Feature_label_layer>& layer)
    : layer_(layer)
{
  const auto source = layer ? layer->label_feature_source_() : nullptr;
  if (source && source->get_table())
    for (const gdb::Field_definition& field : source->get_table()->describe().get_fields())
      field_names_.insert(lower_case(field.get_name()));
}

Feature_layer_label_data_source::~Feature_layer_label_data_source() = default;

void Feature_layer_label_data_source::set_query(
    const Labeling::Label_class& cls, const Labeling::Extent& extent,
    const std::vector<Labeling::Feature_id>& ids,
    const std::shared_ptr<Labeling::Feature_recognizer>& recognizer)
{
  cursor_.reset();
  // Until the query is set up it yields nothing.
  label_class_ = nullptr;
  end_pass_();
  parts_started_ = 0;
  extent_ = Label_extent_2D();
  requested_ids_.clear();
  attributes_.clear();
  attribute_slots_.clear();
  lone_value_ = nullptr;
  where_clause_.clear();
  subfields_.clear();
  cached_symbol_ = nullptr;
  cached_symbol_width_ = 0.0;
  projection_.reset();

  const std::shared_ptr<const Feature_label_layer> layer = layer_.lock();
  if (!layer)
    return;
  projection_ = layer->label_row_projection_();
  const std::shared_ptr<Feature_cache::Feature_source> source = layer->label_feature_source_();
  const std::shared_ptr<Renderer> renderer = layer->label_renderer_();
  if (!source || !source->get_table())
    return;
  label_class_ = &cls;
  recognizer_ = recognizer;
  for (const std::string& name : cls.get_label_expression().attributes_used())
    attributes_.emplace(name, Variant());
  for (auto& attribute : attributes_)
    attribute_slots_.emplace_back(&attribute.first, &attribute.second);
  const std::string* lone = cls.get_label_expression().lone_attribute();
  if (lone && attribute_slots_.size() == 1 && *attribute_slots_.front().first == *lone)
    lone_value_ = attribute_slots_.front().second;
  extent_ = normalized_label_view(extent);
  // Without a renderer nothing is labelled.
  if (renderer) {
    source_ = source;
    renderer_ = renderer;
    symbol_per_row_ = layer->label_symbol_varies_by_row_(renderer, field_names_);
  }

  const std::string clause = joined_clauses(cls.get_where_clause(), layer->label_display_where_());
  if (!ids.empty() && ids.size() <= max_ids_in_where_clause) {
    where_clause_ = Feature_cache::quote_held_name(source->get_oid_field_name()) + " IN (";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i > 0)
        where_clause_ += ',';
      where_clause_ += '\'' + std::to_string(ids[i].object_id) + '\'';
    }
    where_clause_ += ')';
    if (!clause.empty())
      where_clause_ += " AND (" + clause + ")";
  } else {
    where_clause_ = clause;
    requested_ids_.insert(ids.begin(), ids.end());
  }

  // The fields of the label text and of the symbol, the geometry, and the
  // subtype field that picks a row's domains and defaults.
  std::vector<std::string> fields(cls.get_label_expression().attributes_used().begin(),
                                  cls.get_label_expression().attributes_used().end());
  if (renderer)
    renderer->query_required_fields(fields);
  // The label's and the symbol's fields go by their columns' names; the
  // geometry and the subtype field by the names the definition holds,
  // which are their columns' names unquoted once.
  const std::size_t first_held = fields.size();
  fields.push_back(source->get_geometry_field_name());
  const gdb::Table_definition& table = source->get_table()->describe();
  if (table.get_subtypes_enabled())
    fields.push_back(table.get_subtype_field());
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string column = i < first_held ? fields[i] : gdb::unquote_name(fields[i]);
    if (column.empty() || !seen.insert(lower_case(column)).second)
      continue;
    if (!subfields_.empty())
      subfields_ += ", ";
    subfields_ += Feature_cache::quote_identifier(column);
  }
}

bool Feature_layer_label_data_source::get_next_feature(Labeling::Feature_data<2>& out)
{
  if (!label_class_ || !renderer_)
    return false;
  // A layer that is gone labels nothing more. Rows of one symbol need the
  // layer only for the pass's first symbol.
  std::shared_ptr<const Feature_label_layer> layer;
  bool alive = true;
  if (symbol_per_row_ || !pass_symbol_read_) {
    layer = layer_.lock();
    alive = layer != nullptr;
  } else {
    alive = !layer_.expired();
  }
  bool made = false;
  {
    // The cursor reads through the cache's one connection.
    const auto connection = source_->lock_connection();
    made = alive && read_next_(layer.get(), out);
    if (!made)
      cursor_.reset();
  }
  // Outside the lock: the source let go of may hold the last reference to
  // the connection's mutex.
  if (!made)
    end_pass_();
  return made;
}

bool Feature_layer_label_data_source::read_next_(const Feature_label_layer* layer,
                                                 Labeling::Feature_data<2>& out)
{
  for (;;) {
    out.clear();
    if (cursor_) {
      bool on_row = false;
      // A cursor that cannot step is dropped: stepping it again would fail
      // again. The pass goes on with the next part of the view.
      if (!logged([&] { on_row = cursor_->next(); })) {
        cursor_.reset();
        continue;
      }
      if (on_row) {
        bool made = false;
        logged([&] { made = get_next_feature_(layer, *cursor_, out); });
        if (made)
          return true;
        continue;
      }
      cursor_.reset();
    }
    if (!start_next_part_())
      return false;
  }
}

void Feature_layer_label_data_source::end_pass_()
{
  cursor_.reset();
  source_.reset();
  renderer_.reset();
  symbol_per_row_ = true;
  pass_symbol_read_ = false;
  pass_symbol_.reset();
}

bool Feature_layer_label_data_source::start_next_part_()
{
  const std::shared_ptr<const Feature_label_layer> layer = layer_.lock();
  if (!layer)
    return false;
  for (;;) {
    ++parts_started_;
    if (parts_started_ > static_cast<unsigned>(extent_.part_count()))
      return false;
    Geometry::Envelope_2D part = extent_.part(parts_started_ == 1 ? 0 : 1);
    Geometry::Envelope_2D full;
    if (!layer->label_full_extent_(full) || full.is_empty())
      full = part;
    if (part.is_empty() || !part.intersect(full))
      continue;
    gdb::Query_filter filter;
    filter.set_subfields(subfields_);
    if (!where_clause_.empty())
      filter.set_where_clause(where_clause_);
    // The spatial index pays only for a part of the layer, or for the two
    // pieces of a view split at the wrap-around line.
    const double area = part.is_empty() ? 0.0 : part.get_area();
    const double half_full = full.is_empty() ? 0.0 : full.get_area() / 2;
    if (area < half_full || extent_.part_count() == 2) {
      const Geometry::Envelope_2D search = projection_ ? projection_->to_source(part) : part;
      if (search.is_empty())
        continue;
      filter.set_search_envelope(std::make_shared<Geometry::Envelope>(search));
    }
    // A failed query leaves the part without rows.
    columns_.clear();
    logged([&] { cursor_ = std::make_unique<gdb::Cursor>(source_->query(filter)); });
    if (cursor_)
      return true;
  }
}

bool Feature_layer_label_data_source::get_next_feature_(const Feature_label_layer* layer,
                                                        const gdb::Cursor& cursor,
                                                        Labeling::Feature_data<2>& out)
{
  const Feature_cache::Feature_source& source = *source_;
  const Labeling::Feature_id id(m_id, cursor.get_id());
  if (recognizer_ && recognizer_->is_feature_known(id))
    return false;
  if (!requested_ids_.empty() && requested_ids_.count(id) == 0)
    return false;
  if (columns_.empty()) {
    // Filled whole or not at all: a missing column raises here on every row.
    std::vector<const gdb::Bound_row_value*> columns{
        &cursor.field_column(source.get_geometry_field_name())};
    for (const auto& slot : attribute_slots_)
      columns.push_back(&cursor[*slot.first]);
    columns_ = std::move(columns);
  }
  // A NULL shape reads as no geometry.
  const std::shared_ptr<Geometry::Geometry> stored = *columns_.front();
  const std::shared_ptr<Geometry::Geometry> geometry =
      projection_ ? projection_->to_map(stored) : stored;
  if (!geometry)
    return false;

  bool added = false;
  // Points, multipoints, polylines and polygons label; no other kind does.
  switch (geometry->get_geometry_type()) {
  case Geometry::Geometry::enum_point: {
    Geometry::Point_2D p = static_cast<const Geometry::Point&>(*geometry).get_xy();
    added = add_label_point(extent_, out, p);
    break;
  }
  case Geometry::Geometry::enum_multi_point: {
    const auto& points = static_cast<const Geometry::Multi_point&>(*geometry);
    for (int i = 0; i < points.get_point_count(); ++i) {
      Geometry::Point_2D p = points.get_xy(i);
      added = add_label_point(extent_, out, p) || added;
    }
    break;
  }
  case Geometry::Geometry::enum_polyline:
  case Geometry::Geometry::enum_polygon:
    added = add_paths_(out, geometry);
    break;
  default:
    return false;
  }
  if (!added)
    return false;

  std::shared_ptr<Symbol> row_symbol;
  const Symbol* symbol = row_symbol_(layer, cursor, row_symbol);
  if (!symbol)
    return false;
  if (symbol != cached_symbol_) {
    cached_symbol_width_ = label_symbol_width_pixel(*symbol);
    cached_symbol_ = symbol;
  }

  const Labeling::Label_expression& expression = label_class_->get_label_expression();
  const bool coded = label_class_->use_coded_values();
  std::string& text = out.get_text();
  if (lone_value_) {
    // A lone text attribute is read straight into the record. Any other
    // value goes through the attribute's Variant, whose text then trades
    // storage with the record's last text (the next row overwrites it).
    const gdb::Bound_row_value& column = *columns_[1];
    if (!Label_field_values::read_plain_text_(column, coded, text)) {
      field_values_.get_field_value_(source, cursor, *attribute_slots_.front().first, column, coded,
                                     *lone_value_);
      Labeling::take_lone_attribute_text(*lone_value_, text);
    }
  } else {
    // The map keeps its names from row to row; each value is replaced.
    for (std::size_t i = 0; i < attribute_slots_.size(); ++i)
      field_values_.get_field_value_(source, cursor, *attribute_slots_[i].first, *columns_[i + 1],
                                     coded, *attribute_slots_[i].second);
    // Moved in: the text is the engine's to keep.
    text = expression.eval_text(attributes_);
  }
  out.set_id(id);
  out.set_width_pixel(cached_symbol_width_);
  return true;
}

const Symbol* Feature_layer_label_data_source::row_symbol_(const Feature_label_layer* layer,
                                                           const gdb::Cursor& cursor,
                                                           std::shared_ptr<Symbol>& holder)
{
  if (pass_symbol_read_)
    return pass_symbol_.get();
  holder = layer->label_row_symbol_(renderer_, cursor, field_names_);
  if (!symbol_per_row_) {
    pass_symbol_ = holder;
    pass_symbol_read_ = true;
  }
  return holder.get();
}

bool Feature_layer_label_data_source::add_paths_(
    Labeling::Feature_data<2>& out, const std::shared_ptr<Geometry::Geometry>& geometry) const
{
  const int type = geometry->get_geometry_type();
  const auto& paths = static_cast<const Geometry::Multi_path&>(*geometry);
  if (paths.get_path_count() <= 1)
    return add_label_path_copies(extent_, out, geometry, type);
  bool added = false;
  for (int path = 0; path < paths.get_path_count(); ++path) {
    const auto part = type == Geometry::Geometry::enum_polyline
                          ? copy_of_path(static_cast<const Geometry::Polyline&>(paths), path)
                          : copy_of_path(static_cast<const Geometry::Polygon&>(paths), path);
    added = add_label_path_copies(extent_, out, part, type) || added;
  }
  return added;
}

Feature_layer_label_data_source_callback::Feature_layer_label_data_source_callback(
    const std::shared_ptr<Labeling::Label_engine<2>>& engine, int data_source_id)
    : engine_(engine), data_source_id_(data_source_id)
{
}

void Feature_layer_label_data_source_callback::on_rows_changed_(
    const Feature_cache::Data_source::Changes& changes, const Geometry::Envelope&)
{
  const std::shared_ptr<Labeling::Label_engine<2>> engine = engine_.lock();
  if (!engine)
    return;
  if (changes.empty()) {
    engine->schedule_reload_extent(nullptr);
    return;
  }
  std::vector<Labeling::Feature_id> ids;
  ids.reserve(changes.size());
  for (const auto& change : changes)
    ids.emplace_back(data_source_id_, change.first);
  engine->schedule_update_features(ids, data_source_id_);
}

int Feature_layer_label_registration::register_with(
    const std::shared_ptr<Labeling::Label_engine<2>>& engine,
    const std::shared_ptr<const Feature_label_layer>& layer, Feature_cache::Data_source* source)
{
  data_source_id_ =
      engine->schedule_add_data_source(std::make_shared<Feature_layer_label_data_source>(layer));
  if (callback_ && callback_source_)
    callback_source_->remove_data_changed_callback(callback_);
  callback_ = std::make_shared<Feature_layer_label_data_source_callback>(engine, data_source_id_);
  callback_source_ = source;
  if (source)
    source->add_data_changed_callback(callback_);
  return data_source_id_;
}

void Feature_layer_label_registration::unregister_from(
    const std::shared_ptr<Labeling::Label_engine<2>>& engine, Feature_cache::Data_source* source)
{
  if (callback_ && source)
    source->remove_data_changed_callback(callback_);
  callback_.reset();
  callback_source_ = nullptr;
  if (data_source_id_ != -1 && engine)
    engine->schedule_remove_data_source(data_source_id_);
  data_source_id_ = -1;
}

void Feature_layer_label_registration::listen_to(Feature_cache::Data_source* source)
{
  if (!callback_ || callback_source_ == source)
    return;
  if (callback_source_)
    callback_source_->remove_data_changed_callback(callback_);
  callback_source_ = source;
  if (source)
    source->add_data_changed_callback(callback_);
}

bool verify_label_fields(const Labeling::Label_class& cls,
                         const std::unordered_set<std::string>& field_names)
{
  for (const std::string& name : cls.get_label_expression().attributes_used())
    if (field_names.count(lower_case(name)) == 0)
      return false;
  // The where clause's names too: the layer's drawing queries read every
  // labelling attribute as a field of the table, and a missing one would
  // fail them.
  for (const std::string& name : cls.get_where_clause_evaluator().attribute_names())
    if (field_names.count(lower_case(name)) == 0)
      return false;
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
