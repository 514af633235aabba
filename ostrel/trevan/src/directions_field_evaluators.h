// Evaluators over fields of the network's source feature classes: the
// values a style names that are no network attribute (a floor's level or
// name, whether a road crosses an administrative border, the parts of a
// street name). A field's name differs per source, and for some values
// per direction of travel, so each evaluator holds one field name per
// source (an empty name: that source has no such field) and answers its
// default where a record's source has none.
//
// Not thread-safe: the evaluators read the route's traversal result,
// whose reads fill caches.
#pragma once

#include "directions_configuration.h"
#include "directions_evaluators.h"

#include "geodatabase/row_value.h"
#include "geodatabase/transportation_network_definition.h"
#include "geodatabase/transportation_network_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

using Source_directions =
    Geodatabase::Transportation_network_definition::Directions::Source_directions;

// One field name per source, for both directions and for junctions. The
// adjacent-edge and junction lookups answer the field's value as read
// (even null or of another type), so the caller's conversion decides.
class Simple_field {
public:
  using Row_value = Geodatabase::Row_value;
  using Source_object = Geodatabase::Transportation_network_view::Source_object;

  Simple_field(std::vector<std::string> fields, Row_value default_value);
  virtual ~Simple_field();

  const Row_value& get_edge_info(const Details::Traversal_result& traversal,
                                 std::int32_t record) const;
  const Row_value& get_adjacent_edge_info(const Details::Traversal_result& traversal,
                                          std::int32_t record, std::int32_t adjacent) const;
  const Row_value& get_junction_info(const Details::Traversal_result& traversal,
                                     std::int32_t record) const;
  // The value of a source object the caller has looked up already.
  const Row_value& get_source_info(const Details::Traversal_result& traversal,
                                   const Source_object& source) const;
  const Row_value& get_default_value() const { return m_default_value; }
  // The field read for a source's features; empty when its features take
  // the default.
  const std::string& get_field_name(std::int32_t source_index) const;

private:
  std::vector<std::string> m_fields;
  Row_value m_default_value;
};

// Field names per source for travel along and against the feature's
// digitized direction and for junctions. A value is answered only when it
// is not null and of the default's type; anything else answers the default.
class Directed_field {
public:
  using Row_value = Geodatabase::Row_value;

  Directed_field(std::vector<std::string> along_fields, std::vector<std::string> against_fields,
                 std::vector<std::string> undirected_fields, Row_value default_value);
  virtual ~Directed_field();

  const Row_value& get_edge_info(const Details::Traversal_result& traversal,
                                 std::int32_t record) const;
  const Row_value& get_adjacent_edge_info(const Details::Traversal_result& traversal,
                                          std::int32_t record, std::int32_t adjacent) const;
  const Row_value& get_junction_info(const Details::Traversal_result& traversal,
                                     std::int32_t record) const;
  const Row_value& get_default_value() const { return m_default_value; }

private:
  const Row_value& accepted_(const Row_value& value) const;

  std::vector<std::string> m_along_fields;
  std::vector<std::string> m_against_fields;
  std::vector<std::string> m_undirected_fields;
  Row_value m_default_value;
};

// Answers integers and texts of a field for the current route; its value
// type is its default's. Asking an integer of a text field (or the
// reverse) throws through Row_value's conversion.
template <class Field>
class Field_value_evaluator : public Traversal_result_access_evaluator {
public:
  Field_value_evaluator(std::string name, Field field)
      : Traversal_result_access_evaluator(std::move(name), field.get_default_value().get_type()),
        field_(std::move(field))
  {
  }

  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    value = static_cast<std::int32_t>(field_.get_edge_info(traversal_result_(), record));
  }
  void get_edge_info(std::int32_t record, std::string& value) const override
  {
    assign_text_(field_.get_edge_info(traversal_result_(), record), value);
  }
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::int32_t& value) const override
  {
    value = static_cast<std::int32_t>(
        field_.get_adjacent_edge_info(traversal_result_(), record, adjacent));
  }
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::string& value) const override
  {
    assign_text_(field_.get_adjacent_edge_info(traversal_result_(), record, adjacent), value);
  }
  void get_to_junction_info(std::int32_t record, std::string& value) const override
  {
    assign_text_(field_.get_junction_info(traversal_result_(), record), value);
  }

  // The field itself, for a caller that reads many values of the same
  // route and wants their texts without a copy.
  const Field& get_field() const { return field_; }

  // The other overloads keep the base's refusal.
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;
  using Traversal_result_access_evaluator::get_to_junction_info;

private:
  // The text copied into the caller's string, whose storage is reused
  // (names are read for every record of a leg); the same checks as the
  // conversion to a string, which would build a temporary first.
  static void assign_text_(const Geodatabase::Row_value& row, std::string& value)
  {
    row.check_valid_(Geodatabase::Value_type::text);
    value.assign(row.get_text_());
  }

  Field field_;
};

// A default text as an int32 value (the leading decimal integer, 0 when
// there is none).
struct Int32_field {
  Geodatabase::Row_value operator()(const std::string& text) const;
};

// A default text as a text value.
struct String_field {
  Geodatabase::Row_value operator()(const std::string& text) const;
};

// The source's field that names its administrative area.
struct Cross_admin_border_field {
  const std::string& operator()(const Source_directions& directions) const
  {
    return directions.admin_area_field_name;
  }
};

class Field_evaluator_factory {
public:
  using Attributes = std::vector<Directions_configuration::Attribute>;
  using Evaluators = std::vector<std::unique_ptr<Evaluator_observer>>;

  // One directed evaluator per style attribute read from a source field,
  // with the field mapping of that key per source.
  static Evaluators create_mapping_fields(const Attributes& attributes,
                                          const std::vector<Source_directions>& sources);

  // The evaluator of the style attribute named key over the field that
  // getter names per source; none when the style has no such attribute
  // or no source names a field.
  template <class Getter, class Converter>
  static std::unique_ptr<Evaluator_observer>
  create(const std::string& key, Getter getter, Converter converter, const Attributes& attributes,
         const std::vector<Source_directions>& sources)
  {
    const Directions_configuration::Attribute* attribute = find_attribute_(key, attributes);
    if (attribute == nullptr)
      return nullptr;
    std::vector<std::string> names;
    names.reserve(sources.size());
    bool any = false;
    for (const Source_directions& source : sources) {
      names.emplace_back(getter(source));
      any = any || !names.back().empty();
    }
    if (!any)
      return nullptr;
    return std::make_unique<Field_value_evaluator<Simple_field>>(
        key, Simple_field(std::move(names), converter(attribute->default_value)));
  }

private:
  static const Directions_configuration::Attribute* find_attribute_(const std::string& name,
                                                                    const Attributes& attributes);
  // The default of an attribute: typed for the keys whose values are
  // numbers, a text otherwise.
  static void get_default_value_(const Directions_configuration::Attribute& attribute,
                                 Geodatabase::Row_value& value);
  static void convert_(Geodatabase::Value_type type, const std::string& text,
                       Geodatabase::Row_value& value);
};

} // namespace Trevan
} // namespace Wexo_ostrel
