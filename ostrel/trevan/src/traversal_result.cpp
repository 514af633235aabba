// The traversal result: records kept as the search writes them, the
// source features read in batches when editing stops, single reads for
// what the batches did not cover, and the adjacency of one record at a
// time, read through a view without restrictions so that directions see
// every edge at a junction.
#include "traversal_result.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/transportation_network.h"

#include "geometry/polyline.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

using Geodatabase::Value_type;
using Definition = Geodatabase::Transportation_network_definition;

// Adds a field to a query's subfields once; empty names are skipped.
void append_field_name(const std::string& name, std::vector<std::string>& names,
                       std::string& subfields)
{
  if (name.empty())
    return;
  for (const std::string& known : names)
    if (known == name)
      return;
  // The list and the subfields string grow together, and the position a name gets here is the
  // position its value takes in every cached row, so a name must not be added to one without the
  // other.
  names.push_back(name);
  if (!subfields.empty())
    subfields += ",";
  subfields += Geodatabase::quote_name(name);
}

// Gathers the fields that directions read from a source: the administrative area, then each set of
// street name fields in turn. A column named in two sets, such as one language field shared by
// both, is still asked for once, because append_field_name drops repeats.
void append_direction_fields(const Definition::Directions::Source_directions& directions,
                             std::vector<std::string>& names, std::string& subfields)
{
  append_field_name(directions.admin_area_field_name, names, subfields);
  for (const auto& fields : directions.street_name_fields) {
    for (const std::string* name :
         {&fields.prefix_direction_field_name, &fields.prefix_type_field_name,
          &fields.street_name_field_name, &fields.suffix_direction_field_name,
          &fields.suffix_type_field_name, &fields.highway_direction_field_name,
          &fields.language_field_name, &fields.full_name_field_name})
      append_field_name(*name, names, subfields);
  }
}

// A row value holding an empty string, handed as the default wherever a field is read from a
// cursor here, in batches and in single reads alike.
Geodatabase::Row_value empty_text()
{
  return Geodatabase::Row_value(std::string());
}

} // namespace

// Splits the object ids into "field IN (...)" clauses of at most in_list_size ids, keeping their
// order. Ids 1 to 5 with a size of 2 give three clauses, holding 1, 2 then 3, 4 then 5. No ids
// give no clauses. The size must not be zero, as the index is divided by it.
std::vector<std::string> in_list_where_clauses(const std::string& oid_field_name,
                                               const std::vector<std::int64_t>& object_ids,
                                               std::size_t in_list_size)
{
  std::vector<std::string> clauses;
  const std::string head = Geodatabase::quote_name(oid_field_name) + " IN (";
  for (std::size_t i = 0; i < object_ids.size(); ++i) {
    // A new clause starts at each multiple of the size. The one before it is closed here, while
    // the last one is closed after the loop.
    if (i % in_list_size == 0) {
      if (!clauses.empty())
        clauses.back() += ")";
      clauses.push_back(head);
    } else {
      clauses.back() += ", ";
    }
    clauses.back() += std::to_string(object_ids[i]);
  }
  if (!clauses.empty())
    clauses.back() += ")";
  return clauses;
}

// Keeps two views: the caller's, used for attributes, edge directions and source objects, and a
// plain one made from the network alone, used to find adjacent edges, so that the search's
// restrictions hide none of them.
Traversal_result::Traversal_result(const View& view)
    : view_(view), adjacency_view_(view.get_network())
{
  // The batches and the cached values hold one slot per source and are indexed by source index.
  // These sizes bound the index checks made later.
  const auto sources =
      static_cast<std::size_t>(view.get_network()->get_definition().get_source_count());
  batches_.resize(sources);
  adjacent_batches_.resize(sources);
  field_values_.resize(sources);
  adjacent_field_values_.resize(sources);
}

// Starts a new traversal by emptying the records, the costs, the batches and the cached field
// values. It must come before the first add_record, since the number of attribute names fixes how
// many costs each record stores.
void Traversal_result::start_editing(const std::vector<std::string>& attribute_names)
{
  records_.clear();
  record_ends_.clear();
  record_features_.clear();
  record_spans_.clear();
  edge_cost_table_.clear();
  cost_stride_ = attribute_names.size();
  total_costs_.clear();
  attribute_indexes_.clear();
  // A name given twice keeps its last index: for "A", "B", "A", the name "A" maps to 2.
  for (std::size_t i = 0; i < attribute_names.size(); ++i)
    attribute_indexes_[attribute_names[i]] = static_cast<std::int32_t>(i);
  for (auto* batches : {&batches_, &adjacent_batches_})
    for (Batch& batch : *batches)
      batch = Batch();
  for (auto* values : {&field_values_, &adjacent_field_values_})
    for (Field_values& source : *values)
      source.clear();
  // No record has index -1, so the first question about adjacency queries afresh, even when it
  // concerns record 0 again.
  adjacency_record_ = -1;
  adjacent_edges_.clear();
}

// Queues a feature for the batch read and returns the record that queued it first, or -1 when the
// source has no valid index or object id. If records 0 and 3 run along the same feature, both get
// 0 and its id is queued once.
std::int32_t Traversal_result::add_to_batch_(std::vector<Batch>& batches,
                                             const View::Source_object& source, std::int32_t record)
{
  if (source.source_index < 0 || source.object_id < 0 ||
      static_cast<std::size_t>(source.source_index) >= batches.size())
    return -1;
  Batch& batch = batches[static_cast<std::size_t>(source.source_index)];
  const auto [entry, added] = batch.seen.try_emplace(source.object_id, record);
  if (added)
    batch.object_ids.push_back(source.object_id);
  return entry->second;
}

// Copies the record whole and also spreads its most read parts over parallel arrays. Entry r of
// each of them belongs to record r, so every array has to grow on each call.
void Traversal_result::add_record(const Traversal_result_record& record)
{
  records_.push_back(record);
  record_ends_.push_back({record.edge.eid, record.junction});
  record_spans_.push_back(
      {record.edge.from_position, record.edge.to_position, !record.edge_restrictions.empty()});
  // Costs lie in one flat table, a row of cost_stride_ values per record, so attribute a of record
  // r is at r * cost_stride_ + a. Missing costs are filled with NaN to keep the rows equal, and
  // surplus ones are dropped: with a stride of 3, a record with two costs stores both and then a
  // NaN.
  for (std::size_t i = 0; i < cost_stride_; ++i)
    edge_cost_table_.push_back(i < record.edge_costs.size()
                                   ? record.edge_costs[i]
                                   : std::numeric_limits<double>::quiet_NaN());
  const View::Source_object& source = record.edge_source.source_object;
  // The record is already in the list at this point, so size() - 1 is its own index.
  record_features_.push_back(
      {source.object_id, source.source_index,
       add_to_batch_(batches_, source, static_cast<std::int32_t>(records_.size() - 1))});
}

// Queues a feature beside the route. These go to batches of their own, which are read without
// geometry, and no record is tied to them, hence the -1.
void Traversal_result::add_adjacent_record(const View::Source_object& source)
{
  add_to_batch_(adjacent_batches_, source, -1);
}

// Reads the queued features of each source with one query per id clause and stores their fields by
// object id. A source with nothing queued is skipped, so its table is not opened and its list of
// field names stays as it was.
void Traversal_result::run_batches_(std::vector<Batch>& batches, std::vector<Field_values>& values,
                                    bool with_geometry)
{
  const auto network = view_.get_network();
  const Definition& definition = network->get_definition();
  const Row_value no_value = empty_text();
  for (std::size_t i = 0; i < batches.size(); ++i) {
    if (batches[i].object_ids.empty())
      continue;
    const auto source_index = static_cast<std::int32_t>(i);
    const auto table = network->get_table_for_source(source_index);
    const Geodatabase::Table_definition& table_definition = table->describe();
    const std::string oid_name = table_definition.get_field_name(Value_type::OID);
    const std::string geometry_name = table_definition.get_field_name(Value_type::geometry);
    geometry_field_names_[source_index] = geometry_name;
    // The shapes of this source are about to be read anew, so the distances kept from its earlier
    // shapes must not be used with them.
    if (with_geometry)
      vertex_distances_.drop_source(source_index);

    std::vector<std::string> names;
    std::string subfields;
    // The object id goes first, then the geometry if wanted, then the direction fields. A source
    // beyond the end of the directions list gets no direction fields.
    append_field_name(oid_name, names, subfields);
    if (with_geometry)
      append_field_name(geometry_name, names, subfields);
    const auto& directions = definition.get_directions().source_directions;
    if (i < directions.size())
      append_direction_fields(directions[i], names, subfields);

    for (const std::string& clause :
         in_list_where_clauses(oid_name, batches[i].object_ids, in_list_size)) {
      Geodatabase::Query_filter filter;
      filter.set_where_clause(clause);
      filter.set_subfields(subfields);
      Geodatabase::Cursor rows = table->query(filter);
      // The columns are bound once per statement, not looked up per row.
      Geodatabase::Bound_row_value& oid = rows[oid_name];
      std::vector<Geodatabase::Bound_row_value*> columns;
      columns.reserve(names.size());
      for (const std::string& name : names)
        columns.push_back(&rows[name]);
      // Each clause of a source uses the same names, so one list describes the rows of all of
      // them: value f of a row belongs to names[f].
      Field_values& source_values = values[i];
      source_values.names = names;
      while (rows.next()) {
        // The bound object id follows the cursor, so it must be read after next() and before the
        // next step. Clearing the entry first keeps the values in line with the names if the
        // feature already has some.
        std::vector<Row_value>& fields = source_values.rows[static_cast<long long>(oid)];
        fields.clear();
        fields.reserve(names.size());
        for (Geodatabase::Bound_row_value* column : columns)
          fields.emplace_back(*column, no_value);
      }
    }
  }
}

// Ends the recording and fills the caches. Only features of the records are read with geometry.
// Features added after this call are not in the caches, so get_field_value reads them singly.
void Traversal_result::stop_editing(const std::vector<double>& total_costs)
{
  total_costs_ = total_costs;
  run_batches_(batches_, field_values_, true);
  run_batches_(adjacent_batches_, adjacent_field_values_, false);
}

// The strict form of find_attribute_index: it throws for an unknown name where the other returns
// -1.
std::int32_t Traversal_result::get_attribute_index(const std::string& name) const
{
  const std::int32_t index = find_attribute_index(name);
  if (index < 0)
    throw std::runtime_error("Invalid cost attribute name.");
  return index;
}

std::int32_t Traversal_result::find_attribute_index(const std::string& name) const
{
  const auto found = attribute_indexes_.find(name);
  return found == attribute_indexes_.end() ? -1 : found->second;
}

// Looks in the features of the records, then in the adjacent ones, and at last queries the table
// for this one field. A cached value stays in place until editing starts again or the batches are
// rerun, but a singly read one lasts only until the next single read, so copy it before asking for
// another.
const Traversal_result::Row_value&
Traversal_result::get_field_value(const View::Source_object& source,
                                  const std::string& field_name) const
{
  const auto index = static_cast<std::size_t>(source.source_index);
  for (const auto* values : {&field_values_, &adjacent_field_values_}) {
    if (source.source_index < 0 || index >= values->size())
      break;
    const Field_values& cached = (*values)[index];
    const auto feature = cached.rows.find(source.object_id);
    if (feature == cached.rows.end())
      continue;
    // A feature may be cached without the field asked for, as an adjacent one is without its
    // geometry. The search then goes on to the next cache and finally to the table.
    for (std::size_t f = 0; f < cached.names.size(); ++f)
      if (cached.names[f] == field_name)
        return feature->second[f];
  }
  const auto table = view_.get_network()->get_table_for_source(source.source_index);
  const std::string oid_name = table->describe().get_field_name(Value_type::OID);
  Geodatabase::Query_filter filter;
  filter.set_where_clause(Geodatabase::quote_name(oid_name) + " = " +
                          std::to_string(source.object_id));
  filter.set_subfields(Geodatabase::quote_name(field_name));
  Geodatabase::Cursor rows = table->query(filter);
  // The object id matches at most one row. None means the feature cannot be read, which is an
  // error here and not an empty value.
  if (!rows.next())
    throw std::runtime_error("Unable to retrieve the requested source object information");
  last_field_value_ = Row_value(rows[field_name], empty_text());
  return last_field_value_;
}

// Gives the whole cached row of a feature, or null if no record's batch read it. It looks only at
// the features of the records and never queries. A value's place in the row comes from
// find_read_field for the same source, so a caller can look the place up once and use it for many
// rows.
const std::vector<Traversal_result::Row_value>*
Traversal_result::find_read_values(const View::Source_object& source) const
{
  if (source.source_index < 0 ||
      static_cast<std::size_t>(source.source_index) >= field_values_.size())
    return nullptr;
  const Field_values& cached = field_values_[static_cast<std::size_t>(source.source_index)];
  const auto feature = cached.rows.find(source.object_id);
  return feature == cached.rows.end() ? nullptr : &feature->second;
}

// Returns -1 for an unknown source, an unread source or a field that was not asked for. The index
// fits the rows of find_read_values, not those of the adjacent features.
std::int32_t Traversal_result::find_read_field(std::int32_t source_index,
                                               const std::string& field_name) const
{
  if (source_index < 0 || static_cast<std::size_t>(source_index) >= field_values_.size())
    return -1;
  const std::vector<std::string>& names =
      field_values_[static_cast<std::size_t>(source_index)].names;
  const auto found = std::find(names.begin(), names.end(), field_name);
  return found == names.end() ? -1 : static_cast<std::int32_t>(found - names.begin());
}

// Keeps the adjacency of one record at a time and fills it in two steps: the leaving edges when
// the record changes, the entering ones when first asked for. The entering edges are appended, so
// the index of a leaving edge stays the same after the second step.
void Traversal_result::fill_adjacencies_(std::int32_t record_index, bool entering) const
{
  if (record_index != adjacency_record_) {
    adjacent_edges_.clear();
    adjacency_record_ = record_index;
    adjacency_entering_ = false;
    query_adjacencies_(record_index, true);
  }
  // The flag prevents a second query for the same record, which would append the entering edges
  // twice.
  if (entering && !adjacency_entering_) {
    adjacency_entering_ = true;
    query_adjacencies_(record_index, false);
  }
}

// Inline: the traversal's own query of a record pays no call for it. Its
// callers have read the record through the checked getter already, or
// walk the records themselves.
inline std::int64_t Traversal_result::adjacency_from_edge_(std::int32_t record_index,
                                                           bool outgoing) const
{
  // Leaving edges are sought from the record's own edge, entering ones back from the edge of the
  // next record. With records 0 to 4, record 2 uses its own edge for leaving and that of record 3
  // for entering, while record 4 has no next record and gets null_eid for entering.
  const std::int64_t edge = outgoing ? get_record_ends(record_index).edge_eid
                            : record_index + 1 < get_record_count()
                                ? get_record_ends(record_index + 1).edge_eid
                                : View::null_eid;
  // An edge whose participation type is not 1 is not passed on as the edge turned from; the query
  // then starts from the junction alone.
  if (edge != View::null_eid && adjacency_view_.get_turn_participation_type(edge) != 1)
    return View::null_eid;
  return edge;
}

// Writes the leaving edges straight to the caller's list and leaves the one cached record as it
// is. A record without a junction gives an empty list.
void Traversal_result::query_leaving_edges(std::int32_t record_index,
                                           std::vector<View::Adjacent_edge>& out) const
{
  const std::int64_t junction = get_record(record_index).junction;
  if (junction == View::null_eid) {
    out.clear();
    return;
  }
  // The plain adjacency view has no barriers or restrictions, so its
  // continuations are the index's, in the same order.
  const std::int64_t edge = adjacency_from_edge_(record_index, true);
  adjacency_view_.query_adjacent_edges(junction, edge, edge, true, out);
}

void Traversal_result::append_leaving_ways(std::vector<View::Ways_query>& queries,
                                           std::vector<std::int32_t>& out,
                                           std::vector<std::uint32_t>& ends) const
{
  // The same plain view and edges turned from as query_leaving_edges, all
  // records asked of the network in one call.
  queries.resize(records_.size());
  // Each record gets its query, even one with nothing to ask, so query r always belongs to record
  // r.
  for (std::size_t r = 0; r < records_.size(); ++r) {
    const Record_ends& record = record_ends_[r];
    View::Ways_query& query = queries[r];
    // The caller's list may hold queries from an earlier call, so the junction has to be cleared
    // explicitly for a skipped record.
    if (record.edge_eid < 0 || record.junction == View::null_eid) {
      query.junction_eid = View::null_eid;
      continue;
    }
    query.junction_eid = record.junction;
    query.from_edge_eid = adjacency_from_edge_(static_cast<std::int32_t>(r), true);
    query.back_edge_eid = view_.get_edge_in_other_direction(record.edge_eid);
  }
  adjacency_view_.append_ways_on(queries, out, ends);
}

// Appends indexes into the record's adjacent edge list for the ways that enter its junction. What
// out already holds is kept, and a record without a junction adds nothing.
void Traversal_result::append_entering_ways(std::int32_t record_index, std::int64_t back_edge_eid,
                                            std::vector<std::int32_t>& out) const
{
  const std::int64_t junction = get_record(record_index).junction;
  if (junction == View::null_eid)
    return;
  // The record's list holds the leaving edges first, then the entering
  // ones as the plain view's continuations back from the junction.
  const std::vector<Adjacent_edge>& adjacent = get_adjacent_edges(record_index);
  // The position of the first entering edge equals the number of leaving ones; if none enters, it
  // is the size of the list.
  const auto leaving = static_cast<std::int32_t>(
      std::find_if(adjacent.begin(), adjacent.end(),
                   [](const Adjacent_edge& edge) { return !edge.outgoing; }) -
      adjacent.begin());
  const std::size_t first = out.size();
  const std::int64_t edge = adjacency_from_edge_(record_index, false);
  adjacency_view_.append_ways_on(junction, edge, edge, false, back_edge_eid, out);
  // The view counts from the first entering edge, so only the newly added indexes are shifted past
  // the leaving ones. With three leaving edges, 0 and 2 become 3 and 5.
  for (std::size_t i = first; i < out.size(); ++i)
    out[i] += leaving;
}

// Appends the edges of one direction to the cached list without clearing it; fill_adjacencies_
// does that when the record changes. Both directions rely on being called in its order, leaving
// first.
void Traversal_result::query_adjacencies_(std::int32_t record_index, bool outgoing) const
{
  const Traversal_result_record& record = get_record(record_index);
  if (record.junction == View::null_eid)
    return;
  const std::int64_t edge = adjacency_from_edge_(record_index, outgoing);
  adjacency_view_.query_traversable_adjacencies(record.junction, edge, edge, outgoing,
                                                std::numeric_limits<std::int32_t>::max(),
                                                found_adjacencies_);
  for (const View::Adjacency& adjacency : found_adjacencies_) {
    Adjacent_edge& adjacent = adjacent_edges_.emplace_back();
    adjacent.edge_range = adjacency.edge_range;
    adjacent.turn_eid = adjacency.turn_eid;
    adjacent.outgoing = outgoing;
    // The direction comes from the caller's view, although the edge was found through the plain
    // one. Both are views of the same network, so the edge ids agree.
    adjacent.against =
        view_.get_edge_direction(adjacency.edge_range.eid) == View::Edge_direction::against;
  }
}

// Returns an edge straight from the cache when the record is the cached one and the index is
// already filled. The reference points into the cached list, so it must not be kept across a
// question about another record or one that adds the entering edges.
const Traversal_result::Adjacent_edge&
Traversal_result::adjacent_edge_(std::int32_t record_index, std::int32_t adjacent_index) const
{
  const auto k = static_cast<std::size_t>(adjacent_index);
  if (record_index == adjacency_record_ && adjacent_index >= 0 && k < adjacent_edges_.size())
    return adjacent_edges_[k];
  // A negative index turns into a very large one in the cast, so at() throws for it just as it
  // does for an index past the end.
  return get_adjacent_edges(record_index).at(k);
}

std::int32_t Traversal_result::get_adjacent_edge_count(std::int32_t record_index) const
{
  return static_cast<std::int32_t>(get_adjacent_edges(record_index).size());
}

Traversal_result::View::Edge_range
Traversal_result::get_adjacent_edge_element_info(std::int32_t record_index,
                                                 std::int32_t adjacent_index) const
{
  return adjacent_edge_(record_index, adjacent_index).edge_range;
}

Traversal_result::View::Source_object_range
Traversal_result::get_adjacent_edge_source_range_info(std::int32_t record_index,
                                                      std::int32_t adjacent_index) const
{
  return view_.get_source_object_for_edge(
      get_adjacent_edge_element_info(record_index, adjacent_index));
}

Traversal_result::View::Source_object
Traversal_result::get_adjacent_edge_source_info(std::int32_t record_index,
                                                std::int32_t adjacent_index) const
{
  return view_.get_source_object_for_edge(
      get_adjacent_edge_element_info(record_index, adjacent_index).eid);
}

const Traversal_result::Row_value& Traversal_result::get_adjacent_edge_field_value(
    std::int32_t record_index, std::int32_t adjacent_index, const std::string& field_name) const
{
  return get_field_value(get_adjacent_edge_source_info(record_index, adjacent_index), field_name);
}

bool Traversal_result::get_is_adjacent_edge_element_restricted(
    std::int32_t record_index, std::int32_t adjacent_index,
    std::int32_t restriction_attribute_index) const
{
  const Adjacent_edge& adjacent = adjacent_edge_(record_index, adjacent_index);
  return is_edge_or_turn_restricted(adjacent.edge_range.eid, adjacent.turn_eid,
                                    restriction_attribute_index);
}

// Restricted if either the edge or the turn onto it is. The edge is read first, and a restricted
// one settles the answer without reading the turn. The attribute must be boolean for each element
// read, else this throws.
bool Traversal_result::is_edge_or_turn_restricted(std::int64_t edge_eid, std::int64_t turn,
                                                  std::int32_t restriction_attribute_index) const
{
  using Element_type = View::Element_type;
  using Value_type_code = View::Attribute_value_type;
  const View::Attribute_value edge =
      view_.get_attribute_value(Element_type::edge, edge_eid, restriction_attribute_index);
  if (edge.type != Value_type_code::boolean)
    throw std::runtime_error("Invalid restriction attribute index.");
  if (edge.value.boolean)
    return true;
  // A negative turn id means that no turn element is involved, so the edge alone decides.
  if (turn < 0)
    return false;
  const View::Attribute_value taken =
      view_.get_attribute_value(Element_type::turn, turn, restriction_attribute_index);
  if (taken.type != Value_type_code::boolean)
    throw std::runtime_error("Invalid restriction attribute index.");
  return taken.value.boolean;
}

bool Traversal_result::get_is_adjacent_edge_element_outgoing(std::int32_t record_index,
                                                             std::int32_t adjacent_index) const
{
  return adjacent_edge_(record_index, adjacent_index).outgoing;
}

const std::string& Traversal_result::geometry_field_name_(std::int32_t source_index) const
{
  // A source no batch read (an adjacent edge the search never took) gets
  // its geometry field from its table's definition on first use.
  auto found = geometry_field_names_.find(source_index);
  if (found == geometry_field_names_.end())
    found = geometry_field_names_
                .emplace(source_index, view_.get_network()
                                           ->get_table_for_source(source_index)
                                           ->describe()
                                           .get_field_name(Value_type::geometry))
                .first;
  return found->second;
}

// Cuts the record's part out of its feature's shape. After stop_editing the shape normally comes
// from the batch, which read geometry for the features of the records.
void Traversal_result::get_partial_edge_geometry(std::int32_t record_index,
                                                 std::shared_ptr<Geometry::Polyline>& result,
                                                 bool with_m, double m_from, double m_to) const
{
  const View::Source_object_range& range = get_record(record_index).edge_source;
  // This may refer to the single value kept by get_field_value, so no other field may be read
  // before the shape is used.
  const Row_value& shape =
      get_field_value(range.source_object, geometry_field_name_(range.source_object.source_index));
  Details::get_partial_edge_geometry(vertex_distances_, range,
                                     static_cast<std::shared_ptr<Geometry::Geometry>>(shape),
                                     result, with_m, m_from, m_to);
}

void Traversal_result::get_partial_edge_geometry(std::int32_t record_index,
                                                 std::int32_t adjacent_index,
                                                 std::shared_ptr<Geometry::Polyline>& result,
                                                 bool with_m, double m_from, double m_to) const
{
  const View::Source_object_range range =
      get_adjacent_edge_source_range_info(record_index, adjacent_index);
  // The adjacent batches hold no geometry. The shape is therefore cached only if a record also
  // runs along this feature; otherwise it is queried singly on each call.
  const Row_value& shape = get_adjacent_edge_field_value(
      record_index, adjacent_index, geometry_field_name_(range.source_object.source_index));
  Details::get_partial_edge_geometry(vertex_distances_, range,
                                     static_cast<std::shared_ptr<Geometry::Geometry>>(shape),
                                     result, with_m, m_from, m_to);
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
