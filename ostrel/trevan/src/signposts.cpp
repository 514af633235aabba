// Finding the guide sign of each route record: reading the signs that
// touch a leg in a few batched queries, matching their edge paths against
// the records, and reading the matched signs' texts.
#include "signposts.h"

#include "traversal_result.h"

#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"
#include "geodatabase/transportation_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace Wexo_ostrel {
namespace Trevan {

const char* const Signpost_cache::s_signpost_id_field = "SignpostID";
const char* const Signpost_cache::s_sequence_field = "Sequence";
const char* const Signpost_cache::s_edge_fcid_field = "EdgeFCID";
const char* const Signpost_cache::s_edge_fid_field = "EdgeFID";
const char* const Signpost_cache::s_edge_from_pos_field = "EdgeFrmPos";
const char* const Signpost_cache::s_edge_to_pos_field = "EdgeToPos";
const char* const Signpost_cache::s_object_id_field = "OBJECTID";
const char* const Signpost_cache::s_exit_name_field = "ExitName";
const char* const Signpost_cache::s_branch_field = "Branch";
const char* const Signpost_cache::s_toward_field = "Toward";
const char* const Signpost_cache::s_sequence_pseudo = "New_sequence";

namespace {

constexpr double position_tolerance = 1e-6;

int sign_of(double x)
{
  return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0);
}

// The ids in first-met order without repeats: the same rows come back for
// a shorter statement.
std::vector<std::int64_t> distinct(const std::vector<std::int64_t>& ids)
{
  std::vector<std::int64_t> result;
  std::unordered_set<std::int64_t> seen;
  for (std::int64_t id : ids)
    if (seen.insert(id).second)
      result.push_back(id);
  return result;
}

std::string joined(const std::vector<std::int64_t>& ids, std::size_t begin, std::size_t end)
{
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin)
      text += ",";
    text += std::to_string(ids[i]);
  }
  return text;
}

} // namespace

Signpost_cache::~Signpost_cache() = default;

bool Signpost_cache::safe_convert(const Geodatabase::Bound_row_value& value, std::string& text)
{
  return value.read_text_if_set(text);
}

void Signpost_cache::reset_state_()
{
  m_is_initialized = false;
  m_has_streets = false;
  m_record_signposts.clear();
  m_topology_cache_ready = false;
  m_signposts.clear();
  m_edge_signposts.clear();
  m_data_cache_ready = false;
  m_signpost_data.clear();
  m_max_sequence_edge_count = 0;
}

std::string Signpost_cache::build_sequence_query_(const std::string& table_name) const
{
  // The name comes from the network's settings: quoted, it can only name a
  // table.
  const std::string table = Geodatabase::quote_name(table_name);
  const std::string column = Geodatabase::quote_name(s_sequence_field);
  return std::string("SELECT MIN(") + column + ") AS " + s_sequence_pseudo + " FROM " + table +
         " UNION ALL SELECT MAX(" + column + ") AS " + s_sequence_pseudo + " FROM " + table;
}

bool Signpost_cache::initialize(const std::shared_ptr<Geodatabase::Transportation_network>& network)
{
  if (m_is_initialized)
    reset_state_();
  const auto& directions = network->get_definition().get_directions();
  if (directions.signpost_feature_class_name.empty() ||
      directions.signpost_streets_table_name.empty())
    return false;

  const std::shared_ptr<Geodatabase::Database> database = network->get_database();
  if (!database)
    throw std::runtime_error("The network's database is closed.");
  m_signpost_streets_table =
      database->open<Geodatabase::Table>(directions.signpost_streets_table_name);
  m_signposts_table = database->open<Geodatabase::Table>(directions.signpost_feature_class_name);

  Geodatabase::Cursor rows =
      database->query(build_sequence_query_(directions.signpost_streets_table_name));
  // An empty table's MIN is null: no sign can apply anywhere.
  if (rows.next() && !rows[s_sequence_pseudo].is_null()) {
    m_has_streets = true;
    const int smallest = rows[s_sequence_pseudo];
    if (smallest != 0 && rows.next()) {
      const long long largest = rows[s_sequence_pseudo];
      m_max_sequence_edge_count = static_cast<std::int32_t>(
          std::clamp<long long>(largest, 0, std::numeric_limits<std::int32_t>::max()));
    }
  }
  m_network = network;
  m_is_initialized = true;
  return true;
}

void Signpost_cache::update(const Details::Traversal_result& traversal)
{
  m_record_signposts.assign(static_cast<std::size_t>(traversal.get_record_count()),
                            {false, s_invalid_signpost_id});
  m_signposts.clear();
  m_edge_signposts.clear();
  m_signpost_data.clear();
  m_topology_cache_ready = false;
  m_data_cache_ready = false;
  m_traversal_result = &traversal;
}

void Signpost_cache::require_traversal_() const
{
  if (m_traversal_result == nullptr)
    throw std::runtime_error("Route must be set before accessing signpost data.");
}

std::int64_t Signpost_cache::get_signpost_id(std::int32_t record_index)
{
  require_traversal_();
  if (record_index == 0 || !m_is_initialized || !m_has_streets)
    return s_invalid_signpost_id;
  if (!m_topology_cache_ready) {
    build_signpost_topology_cache_();
    m_topology_cache_ready = true;
  }
  auto& entry = m_record_signposts.at(static_cast<std::size_t>(record_index));
  if (!entry.first) {
    entry.first = true;
    entry.second = recognize_signpost_(record_index);
  }
  return entry.second;
}

std::vector<std::string> Signpost_cache::build_signpost_topology_query_() const
{
  std::vector<std::int64_t> fids;
  std::vector<std::int64_t> table_ids;
  const std::int32_t count = m_traversal_result->get_record_count();
  std::int32_t first = 0;
  while (first < count &&
         m_traversal_result->get_record(first).edge_source.source_object.source_index < 0)
    ++first;
  std::vector<std::int32_t> sources;
  for (std::int32_t i = first; i < count; ++i) {
    const auto& source = m_traversal_result->get_record(i).edge_source.source_object;
    fids.push_back(source.object_id);
    sources.push_back(source.source_index);
  }
  // Each id once: the rows that come back are the same, the statements
  // shorter. Their order only decides the order of the sign list.
  std::sort(fids.begin(), fids.end());
  fids.erase(std::unique(fids.begin(), fids.end()), fids.end());
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  for (std::int32_t source_index : sources)
    table_ids.push_back(m_network->get_table_id_for_source(source_index));
  // The feature ids are split; the handful of table ids goes whole into
  // each statement. The unary plus keeps the table id from choosing the
  // index, which the feature id serves far better.
  const std::string table_term = " AND +" + Geodatabase::quote_name(s_edge_fcid_field) + " IN (" +
                                 joined(table_ids, 0, table_ids.size()) + ")";
  std::vector<std::string> clauses;
  for (std::size_t begin = 0; begin < fids.size(); begin += s_in_list_size) {
    const std::size_t end = std::min(fids.size(), begin + s_in_list_size);
    clauses.push_back(Geodatabase::quote_name(s_edge_fid_field) + " IN (" +
                      joined(fids, begin, end) + ")" + table_term);
  }
  return clauses;
}

void Signpost_cache::build_signpost_topology_cache_()
{
  const std::string signpost_id_name = s_signpost_id_field;
  // First read: which signs touch the route, in the order first met.
  std::vector<std::int64_t> sign_ids;
  std::unordered_set<std::int64_t> listed;
  for (const std::string& clause : build_signpost_topology_query_()) {
    Geodatabase::Query_filter filter;
    filter.set_subfields(Geodatabase::quote_name(s_signpost_id_field));
    filter.set_where_clause(clause);
    Geodatabase::Cursor rows = m_signpost_streets_table->query(filter);
    Geodatabase::Bound_row_value& id = rows[signpost_id_name];
    while (rows.next()) {
      const long long signpost_id = id;
      // Id 0 marks a sign not listed yet, so it cannot name a sign.
      if (signpost_id != 0 && listed.insert(signpost_id).second)
        sign_ids.push_back(signpost_id);
    }
  }

  // Second read: every edge of those signs, not only the touching ones.
  std::string subfields;
  for (const char* name : {s_signpost_id_field, s_sequence_field, s_edge_fcid_field,
                           s_edge_fid_field, s_edge_from_pos_field, s_edge_to_pos_field})
    subfields += (subfields.empty() ? "" : ", ") + Geodatabase::quote_name(name);
  for (const std::string& clause :
       Details::in_list_where_clauses(s_signpost_id_field, sign_ids, s_in_list_size)) {
    Geodatabase::Query_filter filter;
    filter.set_subfields(subfields);
    filter.set_where_clause(clause);
    Geodatabase::Cursor rows = m_signpost_streets_table->query(filter);
    Geodatabase::Bound_row_value& id = rows[signpost_id_name];
    Geodatabase::Bound_row_value& sequence = rows[s_sequence_field];
    Geodatabase::Bound_row_value& fcid = rows[s_edge_fcid_field];
    Geodatabase::Bound_row_value& fid = rows[s_edge_fid_field];
    Geodatabase::Bound_row_value& from = rows[s_edge_from_pos_field];
    Geodatabase::Bound_row_value& to = rows[s_edge_to_pos_field];
    while (rows.next()) {
      const long long signpost_id = id;
      const long long position = sequence;
      if (signpost_id == 0 || position < 0 || position > s_max_sequence)
        continue;
      Signpost& signpost = m_signposts[signpost_id];
      signpost.id = signpost_id;
      const auto index = static_cast<std::size_t>(position);
      if (signpost.definitions.size() <= index)
        signpost.definitions.resize(index + 1);
      Signpost_definition definition;
      definition.source_index = m_network->get_source_index_for_table(static_cast<long long>(fcid));
      definition.edge_fid = static_cast<long long>(fid);
      definition.from_position = from;
      definition.to_position = to;
      signpost.definitions[index].push_back(definition);
      m_edge_signposts.emplace(definition.edge_fid, signpost_id);
    }
  }
}

std::int64_t Signpost_cache::recognize_signpost_(std::int32_t record_index) const
{
  const Source_object_range& range = m_traversal_result->get_record(record_index - 1).edge_source;
  if (range.source_object.source_index < 0)
    return s_invalid_signpost_id;
  const auto candidates = m_edge_signposts.equal_range(range.source_object.object_id);
  for (auto it = candidates.first; it != candidates.second; ++it) {
    const auto found = m_signposts.find(it->second);
    if (found == m_signposts.end() || found->second.definitions.size() < 2)
      continue;
    const auto& definitions = found->second.definitions;
    if (!check_sequence_part_(range, definitions[1]))
      continue;
    const bool applies = m_max_sequence_edge_count > 0
                             ? check_true_sequence_(record_index - 1, definitions)
                             : check_first_last_(record_index - 1, definitions);
    if (applies)
      return found->first;
  }
  return s_invalid_signpost_id;
}

bool Signpost_cache::check_sequence_part_(const Source_object_range& range,
                                          const std::vector<Signpost_definition>& definitions) const
{
  const auto definition =
      std::find_if(definitions.begin(), definitions.end(), [&](const Signpost_definition& d) {
        return d.source_index == range.source_object.source_index;
      });
  if (definition == definitions.end())
    return false;
  return check_traversed_(range.from_position, range.to_position, definition->from_position,
                          definition->to_position) &&
         definition->edge_fid == range.source_object.object_id;
}

bool Signpost_cache::check_true_sequence_(
    std::int32_t record_index,
    const std::vector<std::vector<Signpost_definition>>& definitions) const
{
  const auto n = static_cast<std::int64_t>(definitions.size());
  if (n <= 2)
    return false;
  if (record_index + n - 1 > m_traversal_result->get_record_count())
    return false;
  for (std::int64_t k = 2; k <= n - 1; ++k) {
    const auto record = static_cast<std::int32_t>(record_index + k - 1);
    if (!check_sequence_part_(m_traversal_result->get_record(record).edge_source,
                              definitions[static_cast<std::size_t>(k)]))
      return false;
  }
  return true;
}

bool Signpost_cache::check_first_last_(
    std::int32_t record_index,
    const std::vector<std::vector<Signpost_definition>>& definitions) const
{
  if (definitions[0].empty())
    return false;
  const std::int32_t last = std::min(record_index + 10, m_traversal_result->get_record_count() - 1);
  for (std::int32_t r = record_index + 1; r <= last; ++r)
    if (check_sequence_part_(m_traversal_result->get_record(r).edge_source, definitions[0]))
      return true;
  return false;
}

bool Signpost_cache::check_traversed_(double range_from, double range_to, double definition_from,
                                      double definition_to)
{
  int s = 0;
  if (std::fabs(range_to - definition_from) < position_tolerance ||
      std::fabs(range_from - definition_to) < position_tolerance)
    s = sign_of(definition_from - definition_to);
  else if (std::fabs(range_to - definition_to) < position_tolerance ||
           std::fabs(range_from - definition_from) < position_tolerance)
    s = sign_of(definition_to - definition_from);
  else
    return false;
  return s == sign_of(range_to - range_from);
}

std::vector<std::string> Signpost_cache::build_signpost_data_query_()
{
  std::vector<std::int64_t> ids;
  for (std::int32_t i = 0; i < m_traversal_result->get_record_count(); ++i) {
    const std::int64_t id = get_signpost_id(i);
    if (id > 0)
      ids.push_back(id);
  }
  return Details::in_list_where_clauses(s_object_id_field, distinct(ids), s_in_list_size);
}

void Signpost_cache::build_signpost_data_cache_()
{
  for (const std::string& clause : build_signpost_data_query_()) {
    Geodatabase::Query_filter filter;
    filter.set_where_clause(clause);
    Geodatabase::Cursor rows = m_signposts_table->query(filter);

    std::vector<std::string> field_names;
    for (const auto& field : rows.describe())
      field_names.push_back(field.get_name());
    const auto has_field = [&](const std::string& name) {
      return std::find(field_names.begin(), field_names.end(), name) != field_names.end();
    };
    std::vector<std::pair<std::string, std::string>> branch_fields;
    for (int k = 0;; ++k) {
      const std::string branch = s_branch_field + std::to_string(k);
      if (!has_field(branch) || !has_field(branch + "Dir"))
        break;
      branch_fields.emplace_back(branch, branch + "Dir");
    }
    std::vector<std::string> toward_fields;
    for (int k = 0;; ++k) {
      const std::string toward = s_toward_field + std::to_string(k);
      if (!has_field(toward))
        break;
      toward_fields.push_back(toward);
    }

    // The columns are bound once per statement, not looked up per row.
    Geodatabase::Bound_row_value& object_id_column = rows[s_object_id_field];
    Geodatabase::Bound_row_value& exit_column = rows[s_exit_name_field];
    std::vector<std::pair<Geodatabase::Bound_row_value*, Geodatabase::Bound_row_value*>> branches;
    for (const auto& [branch_name, direction_name] : branch_fields)
      branches.emplace_back(&rows[branch_name], &rows[direction_name]);
    std::vector<Geodatabase::Bound_row_value*> towards;
    for (const std::string& toward_name : toward_fields)
      towards.push_back(&rows[toward_name]);

    while (rows.next()) {
      const long long object_id = object_id_column;
      if (m_signpost_data.count(object_id) != 0)
        continue;
      Signpost_data data;
      safe_convert(exit_column, data.exit_name);
      for (const auto& [branch_column, direction_column] : branches) {
        std::string branch;
        std::string direction;
        safe_convert(*branch_column, branch);
        safe_convert(*direction_column, direction);
        if (!branch.empty() && !direction.empty())
          branch += " " + direction;
        data.branches.push_back(std::move(branch));
      }
      for (Geodatabase::Bound_row_value* toward_column : towards) {
        std::string toward;
        safe_convert(*toward_column, toward);
        data.destinations.push_back(std::move(toward));
      }
      m_signpost_data.emplace(object_id, std::move(data));
    }
  }
}

bool Signpost_cache::get_signpost_data_(std::int32_t record_index, const Signpost_data** data)
{
  if (!m_data_cache_ready) {
    build_signpost_data_cache_();
    m_data_cache_ready = true;
  }
  const auto found = m_signpost_data.find(get_signpost_id(record_index));
  if (found == m_signpost_data.end())
    return false;
  *data = &found->second;
  return true;
}

template <typename T>
T Signpost_cache::answer_(std::int32_t record_index, T Signpost_data::*member)
{
  if (!m_is_initialized)
    return T();
  require_traversal_();
  const Signpost_data* data = nullptr;
  return get_signpost_data_(record_index, &data) ? data->*member : T();
}

std::string Signpost_cache::get_signpost_exit(std::int32_t record_index)
{
  return answer_(record_index, &Signpost_data::exit_name);
}

std::vector<std::string> Signpost_cache::get_signpost_branches(std::int32_t record_index)
{
  return answer_(record_index, &Signpost_data::branches);
}

std::vector<std::string> Signpost_cache::get_signpost_destinations(std::int32_t record_index)
{
  return answer_(record_index, &Signpost_data::destinations);
}

} // namespace Trevan
} // namespace Wexo_ostrel
