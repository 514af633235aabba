// One query over one table as a plain value: which columns, which rows
// (where clause and spatial filter), grouping, order, limit, duplicates and
// statistics, and the reference geometries come back in. The table query
// compiles the text parts with get_sql_() and hands the spatial parts to
// the prepared command, which tests every row (configure_spatial_filter_).
//
// Trusted SQL: the sub-fields, where clause, group by list, having
// condition, order by list and a definition's from clause are SQL and are
// written into the statement as given. Higher layers fill them from their
// own code and stored definitions only, never from end-user or service
// text; values belong in bound parameters. The connection refuses a text
// whose first statement leaves anything but blanks behind, so one of these
// members can never carry a second statement.
#pragma once

#include "geodatabase/spatial_operator.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/spatial_reference.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Point;
} // namespace Geometry

namespace Geodatabase {

class Database_command;

// The aggregates add_statistics_field writes; codes are fixed.
enum class Statistic : std::int32_t {
  avg = 0,
  count = 1,
  group_concat = 2,
  max = 3,
  min = 4,
  sum = 5,
  total = 6
};

class Query_filter {
public:
  // Several search envelopes become one spatial-index branch each, joined
  // by union; SQLite allows 500 terms in one compound select, so longer
  // lists are split into groups of this many, each its own subquery, whose
  // rows the condition joins with "or".
  static constexpr std::size_t envelopes_per_compound_select = 100;
  // Four parameters per envelope stay under SQLite's 32,766.
  static constexpr std::size_t max_search_envelopes = 8000;

  Query_filter() = default;
  Query_filter(std::string subfields, std::string where_clause, std::string order_by);

  // Empty or "*": every column.
  void set_subfields(const std::string& subfields) { subfields_ = subfields; }
  void set_where_clause(const std::string& where_clause) { where_clause_ = where_clause; }
  void set_group_by(const std::string& group_by) { group_by_ = group_by; }
  // Written only with a group by list.
  void set_having(const std::string& having) { having_ = having; }
  void set_order_by(const std::string& order_by) { order_by_ = order_by; }
  void set_distinct() { distinct_ = true; }
  // Written only when 1 or more.
  void set_limit(long long limit) { limit_ = limit; }

  // The relation; clears the search geometry, the envelopes and the input
  // reference.
  void set_spatial_relation(Spatial_operator relation);
  // The DE-9IM matrix of the relate relation.
  void set_spatial_relation_string(std::string relation) { relate_string_ = std::move(relation); }
  // Clears the envelopes; the input reference changes only when one is
  // given.
  void set_search_geometry(
      Spatial_operator relation, std::shared_ptr<Geometry::Geometry> geometry,
      boost::optional<std::shared_ptr<Geometry::Spatial_reference>> reference = boost::none);
  void set_search_envelope(const std::shared_ptr<Geometry::Envelope>& envelope);
  void set_intersects(const std::shared_ptr<Geometry::Geometry>& geometry);
  // Alternative areas: a row is found when it is in any of them.
  void set_search_envelopes(std::vector<Geometry::Envelope> envelopes);
  // True: envelope intersection with the area bound to the cursor later
  // (one prepared cursor run per area); false: no spatial filter.
  void set_will_bind_spatial(bool will_bind);
  void set_output_spatial_reference(std::shared_ptr<Geometry::Spatial_reference> reference)
  {
    output_spatial_reference_ = std::move(reference);
  }
  // Point searches by pixel tolerance have no storage form: refused.
  [[noreturn]] void set_search_point(std::shared_ptr<Geometry::Point> point, int tolerance);
  [[noreturn]] void set_bind_search_point(bool bind);
  // Appends "name(expression)" and " as alias" when an alias is given.
  void add_statistics_field(Statistic statistic, const std::string& expression,
                            const std::string& alias);

  // --- For the table and relationship queries.
  // The select statement over the table text (a name or the table's edit
  // view, written as given). Key fields that are not empty are added to a
  // plain select list when it lacks them; the geometry field only when a
  // row test will read it.
  std::string get_sql_(const std::string& table, const std::string& oid_field,
                       const std::string& global_id_field, const std::string& geometry_field,
                       const std::string& extra_field) const;
  // Set by the query just before get_sql_(): the table's spatial index (an
  // R-tree table name, or "VIRTUALXY" for a virtual table matched on its
  // geometry column).
  void set_spindex_name_(const std::string& name) const { spindex_name_ = name; }
  // Rows in object-id order when no order is given (change-tracked tables).
  void force_order_by_() const { forced_order_ = true; }
  // The table whose edit view the table text names: the view's name is
  // cut to the storage layer's length before its suffix, so only the
  // table itself says which table that is.
  void set_view_base_table_(const std::string& table) const { view_base_table_ = table; }
  // Relation, matrix, search geometry or envelopes, references and index
  // name, to the command that tests the rows.
  void configure_spatial_filter_(Database_command& command) const;

  const std::shared_ptr<Geometry::Geometry>& get_search_geometry_() const
  {
    return search_geometry_;
  }
  const boost::optional<Spatial_operator>& get_spatial_relation_() const
  {
    return spatial_relation_;
  }
  const boost::optional<std::string>& get_relate_string_() const { return relate_string_; }
  const std::shared_ptr<Geometry::Spatial_reference>& get_input_spatial_ref_() const
  {
    return input_spatial_reference_;
  }
  const std::shared_ptr<Geometry::Spatial_reference>& get_output_spatial_ref_() const
  {
    return output_spatial_reference_;
  }
  std::vector<Geometry::Envelope> get_search_envelopes_() const { return search_envelopes_; }
  // The other filter's spatial parts, set or unset as there; text stays.
  void copy_spatial_filter_(const Query_filter& other);

private:
  void append_select_list_(std::string& sql, const std::string& oid_field,
                           const std::string& global_id_field, const std::string& geometry_field,
                           const std::string& extra_field) const;
  void append_spatial_condition_(std::string& sql, const std::string& base_name,
                                 const std::string& oid_field,
                                 const std::string& geometry_field) const;
  void append_index_branches_(std::string& sql) const;

  std::string subfields_;
  std::string where_clause_;
  std::string group_by_;
  std::string having_;
  std::string order_by_;
  long long limit_ = 0;
  bool distinct_ = false;
  mutable std::string spindex_name_;
  mutable bool forced_order_ = false;
  mutable std::string view_base_table_;
  boost::optional<Spatial_operator> spatial_relation_;
  boost::optional<std::string> relate_string_;
  std::shared_ptr<Geometry::Geometry> search_geometry_;
  std::vector<Geometry::Envelope> search_envelopes_;
  std::shared_ptr<Geometry::Spatial_reference> input_spatial_reference_;
  std::shared_ptr<Geometry::Spatial_reference> output_spatial_reference_;
};

// A filter over any from clause (joins and aliases are the caller's, and
// trusted SQL as above); rows keep their row id as the object id.
class Query_definition : public Query_filter {
public:
  Query_definition() = default;
  void set_from_clause(const std::string& from_clause) { from_clause_ = from_clause; }
  using Query_filter::get_sql_;
  std::string get_sql_() const;

private:
  std::string from_clause_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
