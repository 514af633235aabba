// The graphics of a graphics layer as label features, and the observer that
// turns graphic changes into feature updates of the label engine.
#include "map_renderer/graphics_pipeline/graphics_container_label_data_source.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "common/exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "labeling/attribute_map.h"
#include "labeling/label_class.h"
#include "labeling/label_engine.h"
#include "labeling/label_expression.h"
#include "labeling/where_clause.h"
#include "map_renderer/label_feature_geometry.h"
#include "map_renderer/support.h"
#include "map_renderer/symbol.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// The entries are made once per query, in the order of the names read;
// each graphic's values are moved into them, so no map is built per graphic.
void name_entries(const std::set<std::string>& names, Labeling::Attribute_map& attributes,
                  std::vector<std::string>& read)
{
  attributes.clear();
  for (const std::string& name : names) {
    attributes.emplace_hint(attributes.end(), name, Variant());
    read.push_back(name);
  }
}

void fill_entries(Labeling::Attribute_map& attributes, std::vector<Variant>::iterator value)
{
  for (auto& entry : attributes)
    entry.second = std::move(*value++);
}

// Exterior rings are clockwise, which this geometry model counts as a
// positive area. A polygon whose rings all turn the other way was never
// simplified; each of its rings is then taken as drawn.
std::vector<int> exterior_rings(const Geometry::Polygon& polygon)
{
  std::vector<int> rings;
  for (int ring = 0; ring < polygon.get_path_count(); ++ring)
    if (polygon.calculate_ring_area_2D(ring) > 0.0)
      rings.push_back(ring);
  if (rings.empty())
    for (int ring = 0; ring < polygon.get_path_count(); ++ring)
      rings.push_back(ring);
  return rings;
}

template <class Path_geometry>
std::shared_ptr<Geometry::Geometry> copy_of_path(const Path_geometry& source, int path)
{
  auto part = std::make_shared<Path_geometry>();
  part->add_path(source, path, true);
  return part;
}

} // namespace

Graphics_container_label_data_source::Graphics_container_label_data_source(
    const std::shared_ptr<Graphics_container>& container)
    : m_container(container)
{
}

void Graphics_container_label_data_source::set_query(
    const Labeling::Label_class& cls, const Labeling::Extent& extent,
    const std::vector<Labeling::Feature_id>& ids,
    const std::shared_ptr<Labeling::Feature_recognizer>& recognizer)
{
  m_label_class = &cls;
  m_recognizer = recognizer;
  m_apply_where_clause =
      !cls.is_where_clause_empty() && cls.get_where_clause_status() == Labeling::Where_clause::ok &&
      cls.get_where_clause_evaluator().function_use() == Labeling::Where_clause::no_functions;
  m_cursor = -1;
  let_go_of_reads_();
  m_graphic_ids.clear();
  m_names.clear();
  if (m_apply_where_clause)
    name_entries(cls.get_where_clause_evaluator().attribute_names(), m_where_attributes, m_names);
  else
    m_where_attributes.clear();
  name_entries(cls.get_label_expression().attributes_used(), m_text_attributes, m_names);
  const std::string* lone = cls.get_label_expression().lone_attribute();
  m_lone_text = lone && m_text_attributes.size() == 1 && m_text_attributes.begin()->first == *lone;

  m_extent = normalized_label_view(extent);

  const std::shared_ptr<Graphics_container> container = m_container.lock();
  if (!container)
    return;
  if (ids.empty()) {
    m_graphic_ids = container->get_graphics_ids();
    return;
  }
  m_graphic_ids.reserve(ids.size());
  for (const Labeling::Feature_id& id : ids) {
    std::int32_t graphic_id = -1;
    if (Graphics_container::narrow_graphic_id(id.object_id, graphic_id))
      m_graphic_ids.push_back(graphic_id);
  }
}

bool Graphics_container_label_data_source::get_next_feature(Labeling::Feature_data<2>& out)
{
  // A layer that went ends the query, read graphics or not.
  if (m_container.expired())
    return false;
  for (;;) {
    out.clear();
    ++m_cursor;
    if (m_cursor < 0 || static_cast<std::size_t>(m_cursor) >= m_graphic_ids.size()) {
      let_go_of_reads_();
      return false;
    }
    const std::size_t at = static_cast<std::size_t>(m_cursor);
    if (at >= m_read_begin + m_read_count) {
      const std::shared_ptr<Graphics_container> container = m_container.lock();
      if (!container)
        return false;
      if (m_reads.size() < read_batch)
        m_reads.resize(read_batch);
      m_read_begin = at;
      m_read_count = std::min(read_batch, m_graphic_ids.size() - at);
      // The symbol handed out last is held for the batch, so that the
      // graphics drawn with it (nearly always all of them) need no count
      // of their own.
      m_batch_symbol = m_known_symbol;
      Graphics_container::Label_read_hints hints;
      hints.known_symbol = m_batch_symbol.get();
      if (m_lone_text)
        hints.text_slot = m_where_attributes.size();
      container->read_batch_for_labels(m_graphic_ids.data() + at, m_read_count, m_names, hints,
                                       m_reads.data());
    }
    const int id = m_graphic_ids[at];
    try {
      if (get_feature_(m_reads[at - m_read_begin], id, out))
        return true;
    } catch (const Common::Exception& e) {
      Platform::log_print(
          Platform::log_error, "Ostrel",
          "Exception thrown in Graphics_container_label_data_source::get_next_feature() - \"%s\" - "
          "\"%s\"",
          e.what(), e.message());
    } catch (const std::exception& e) {
      Platform::log_print(
          Platform::log_error, "Ostrel",
          "Exception thrown in Graphics_container_label_data_source::get_next_feature() - \"%s\"",
          e.what());
    }
  }
}

void Graphics_container_label_data_source::let_go_of_reads_()
{
  // The values keep their storage for the next query's texts.
  for (Graphics_container::Label_read& read : m_reads) {
    read.geometry.reset();
    read.symbol.reset();
    read.failure = nullptr;
  }
  m_known_symbol.reset();
  m_batch_symbol.reset();
  m_measured_symbol.reset();
  m_read_begin = 0;
  m_read_count = 0;
}

bool Graphics_container_label_data_source::get_feature_(Graphics_container::Label_read& read,
                                                        int id, Labeling::Feature_data<2>& out)
{
  // Taken from the read: they go when this graphic has been handed out.
  const std::shared_ptr<Geometry::Geometry> geometry = std::move(read.geometry);
  std::shared_ptr<Symbol> symbol = std::move(read.symbol);
  if (read.failure) {
    const std::exception_ptr failure = read.failure;
    read.failure = nullptr;
    std::rethrow_exception(failure);
  }
  if (!m_label_class)
    return false;
  if (!read.found || !read.visible)
    return false;
  // A point read as its place alone is not empty and of dimension 0.
  int dimension = 0;
  if (!read.point) {
    if (!geometry || geometry->is_empty())
      return false;
    dimension = geometry->get_dimension();
    if (dimension < 0 || dimension > 2)
      return false;
  }
  std::vector<Variant>& values = read.values;
  if (m_apply_where_clause) {
    fill_entries(m_where_attributes, values.begin());
    if (!m_label_class->get_where_clause_evaluator().eval(m_where_attributes))
      return false;
  }
  const Labeling::Feature_id feature_id(m_id, id);
  if (m_recognizer && m_recognizer->is_feature_known(feature_id))
    return false;

  bool added = false;
  if (read.point) {
    Geometry::Point_2D p = *read.point;
    added = add_point_to_feature_(out, p);
  } else if (dimension == 0) {
    if (geometry->get_geometry_type() == Geometry::Geometry::enum_multi_point) {
      const auto& points = static_cast<const Geometry::Multi_point&>(*geometry);
      for (int i = 0; i < points.get_point_count(); ++i) {
        Geometry::Point_2D p = points.get_xy(i);
        added = add_point_to_feature_(out, p) || added;
      }
    } else if (geometry->get_geometry_type() == Geometry::Geometry::enum_point) {
      Geometry::Point_2D p = static_cast<const Geometry::Point&>(*geometry).get_xy();
      added = add_point_to_feature_(out, p);
    }
  } else {
    added = add_paths_to_feature_(out, geometry, dimension);
  }
  if (!added)
    return false;

  // A symbol the read left is asked now: a graphic that has gone since its
  // batch was read has none and is passed over, as if it had gone before.
  const Symbol* drawn_with = m_batch_symbol.get();
  if (!read.symbol_known) {
    if (!symbol)
      if (const std::shared_ptr<Graphics_container> container = m_container.lock())
        symbol = container->query_symbol_if_present(id);
    if (!symbol)
      return false;
    drawn_with = symbol.get();
  }
  if (drawn_with != m_measured_symbol.get()) {
    m_last_width_pixel = label_symbol_width_pixel(*drawn_with);
    m_measured_symbol = read.symbol_known ? m_batch_symbol : symbol;
  }
  // The next batch's known symbol.
  if (symbol)
    m_known_symbol = std::move(symbol);

  if (m_lone_text) {
    // The usual label, one attribute alone: its value's text goes straight
    // into the record. A text read as such trades storage with the record
    // (the engine keeps one record for its whole walk, and the read's
    // string takes the record's old storage for the next batch).
    if (read.text_read) {
      out.get_text() = std::move(read.text);
    } else {
      const auto text_value =
          values.begin() + static_cast<std::ptrdiff_t>(m_where_attributes.size());
      if (text_value->type() == Variant::kind_string)
        out.get_text() = text_value->value_as_const_string_ref();
      else
        Labeling::take_lone_attribute_text(*text_value, out.get_text());
    }
  } else {
    const auto text_values =
        values.begin() + static_cast<std::ptrdiff_t>(m_where_attributes.size());
    fill_entries(m_text_attributes, text_values);
    out.get_text() = m_label_class->get_label_expression().eval_text(m_text_attributes);
  }
  out.set_id(feature_id);
  out.set_width_pixel(m_last_width_pixel);
  return true;
}

bool Graphics_container_label_data_source::add_paths_to_feature_(
    Labeling::Feature_data<2>& out, const std::shared_ptr<Geometry::Geometry>& geometry,
    int dimension) const
{
  std::vector<std::shared_ptr<Geometry::Geometry>> parts;
  if (dimension == 1 && geometry->get_geometry_type() == Geometry::Geometry::enum_polyline) {
    const auto& line = static_cast<const Geometry::Polyline&>(*geometry);
    if (line.get_path_count() > 1)
      for (int path = 0; path < line.get_path_count(); ++path)
        parts.push_back(copy_of_path(line, path));
  } else if (dimension == 2 && geometry->get_geometry_type() == Geometry::Geometry::enum_polygon) {
    // Holes never go to the engine: as polygons of their own they would
    // draw labels into the holes.
    const auto& polygon = static_cast<const Geometry::Polygon&>(*geometry);
    if (polygon.get_path_count() > 1)
      for (int ring : exterior_rings(polygon))
        parts.push_back(copy_of_path(polygon, ring));
  }
  if (parts.empty())
    parts.push_back(geometry);

  bool added = false;
  for (const auto& part : parts)
    added = add_path_copies_to_feature_(out, part,
                                        dimension == 1 ? Geometry::Geometry::enum_polyline
                                                       : Geometry::Geometry::enum_polygon) ||
            added;
  return added;
}

bool Graphics_container_label_data_source::add_point_to_feature_(Labeling::Feature_data<2>& out,
                                                                 Geometry::Point_2D& p) const
{
  return add_label_point(m_extent, out, p);
}

bool Graphics_container_label_data_source::add_path_copies_to_feature_(
    Labeling::Feature_data<2>& out, const std::shared_ptr<Geometry::Geometry>& geometry,
    int accepted_type) const
{
  return add_label_path_copies(m_extent, out, geometry, accepted_type);
}

Graphics_container_label_data_source_callback::Graphics_container_label_data_source_callback(
    const std::shared_ptr<Labeling::Label_engine<2>>& engine, int data_source_id)
    : m_label_engine(engine), m_data_source_id(data_source_id)
{
}

void Graphics_container_label_data_source_callback::on_graphics_added(const std::vector<int>& ids)
{
  schedule_(ids);
}
void Graphics_container_label_data_source_callback::on_graphics_updated(const std::vector<int>& ids)
{
  schedule_(ids);
}
void Graphics_container_label_data_source_callback::on_graphics_removed(const std::vector<int>& ids)
{
  schedule_(ids);
}

void Graphics_container_label_data_source_callback::schedule_(const std::vector<int>& ids) const
{
  const std::shared_ptr<Labeling::Label_engine<2>> engine = m_label_engine.lock();
  if (!engine)
    return;
  std::vector<Labeling::Feature_id> features;
  features.reserve(ids.size());
  for (int id : ids)
    features.emplace_back(m_data_source_id, id);
  engine->schedule_update_features(features, m_data_source_id);
}

int Graphics_label_registration::register_with(
    const std::shared_ptr<Labeling::Label_engine<2>>& engine,
    const std::shared_ptr<Graphics_container>& container)
{
  auto source = std::make_shared<Graphics_container_label_data_source>(container);
  m_data_source_id = engine->schedule_add_data_source(source);
  if (m_callback)
    container->remove_content_changed_callback(m_callback);
  m_callback =
      std::make_shared<Graphics_container_label_data_source_callback>(engine, m_data_source_id);
  container->add_content_changed_callback(m_callback);
  return m_data_source_id;
}

void Graphics_label_registration::unregister_from(
    const std::shared_ptr<Labeling::Label_engine<2>>& engine, Graphics_container& container)
{
  if (m_callback)
    container.remove_content_changed_callback(m_callback);
  m_callback.reset();
  if (m_data_source_id != -1 && engine)
    engine->schedule_remove_data_source(m_data_source_id);
  m_data_source_id = -1;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
