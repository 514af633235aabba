// Query filters compiled to SQL. The text is built by concatenation in a
// fixed order; names the layer supplies (key fields, base table, spatial
// index) are quoted, the caller's SQL parts are written as given (trusted,
// see the header), and every search value is a named parameter that the
// command binds. The sub-field list is split only to decide which key
// fields to add: the text written is always the caller's.
#include "geodatabase/query_filter.h"

#include "geodatabase/database_command.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include <algorithm>
#include <cctype>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Turns a filter's settings into one select statement and hands the spatial part to the command
// that runs it. The setters record a relation with a geometry or a list of envelopes; get_sql_
// then writes the clauses in SQL order, calling append_select_list_ for the columns and
// append_spatial_condition_ for the index lookup. The spatial condition holds parameter names such
// as :xmin or :envelope1 and no values, so configure_spatial_filter_ passes the search itself to
// the command. Both halves read the same members, so a filter changed between the two calls leaves
// text and values out of step.
constexpr auto component = Common::component_geodatabase;
constexpr char virtual_xy_index[] = "VIRTUALXY";
constexpr char view_suffix[] = "_evw";

// The switch has no default: a code cast from outside the enumeration reaches the throw and never
// gets into the SQL. A name added here also belongs in the list of is_statistics_call, which
// recognises these calls in the finished text.
const char* statistic_name(Statistic statistic)
{
  switch (statistic) {
  case Statistic::avg:
    return "avg";
  case Statistic::count:
    return "count";
  case Statistic::group_concat:
    return "group_concat";
  case Statistic::max:
    return "max";
  case Statistic::min:
    return "min";
  case Statistic::sum:
    return "sum";
  case Statistic::total:
    return "total";
  }
  throw Invalid_argument_exception("statistic code " + std::to_string(static_cast<int>(statistic)) +
                                       " is not an aggregate",
                                   component);
}

// For text of spaces only, first is end() and last is begin(), so the comparison fails and the
// result is empty.
std::string trimmed(const std::string& text)
{
  // The cast is needed because isspace is undefined for negative char values, which UTF-8 bytes
  // can be.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), space);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
  return first < last ? std::string(first, last) : std::string();
}

// Commas inside double quotes belong to the name; empty parts are kept.
std::vector<std::string> split_subfields(const std::string& subfields)
{
  std::vector<std::string> parts;
  std::string part;
  bool quoted = false;
  for (const char c : subfields) {
    // The quotes stay in the part, so a,"b,c",d gives three parts with "b,c" still quoted. A
    // doubled quote inside a name flips the state twice and so changes nothing.
    if (c == '"')
      quoted = !quoted;
    if (c == ',' && !quoted) {
      parts.push_back(trimmed(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(trimmed(part));
  return parts;
}

// The size test comes first because std::equal with three iterators would read past the end of a
// shorter b.
bool ascii_iequals(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// "count(x)" is a call; "count (x)" is not, as the name must touch "(".
bool is_statistics_call(const std::string& part)
{
  const std::size_t open = part.find('(');
  if (open == std::string::npos)
    return false;
  const std::size_t start = part.find_first_not_of(' ');
  // An opening parenthesis with nothing before it, as in "(a)", has start equal to open and is a
  // plain expression.
  if (start >= open)
    return false;
  // The name keeps any space before the parenthesis: "count (x)" gives "count ", six characters
  // against five, and matches nothing.
  const std::string name = part.substr(start, open - start);
  for (const char* statistic : {"avg", "count", "group_concat", "max", "min", "sum", "total"})
    if (ascii_iequals(name, statistic))
      return true;
  return false;
}

// Both sides lose their quotes and case is ignored, so a quoted "ObjectID" in the list counts as
// the key OBJECTID and the column is not selected twice.
bool has_key_field(const std::vector<std::string>& parts, const std::string& field)
{
  const std::string key = unquote_name(field);
  return std::any_of(parts.begin(), parts.end(), [&key](const std::string& part) {
    return ascii_iequals(unquote_name(part), key);
  });
}

} // namespace

Query_filter::Query_filter(std::string subfields, std::string where_clause, std::string order_by)
    : subfields_(std::move(subfields)), where_clause_(std::move(where_clause)),
      order_by_(std::move(order_by))
{
}

// Starts a new search: geometry, envelopes and input reference are dropped so that none of them is
// carried over under the new relation.
void Query_filter::set_spatial_relation(Spatial_operator relation)
{
  spatial_relation_ = relation;
  search_geometry_.reset();
  search_envelopes_.clear();
  input_spatial_reference_.reset();
}

// A missing reference keeps the input reference set earlier, while a present but null one clears
// it.
void Query_filter::set_search_geometry(
    Spatial_operator relation, std::shared_ptr<Geometry::Geometry> geometry,
    boost::optional<std::shared_ptr<Geometry::Spatial_reference>> reference)
{
  spatial_relation_ = relation;
  search_geometry_ = std::move(geometry);
  search_envelopes_.clear();
  if (reference)
    input_spatial_reference_ = std::move(*reference);
}

void Query_filter::set_search_envelope(const std::shared_ptr<Geometry::Envelope>& envelope)
{
  search_geometry_ = envelope;
  spatial_relation_ = Spatial_operator::envelope_intersects;
}

void Query_filter::set_intersects(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  search_geometry_ = geometry;
  spatial_relation_ = Spatial_operator::intersects;
}

void Query_filter::set_search_envelopes(std::vector<Geometry::Envelope> envelopes)
{
  search_envelopes_ = std::move(envelopes);
  spatial_relation_ = Spatial_operator::envelope_intersects;
}

// Sets a relation without a geometry, so that the parameters can be written into the SQL before
// the search values are known.
void Query_filter::set_will_bind_spatial(bool will_bind)
{
  if (will_bind)
    spatial_relation_ = Spatial_operator::envelope_intersects;
  else
    spatial_relation_ = boost::none;
}

void Query_filter::set_search_point(std::shared_ptr<Geometry::Point>, int)
{
  throw Common::Not_implemented_exception("", component);
}

void Query_filter::set_bind_search_point(bool)
{
  throw Common::Not_implemented_exception("", component);
}

void Query_filter::add_statistics_field(Statistic statistic, const std::string& expression,
                                        const std::string& alias)
{
  // Looked up before the list is touched, so a bad code throws and leaves subfields_ as it was.
  const char* name = statistic_name(statistic);
  if (!subfields_.empty())
    subfields_ += ',';
  // With "STATE" already listed, sum over POP with alias T gives "STATE,sum(POP) as T". The name
  // touches the parenthesis, as is_statistics_call requires.
  subfields_ += name;
  subfields_ += '(';
  subfields_ += expression;
  subfields_ += ')';
  if (!alias.empty())
    subfields_ += " as " + alias;
}

// The geometry is shared with the other filter, not cloned. The spatial index name is not taken
// over.
void Query_filter::copy_spatial_filter_(const Query_filter& other)
{
  spatial_relation_ = other.spatial_relation_;
  relate_string_ = other.relate_string_;
  search_geometry_ = other.search_geometry_;
  search_envelopes_ = other.search_envelopes_;
  input_spatial_reference_ = other.input_spatial_reference_;
  output_spatial_reference_ = other.output_spatial_reference_;
}

void Query_filter::append_select_list_(std::string& sql, const std::string& oid_field,
                                       const std::string& global_id_field,
                                       const std::string& geometry_field,
                                       const std::string& extra_field) const
{
  if (subfields_.empty() || subfields_ == "*") {
    sql += "* ";
    return;
  }
  sql += subfields_;
  const std::vector<std::string> parts = split_subfields(subfields_);
  // Grouped, distinct and aggregated rows have no single key to add.
  if (distinct_ || !group_by_.empty() ||
      std::any_of(parts.begin(), parts.end(), is_statistics_call)) {
    sql += ' ';
    return;
  }
  // The index alone answers an envelope search; every other relation reads
  // the row's geometry.
  const bool index_decides =
      !spindex_name_.empty() && (spatial_relation_ == Spatial_operator::envelope_intersects ||
                                 spatial_relation_ == Spatial_operator::index_intersects);
  // Relations other than the two index ones need the shape itself, since an index row holds only
  // its bounding box. Without a relation nothing is tested and the geometry is not added.
  const bool geometry_needed = spatial_relation_ && !index_decides;
  // An empty name means there is no such key to add. With sub-fields "NAME" and only an object id
  // field, the list becomes NAME followed by the quoted id.
  for (const std::string* key :
       {&oid_field, &global_id_field, geometry_needed ? &geometry_field : nullptr, &extra_field})
    if (key != nullptr && !key->empty() && !has_key_field(parts, *key))
      sql += "," + quote_name(*key);
  sql += ' ';
}

void Query_filter::append_index_branches_(std::string& sql) const
{
  const std::string index = quote_name(spindex_name_);
  if (search_envelopes_.empty()) {
    // Two boxes overlap when their ranges overlap on both axes. Touching edges count: a row
    // spanning x 0 to 10 is found by a search from 10 to 20, as 10 >= 10 and 0 <= 20.
    sql += "rowid in (select _rowid_ from " + index +
           " where maxx >= :xmin and minx <= :xmax and maxy >= :ymin and miny <= :ymax)";
    return;
  }
  const std::size_t count = search_envelopes_.size();
  // SQLite limits the terms of one compound select, so a long list is spread over several
  // subqueries joined by "or". With groups of 2, five envelopes would open groups at k = 1, 3 and
  // 5 and close them at 2, 4 and 5. The outer parentheses keep the "or" from escaping a preceding
  // "and".
  const bool grouped = count > envelopes_per_compound_select;
  if (grouped)
    sql += '(';
  for (std::size_t k = 1; k <= count; ++k) {
    const bool opens_group = (k - 1) % envelopes_per_compound_select == 0;
    if (opens_group) {
      if (k > 1)
        sql += "or ";
      sql += "rowid in (select _rowid_ from " + index;
    } else {
      sql += " union select _rowid_ from " + index;
    }
    // The numbers run on across groups, so no two envelopes share a parameter name.
    const std::string n = std::to_string(k);
    sql += " where maxx >= :xmin" + n + " and minx <= :xmax" + n + " and maxy >= :ymin" + n +
           " and miny <= :ymax" + n;
    if (k % envelopes_per_compound_select == 0 || k == count)
      sql += ") ";
  }
  if (grouped)
    sql += ") ";
}

void Query_filter::append_spatial_condition_(std::string& sql, const std::string& base_name,
                                             const std::string& oid_field,
                                             const std::string& geometry_field) const
{
  // This name selects the MATCH form on the geometry column; no index table is queried and
  // base_name plays no part.
  if (spindex_name_ == virtual_xy_index) {
    if (search_envelopes_.empty()) {
      sql += quote_name(geometry_field) + " MATCH (:envelope)";
      return;
    }
    // One parameter per envelope in one text; the module splits it at "|".
    if (search_envelopes_.size() > envelopes_per_compound_select)
      throw Invalid_argument_exception(std::to_string(search_envelopes_.size()) +
                                           " search envelopes for a virtual table; at most " +
                                           std::to_string(envelopes_per_compound_select) +
                                           " are matched at once",
                                       component);
    sql += quote_name(geometry_field) + "MATCH (";
    // Two envelopes give :envelope1 || '|' || :envelope2, which SQLite joins into one text.
    for (std::size_t k = 1; k <= search_envelopes_.size(); ++k)
      sql += (k > 1 ? " || '|' || :envelope" : ":envelope") + std::to_string(k);
    sql += ") ";
    return;
  }
  // The row ids from the index belong to the base table, so they are looked up there and carried
  // back to the view through the object id.
  if (!base_name.empty()) {
    const std::string oid = quote_name(oid_field);
    // The base table's exact name: quote_name would take one that stands
    // in quotes of its own for the table named without them.
    sql += oid + " in (select " + oid + " from " + quote_identifier(base_name) + " where ";
  }
  append_index_branches_(sql);
  if (!base_name.empty())
    sql += ") ";
}

// The table text is written as given, so a name that needs quotes must arrive with them.
// Query_definition relies on this to pass a whole from clause.
std::string Query_filter::get_sql_(const std::string& table, const std::string& oid_field,
                                   const std::string& global_id_field,
                                   const std::string& geometry_field,
                                   const std::string& extra_field) const
{
  if (search_envelopes_.size() > max_search_envelopes)
    throw Invalid_argument_exception(std::to_string(search_envelopes_.size()) +
                                         " search envelopes; at most " +
                                         std::to_string(max_search_envelopes) + " are bound",
                                     component);
  std::string sql = "select ";
  if (distinct_)
    sql += "distinct ";
  append_select_list_(sql, oid_field, global_id_field, geometry_field, extra_field);
  sql += "from " + table + " ";

  // The edit view of a change-tracked table has no usable row id: index
  // rows and order go through the base table's object ids.
  std::string base_name;
  const std::string plain = unquote_name(table);
  // sizeof counts the closing null, so this is 4. "roads_evw" gives "roads", while a table named
  // just "_evw" is too short to count as a view.
  const std::size_t suffix = sizeof view_suffix - 1;
  if (plain.size() > suffix && plain.compare(plain.size() - suffix, suffix, view_suffix) == 0)
    base_name = view_base_table_.empty() ? plain.substr(0, plain.size() - suffix)
                                         : unquote_name(view_base_table_);

  // When this is false the SQL has no spatial condition, and the relation reaches the command only
  // through configure_spatial_filter_.
  const bool index_used =
      !spindex_name_.empty() && is_spatial_indexable(spatial_relation_, relate_string_);
  if (!where_clause_.empty() || index_used) {
    sql += "where ";
    if (!index_used) {
      sql += where_clause_ + " ";
    } else {
      // The parentheses keep a clause such as "a = 1 or b = 2" whole; otherwise the "and" would
      // bind to b = 2 alone.
      if (!where_clause_.empty())
        sql += "(" + where_clause_ + ") and ";
      append_spatial_condition_(sql, base_name, oid_field, geometry_field);
    }
  }
  if (!group_by_.empty()) {
    sql += "group by " + group_by_ + " ";
    if (!having_.empty())
      sql += "having " + having_ + " ";
  }
  // The caller's order wins; forced_order_ only matters when none is given.
  if (!order_by_.empty())
    sql += "order by " + order_by_ + " ";
  else if (forced_order_)
    // A view's rowid is NULL in SQLite, which orders nothing.
    sql += !base_name.empty() && !oid_field.empty() ? "order by " + quote_name(oid_field) + " "
                                                    : std::string("order by rowid ");
  // Zero or a negative limit means no limit.
  if (limit_ >= 1)
    sql += "limit " + std::to_string(limit_);
  return sql;
}

void Query_filter::configure_spatial_filter_(Database_command& command) const
{
  command.set_spatial_index(spindex_name_);
  command.set_output_spatial_reference(output_spatial_reference_);
  // The index name and output reference are set for every query; geometry and envelopes are passed
  // only along with a relation.
  if (!spatial_relation_)
    return;
  command.set_spatial_relation(*spatial_relation_, relate_string_);
  if (search_geometry_)
    command.set_search_geometry(search_geometry_, input_spatial_reference_);
  if (!search_envelopes_.empty())
    command.set_search_envelopes(search_envelopes_);
}

// The empty names add no keys, so rowid is the only column that can be appended to the sub-fields.
std::string Query_definition::get_sql_() const
{
  return Query_filter::get_sql_(from_clause_, "rowid", "", "", "");
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
