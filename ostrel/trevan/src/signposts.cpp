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
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace Wexo_ostrel {
namespace Trevan {

// Holds, for one leg at a time, the sign id of its records and the texts of those signs, both
// worked out only when first asked for. initialize opens the two sign tables and learns how the
// sequence numbers run, which selects the matching rule; update points the cache at a traversal
// and marks both caches stale. The id getter fills the topology cache, a set of sorted vectors
// linked by index, then matches one record against it and remembers the answer. The text getters
// resolve the ids of the whole leg first, so that the texts can be read in batches. Initialize
// first and update second: initializing again sets the record count to zero.
const char* const Signpost_cache::s_signpost_id_field = "SignpostID";
const char* const Signpost_cache::s_sequence_field = "Sequence";
const char* const Signpost_cache::s_edge_fcid_field = "EdgeFCID";
const char* const Signpost_cache::s_edge_fid_field = "EdgeFID";
const char* const Signpost_cache::s_edge_from_pos_field = "EdgeFrmPos";
const char* const Signpost_cache::s_edge_to_pos_field = "EdgeToPos";
const char* const Signpost_cache::s_object_id_field = "OBJECTID";
const char* const Signpost_cache::s_exit_name_field = "ExitName";
// Branch and Toward are only prefixes. build_signpost_data_cache_ appends a number, and "Dir" for
// a branch's direction, as in Branch0, Branch0Dir and Toward0.
const char* const Signpost_cache::s_branch_field = "Branch";
const char* const Signpost_cache::s_toward_field = "Toward";
const char* const Signpost_cache::s_sequence_pseudo = "New_sequence";

namespace {

// An absolute tolerance in the units of edge positions. Two ends closer than this count as the
// same point, since positions stored as doubles need not compare equal.
constexpr double position_tolerance = 1e-6;

int sign_of(double x)
{
  return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0);
}

// The ids in first-met order without repeats: the same rows come back for
// a shorter statement. Sorting copies, not a hash set: no allocation per id.
void keep_first_met(std::vector<std::int64_t>& ids)
{
  // Pairing each id with its index makes the first of equal ids sort foremost. For 7, 3, 7 the
  // sorted pairs are (3,1), (7,0), (7,2); the kept indexes 1 and 0 sort to 0 and 1, which gives 7,
  // 3.
  std::vector<std::pair<std::int64_t, std::size_t>> keyed;
  keyed.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
    keyed.emplace_back(ids[i], i);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::size_t> firsts;
  firsts.reserve(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i].first != keyed[i - 1].first)
      firsts.push_back(keyed[i].second);
  std::sort(firsts.begin(), firsts.end());
  std::vector<std::int64_t> result;
  result.reserve(firsts.size());
  for (std::size_t i : firsts)
    result.push_back(ids[i]);
  ids.swap(result);
}

std::string joined(const std::vector<std::int64_t>& ids, std::size_t begin, std::size_t end)
{
  std::string text;
  text.reserve((end - begin) * 8);
  // A 64-bit integer needs at most 20 characters with its sign, so to_chars cannot run out of room
  // and its error code needs no check.
  char digits[24];
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin)
      text += ',';
    const auto written = std::to_chars(digits, digits + sizeof digits, ids[i]);
    text.append(digits, written.ptr);
  }
  return text;
}

std::uint32_t size_of(std::size_t size)
{
  return static_cast<std::uint32_t>(size);
}

} // namespace

Signpost_cache::~Signpost_cache() = default;

bool Signpost_cache::safe_convert(const Geodatabase::Bound_row_value& value, std::string& text)
{
  return value.read_text_if_set(text);
}

// The tables, the network and the traversal pointer stay as they are. With the record count at
// zero, update has to run again before a record can be looked up.
void Signpost_cache::reset_state_()
{
  m_is_initialized = false;
  m_has_streets = false;
  m_record_count = 0;
  m_topology_cache_ready = false;
  m_data_cache_ready = false;
  m_max_sequence_edge_count = 0;
}

std::string Signpost_cache::build_sequence_query_(const std::string& table_name) const
{
  // The name comes from the network's settings: quoted, it can only name a
  // table.
  const std::string table = Geodatabase::quote_name(table_name);
  const std::string column = Geodatabase::quote_name(s_sequence_field);
  // initialize reads the first row as the minimum and the second as the maximum, both under the
  // one alias. UNION ALL matters: a plain UNION would merge the two rows whenever minimum and
  // maximum are equal.
  return std::string("SELECT MIN(") + column + ") AS " + s_sequence_pseudo + " FROM " + table +
         " UNION ALL SELECT MAX(" + column + ") AS " + s_sequence_pseudo + " FROM " + table;
}

bool Signpost_cache::initialize(const std::shared_ptr<Geodatabase::Transportation_network>& network)
{
  if (m_is_initialized)
    reset_state_();
  const auto& directions = network->get_definition().get_directions();
  // Both tables are needed to match a sign and read it. Without them the cache stays
  // uninitialized, and the getters then answer with the invalid id or with empty texts instead of
  // failing.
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
    // For an empty table this stays false, yet initialize still succeeds; get_signpost_id then
    // answers without running a query.
    m_has_streets = true;
    const int smallest = rows[s_sequence_pseudo];
    // The smallest sequence decides the matching rule. If it is 0, the maximum is left unread and
    // the edge count stays 0, which leads to check_first_last_. If the numbers run from 1 to 5,
    // the count becomes 5 and check_true_sequence_ is used.
    if (smallest != 0 && rows.next()) {
      const long long largest = rows[s_sequence_pseudo];
      m_max_sequence_edge_count = static_cast<std::int32_t>(
          std::clamp<long long>(largest, 0, std::numeric_limits<std::int32_t>::max()));
    }
  }
  m_network = network;
  // Set last, so an exception while opening or querying the tables leaves the cache uninitialized.
  m_is_initialized = true;
  return true;
}

// Only the address of the traversal is kept. It must outlive the lookups that follow, and a
// changed traversal needs another call, because ids already found are remembered by record index.
void Signpost_cache::update(const Details::Traversal_result& traversal)
{
  m_record_count = static_cast<std::size_t>(traversal.get_record_count());
  m_record_signposts.reset(m_record_count);
  // The caches are refilled, in the storage they have, when first asked.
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
  // Record 0 has no record before it, and a sign is recognized from the edge that leads up to the
  // record, so it can have none.
  if (record_index == 0 || !m_is_initialized || !m_has_streets)
    return s_invalid_signpost_id;
  if (!m_topology_cache_ready) {
    build_signpost_topology_cache_();
    // The flag is set only after the build returns. If a query throws, the next call builds the
    // cache again.
    m_topology_cache_ready = true;
  }
  // A negative index turns into a huge unsigned value here, so the one comparison below rejects
  // both ends of the range.
  const auto r = static_cast<std::size_t>(record_index);
  if (r >= m_record_count)
    throw std::out_of_range("Record index outside the leg.");
  // A record found to have no sign is remembered as well, so its candidates are not tried a second
  // time.
  return m_record_signposts.has(r) ? m_record_signposts.get(r)
                                   : m_record_signposts.set(r, recognize_signpost_(record_index));
}

std::vector<std::string> Signpost_cache::build_signpost_topology_query_() const
{
  std::vector<std::int64_t> fids;
  std::vector<std::int64_t> table_ids;
  const std::int32_t count = m_traversal_result->get_record_count();
  std::int32_t first = 0;
  // Leading records with a negative source index have no table to look up. If the whole leg is
  // like that, the id list stays empty and no statement is built, so the empty table list below is
  // never sent.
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
  table_ids.reserve(table_ids.size() + sources.size());
  // Ids and tables are listed separately, so a row may pass with the id of one source and the
  // table of another. That costs only a needless candidate, as check_sequence_part_ compares the
  // source index too.
  for (std::int32_t source_index : sources)
    table_ids.push_back(m_network->get_table_id_for_source(source_index));
  // The feature ids are split; the handful of table ids goes whole into
  // each statement. The unary plus keeps the table id from choosing the
  // index, which the feature id serves far better.
  const std::string table_term = " AND +" + Geodatabase::quote_name(s_edge_fcid_field) + " IN (" +
                                 joined(table_ids, 0, table_ids.size()) + ")";
  std::vector<std::string> clauses;
  // Each clause stands for one query of limited length. If the list size were 1000, 2500 distinct
  // ids would give three clauses of 1000, 1000 and 500 ids.
  for (std::size_t begin = 0; begin < fids.size(); begin += s_in_list_size) {
    const std::size_t end = std::min(fids.size(), begin + s_in_list_size);
    clauses.push_back(Geodatabase::quote_name(s_edge_fid_field) + " IN (" +
                      joined(fids, begin, end) + ")" + table_term);
  }
  return clauses;
}

void Signpost_cache::build_signpost_topology_cache_()
{
  // Afresh, in the storage of the last leg, even after a read that failed
  // half way.
  m_streets.clear();
  m_position_starts.clear();
  m_signposts.clear();
  m_edge_signposts.clear();
  const std::string signpost_id_name = s_signpost_id_field;
  // First read: which signs touch the route, in the order first met.
  std::vector<std::int64_t> sign_ids;
  for (const std::string& clause : build_signpost_topology_query_()) {
    Geodatabase::Query_filter filter;
    filter.set_subfields(Geodatabase::quote_name(s_signpost_id_field));
    filter.set_where_clause(clause);
    Geodatabase::Cursor rows = m_signpost_streets_table->query(filter);
    Geodatabase::Bound_row_value& id = rows[signpost_id_name];
    while (rows.next()) {
      const long long signpost_id = id;
      // Id 0 marks a sign not listed yet, so it cannot name a sign.
      if (signpost_id != 0)
        sign_ids.push_back(signpost_id);
    }
  }
  keep_first_met(sign_ids);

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
      // The upper bound also limits memory: index_signposts_ stores one start for every position
      // up to a sign's highest, so a single stray large number would otherwise fill the vector
      // with empty positions.
      if (signpost_id == 0 || position < 0 || position > s_max_sequence)
        continue;
      Street& street = m_streets.emplace_back();
      street.signpost_id = signpost_id;
      street.sequence = static_cast<std::int32_t>(position);
      // std::sort is not stable, so the read order is stored and used as the last sort key.
      street.read_order = size_of(m_streets.size() - 1);
      street.definition.source_index =
          m_network->get_source_index_for_table(static_cast<long long>(fcid));
      street.definition.edge_fid = static_cast<long long>(fid);
      street.definition.from_position = from;
      street.definition.to_position = to;
    }
  }
  index_signposts_();
}

// Turns the rows read into three linked levels: a sign points to a run of position starts, and
// each start points into the sorted streets. The links are indexes, so m_streets must not be
// reordered or extended afterwards without building them again.
void Signpost_cache::index_signposts_()
{
  // Within one position of a sign the rows stay in read order.
  std::sort(m_streets.begin(), m_streets.end(), [](const Street& a, const Street& b) {
    return std::tie(a.signpost_id, a.sequence, a.read_order) <
           std::tie(b.signpost_id, b.sequence, b.read_order);
  });
  m_edge_signposts.reserve(m_streets.size());
  for (std::size_t first = 0; first < m_streets.size();) {
    std::size_t last = first;
    while (last < m_streets.size() && m_streets[last].signpost_id == m_streets[first].signpost_id)
      ++last;
    Signpost& signpost = m_signposts.emplace_back();
    signpost.id = m_streets[first].signpost_id;
    signpost.first_position = size_of(m_position_starts.size());
    // The highest sequence plus one, not the number of rows. A sign with rows at sequences 1 and 3
    // has four positions, of which 0 and 2 are empty.
    signpost.position_count = size_of(m_streets[last - 1].sequence) + 1;
    // One start per position, empty positions included, and the end.
    std::size_t street = first;
    // If that sign's two rows sit at indexes 10 and 11, the starts become 10, 10, 11, 11 and the
    // end 12. Position 1 is then the range from 10 to 11, and position 2 the empty range from 11
    // to 11.
    for (std::int32_t position = 0; position <= m_streets[last - 1].sequence; ++position) {
      m_position_starts.push_back(size_of(street));
      while (street < last && m_streets[street].sequence == position)
        ++street;
    }
    m_position_starts.push_back(size_of(last));
    // Every row gives an entry, whatever its position, so one sign can be listed more than once
    // for an edge. recognize_signpost_ drops the entries whose edge does not fit position 1.
    for (std::size_t i = first; i < last; ++i)
      m_edge_signposts.push_back({m_streets[i].definition.edge_fid, m_streets[i].read_order,
                                  size_of(m_signposts.size() - 1)});
    first = last;
  }
  // An edge's signs are tried in the order their rows were read.
  std::sort(m_edge_signposts.begin(), m_edge_signposts.end(),
            [](const Edge_signpost& a, const Edge_signpost& b) {
              return std::tie(a.edge_fid, a.read_order) < std::tie(b.edge_fid, b.read_order);
            });
}

// The position must be below the sign's position_count. Reading the start after it is then valid
// even for the last position, because each sign's run closes with an end entry.
Signpost_cache::Definitions Signpost_cache::definitions_(const Signpost& signpost,
                                                         std::uint32_t position) const
{
  const std::uint32_t at = signpost.first_position + position;
  return {m_streets.data() + m_position_starts[at], m_streets.data() + m_position_starts[at + 1]};
}

// Tests the record before the given one against position 1 of each sign listed for its edge, then
// lets the sequence rule check the records that follow. The first sign to pass wins, so the read
// order settles ties.
std::int64_t Signpost_cache::recognize_signpost_(std::int32_t record_index) const
{
  const Source_object_range& range = m_traversal_result->get_record(record_index - 1).edge_source;
  if (range.source_object.source_index < 0)
    return s_invalid_signpost_id;
  const std::int64_t edge_fid = range.source_object.object_id;
  auto candidate = std::lower_bound(
      m_edge_signposts.begin(), m_edge_signposts.end(), edge_fid,
      [](const Edge_signpost& entry, std::int64_t fid) { return entry.edge_fid < fid; });
  for (; candidate != m_edge_signposts.end() && candidate->edge_fid == edge_fid; ++candidate) {
    const Signpost& signpost = m_signposts[candidate->signpost];
    // A sign with rows at position 0 alone has no position 1, and asking for it would read past
    // its own starts.
    if (signpost.position_count < 2)
      continue;
    if (!check_sequence_part_(range, definitions_(signpost, 1)))
      continue;
    const bool applies = m_max_sequence_edge_count > 0
                             ? check_true_sequence_(record_index - 1, signpost)
                             : check_first_last_(record_index - 1, signpost);
    if (applies)
      return signpost.id;
  }
  return s_invalid_signpost_id;
}

// One position may hold rows for several sources. The first row with the record's source is the
// one compared, and an empty position fails, so a gap in the numbering rules a sign out under
// check_true_sequence_.
bool Signpost_cache::check_sequence_part_(const Source_object_range& range, Definitions definitions)
{
  const Street* street = std::find_if(definitions.begin, definitions.end, [&](const Street& s) {
    return s.definition.source_index == range.source_object.source_index;
  });
  if (street == definitions.end)
    return false;
  const Signpost_definition& definition = street->definition;
  return check_traversed_(range.from_position, range.to_position, definition.from_position,
                          definition.to_position) &&
         definition.edge_fid == range.source_object.object_id;
}

// Here record_index is the record already matched to position 1, one less than the index the
// caller asked about. Positions 2 and up must match the records directly after it, with none
// skipped.
bool Signpost_cache::check_true_sequence_(std::int32_t record_index, const Signpost& signpost) const
{
  const auto n = static_cast<std::int64_t>(signpost.position_count);
  // With two positions or fewer there is no edge after position 1, so nothing would confirm that
  // the route follows the sign.
  if (n <= 2)
    return false;
  // Position k belongs to record record_index + k - 1. From record 4 with n = 4, positions 1 to 3
  // fall on records 4 to 6, so the leg needs at least 7 records.
  if (record_index + n - 1 > m_traversal_result->get_record_count())
    return false;
  for (std::int64_t k = 2; k <= n - 1; ++k) {
    const auto record = static_cast<std::int32_t>(record_index + k - 1);
    if (!check_sequence_part_(m_traversal_result->get_record(record).edge_source,
                              definitions_(signpost, static_cast<std::uint32_t>(k))))
      return false;
  }
  return true;
}

// Used when sequences start at 0: position 1 has matched already, and position 0 must turn up on a
// later record. The records in between are not compared with the sign's other positions.
bool Signpost_cache::check_first_last_(std::int32_t record_index, const Signpost& signpost) const
{
  const Definitions first = definitions_(signpost, 0);
  if (first.begin == first.end)
    return false;
  // The search covers at most ten records and stops at the end of the leg. From record 4 of a leg
  // with 8 records it looks at 5, 6 and 7.
  const std::int32_t last = std::min(record_index + 10, m_traversal_result->get_record_count() - 1);
  for (std::int32_t r = record_index + 1; r <= last; ++r)
    if (check_sequence_part_(m_traversal_result->get_record(r).edge_source, first))
      return true;
  return false;
}

// Tells whether the travelled part and the sign's part of an edge share an end and extend from it
// to the same side. Without a shared end the answer is false, even if the parts overlap: 0.2 to
// 0.5 does not match 0 to 1.
bool Signpost_cache::check_traversed_(double range_from, double range_to, double definition_from,
                                      double definition_to)
{
  int s = 0;
  // Here the end of one part meets the start of the other, so the travel must run against the
  // definition. Travel from 0 to 0.5 against 0.5 to 1 expects -1 but has 1, and fails: the parts
  // only touch. Travel from 0.5 to 0 against 0 to 1 expects -1 and has it.
  if (std::fabs(range_to - definition_from) < position_tolerance ||
      std::fabs(range_from - definition_to) < position_tolerance)
    s = sign_of(definition_from - definition_to);
  else if (std::fabs(range_to - definition_to) < position_tolerance ||
           std::fabs(range_from - definition_from) < position_tolerance)
    s = sign_of(definition_to - definition_from);
  else
    return false;
  // A travelled part of zero length has sign 0, so it matches only a definition that has zero
  // length as well.
  return s == sign_of(range_to - range_from);
}

// Looking up each record's id builds the topology cache if needed and recognizes every sign of the
// leg, which is why this method is not const. Neighbouring records may share a sign, hence the
// removal of repeats.
std::vector<std::string> Signpost_cache::build_signpost_data_query_()
{
  std::vector<std::int64_t> ids;
  for (std::int32_t i = 0; i < m_traversal_result->get_record_count(); ++i) {
    const std::int64_t id = get_signpost_id(i);
    if (id > 0)
      ids.push_back(id);
  }
  keep_first_met(ids);
  return Details::in_list_where_clauses(s_object_id_field, ids, s_in_list_size);
}

void Signpost_cache::build_signpost_data_cache_()
{
  // In the storage of the last leg.
  m_texts.clear();
  m_text_pieces.clear();
  m_signpost_texts.clear();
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
    // Numbering starts at 0 and ends at the first gap. With Branch0, Branch1 and Branch3 and their
    // direction columns, only the first two are read.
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
    branches.reserve(branch_fields.size());
    for (const auto& [branch_name, direction_name] : branch_fields)
      branches.emplace_back(&rows[branch_name], &rows[direction_name]);
    std::vector<Geodatabase::Bound_row_value*> towards;
    towards.reserve(toward_fields.size());
    for (const std::string& toward_name : toward_fields)
      towards.push_back(&rows[toward_name]);

    // Each text goes straight from the row into the one buffer.
    const auto append = [this](const Geodatabase::Bound_row_value& column) {
      Text text;
      text.begin = size_of(m_texts.size());
      column.append_text_if_set(m_texts);
      text.size = size_of(m_texts.size()) - text.begin;
      return text;
    };
    while (rows.next()) {
      Signpost_texts& texts = m_signpost_texts.emplace_back();
      texts.id = static_cast<long long>(object_id_column);
      texts.read_order = size_of(m_signpost_texts.size() - 1);
      texts.exit_name = append(exit_column);
      // The pieces of a sign lie together, branches first and destinations after them;
      // get_signpost_destinations relies on that order. Columns without text still add an empty
      // piece, so the counts hold for every row of the statement.
      texts.first_piece = size_of(m_text_pieces.size());
      texts.branch_count = size_of(branches.size());
      texts.destination_count = size_of(towards.size());
      for (const auto& [branch_column, direction_column] : branches) {
        Text branch = append(*branch_column);
        // "branch direction", or the branch alone when either is empty.
        m_texts += ' ';
        const Text direction = append(*direction_column);
        // The direction was appended right behind the blank, so joining only widens the size: "A4"
        // and "Nord" give 2 + 1 + 4 = 7. Otherwise the resize below cuts the blank and any
        // direction off the buffer again.
        if (branch.size != 0 && direction.size != 0)
          branch.size += 1 + direction.size;
        m_texts.resize(branch.begin + branch.size);
        m_text_pieces.push_back(branch);
      }
      for (Geodatabase::Bound_row_value* toward_column : towards)
        m_text_pieces.push_back(append(*toward_column));
    }
  }
  // By id; of two rows with one id the first read is kept.
  std::sort(m_signpost_texts.begin(), m_signpost_texts.end(),
            [](const Signpost_texts& a, const Signpost_texts& b) {
              return std::tie(a.id, a.read_order) < std::tie(b.id, b.read_order);
            });
  m_signpost_texts.erase(
      std::unique(m_signpost_texts.begin(), m_signpost_texts.end(),
                  [](const Signpost_texts& a, const Signpost_texts& b) { return a.id == b.id; }),
      m_signpost_texts.end());
}

// Returns a pointer into m_signpost_texts, valid until the data cache is rebuilt, or null if the
// record has no sign or its sign has no row. The text getters turn null into an empty result.
const Signpost_cache::Signpost_texts* Signpost_cache::find_texts_(std::int32_t record_index)
{
  // Checked before the traversal, so the text getters return empty results on an uninitialized
  // cache even when no route is set, where get_signpost_id would throw.
  if (!m_is_initialized)
    return nullptr;
  require_traversal_();
  if (!m_data_cache_ready) {
    build_signpost_data_cache_();
    m_data_cache_ready = true;
  }
  // The build has already resolved the leg's ids, so this normally reads a remembered one. An
  // index outside the leg still throws here.
  const std::int64_t id = get_signpost_id(record_index);
  const auto found = std::lower_bound(
      m_signpost_texts.begin(), m_signpost_texts.end(), id,
      [](const Signpost_texts& texts, std::int64_t wanted) { return texts.id < wanted; });
  if (found == m_signpost_texts.end() || found->id != id)
    return nullptr;
  return &*found;
}

std::string Signpost_cache::text_(Text text) const
{
  return m_texts.substr(text.begin, text.size);
}

// Copies the pieces out of the shared buffer, so the strings handed to the caller survive the next
// update.
std::vector<std::string> Signpost_cache::texts_(std::uint32_t first_piece,
                                                std::uint32_t count) const
{
  std::vector<std::string> result;
  result.reserve(count);
  for (std::uint32_t i = first_piece; i < first_piece + count; ++i)
    result.push_back(text_(m_text_pieces[i]));
  return result;
}

std::string Signpost_cache::get_signpost_exit(std::int32_t record_index)
{
  const Signpost_texts* texts = find_texts_(record_index);
  return texts != nullptr ? text_(texts->exit_name) : std::string();
}

std::vector<std::string> Signpost_cache::get_signpost_branches(std::int32_t record_index)
{
  const Signpost_texts* texts = find_texts_(record_index);
  return texts != nullptr ? texts_(texts->first_piece, texts->branch_count)
                          : std::vector<std::string>();
}

std::vector<std::string> Signpost_cache::get_signpost_destinations(std::int32_t record_index)
{
  const Signpost_texts* texts = find_texts_(record_index);
  return texts != nullptr
             ? texts_(texts->first_piece + texts->branch_count, texts->destination_count)
             : std::vector<std::string>();
}

} // namespace Trevan
} // namespace Wexo_ostrel
