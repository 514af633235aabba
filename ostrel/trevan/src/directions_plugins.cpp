// The fix-unnamed plugin's thresholds and its one pass over a route's
// names.
#include "directions_plugins.h"

#include "attribute_units_converter.h"

#include <sstream>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace {

using Name = Directions_name_generator::Name;
using Names = Directions_name_generator::Names;

std::string_view full_name(const Name& name)
{
  return name.get_component(Name::eCTFullName);
}

// One name for which is_empty is false makes the whole record named; a record with no names at all
// counts as unnamed.
bool is_named(const Names& names)
{
  for (const Name& name : names)
    if (!name.is_empty())
      return true;
  return false;
}

// The thresholds grow by this factor as the sensitivity leaves 0.5 in
// either direction; outside (0, 1) they have no meaning, and NaN fails
// both comparisons.
double sensitivity_factor(double sensitivity)
{
  if (!(sensitivity > 0.0 && sensitivity < 1.0)) {
    std::ostringstream text;
    text << "Invalid plugin sensitivity: " << sensitivity;
    throw std::runtime_error(text.str());
  }
  // The factor is never below 1: 0.5 gives 1, while 0.25 and 0.75 both give 2, which makes the
  // thresholds 0.2 mile, 66 feet and a ratio of 140.
  return sensitivity <= 0.5 ? 0.5 / sensitivity : 0.5 / (1.0 - sensitivity);
}

} // namespace

Fix_unnamed_plugin::Fix_unnamed_plugin(double sensitivity, Evaluator_observer& length_evaluator,
                                       Attribute_units units)
    : short_gap_length_(0.0), trailing_gap_length_(0.0), length_ratio_(0.0),
      length_evaluator_(length_evaluator)
{
  const double factor = sensitivity_factor(sensitivity);
  // A tenth of a mile, and 33 feet for a route's tail.
  short_gap_length_ = Attribute_units_converter(true, 0.1 * factor).to(units);
  trailing_gap_length_ = Attribute_units_converter(true, 0.00625 * factor).to(units);
  length_ratio_ = 70.0 * factor;
}

void Fix_unnamed_plugin::update(const Evaluators_manager::Evaluators_settings& settings)
{
  length_evaluator_.update(settings);
}

// Walks the positions of first, so second must be at least as long; an empty first equals
// anything.
bool Fix_unnamed_plugin::compare_name_sets_(const Names& first, const Names& second)
{
  for (std::size_t i = 0; i < first.size(); ++i)
    if (!Name::same_text(full_name(first[i]), full_name(second[i])))
      return false;
  return true;
}

std::int32_t Fix_unnamed_plugin::calculate_empty_names_count_(const Names& names)
{
  std::int32_t count = 0;
  for (const Name& name : names)
    count += name.is_empty() ? 1 : 0;
  return count;
}

// Both ends are included, and a range with from above to adds up to 0.
double Fix_unnamed_plugin::calculate_length_(std::int32_t from, std::int32_t to) const
{
  double total = 0.0;
  for (std::int32_t record = from; record <= to; ++record) {
    double length = 0.0;
    length_evaluator_.get_edge_info(record, length);
    total += length;
  }
  return total;
}

// A hole does not settle the answer, because a later position can still differ. Against the
// reference {A, B}, the names {"", B} are fixable, {"", C} are different and {A, B} are the same.
// The reference must have at least as many names as the current record.
Fix_unnamed_plugin::Match Fix_unnamed_plugin::match_current_names_() const
{
  const Names& current = *m_current_name_set;
  const Names& reference = *m_last_non_empty_name_set;
  bool hole = false;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const std::string_view here = full_name(current[i]);
    const std::string_view there = full_name(reference[i]);
    if (here.empty() && !there.empty())
      hole = true;
    else if (!Name::same_text(here, there))
      return Match::different;
  }
  return hole ? Match::fixable : Match::same;
}

// Both callers pass a source just outside from..to, so the text being copied is not overwritten on
// the way. Names already present in the range are replaced too; they matched the reference when
// the scan took them into the gap.
void Fix_unnamed_plugin::copy_record_values_(std::int32_t source, std::int32_t from,
                                             std::int32_t to)
{
  Road_names& names = *m_road_names;
  const Names& filler = names[static_cast<std::size_t>(source)];
  for (std::int32_t record = from; record <= to; ++record) {
    Names& target = names[static_cast<std::size_t>(record)];
    for (std::size_t i = 0; i < target.size(); ++i)
      target[i].set_component(Name::eCTFullName, full_name(filler[i]));
  }
}

// Unnamed records at the start have no named neighbour before them and stay as they are. The
// return value is the record the scan begins with; it is at or past the end when no record follows
// the first named one, and update_names then stops.
std::int32_t Fix_unnamed_plugin::skip_unnamed_roads_in_begin_()
{
  const Road_names& names = *m_road_names;
  const auto count = static_cast<std::int32_t>(names.size());
  named_stretch_start_ = 0;
  if (count == 0) {
    m_last_non_empty_record = 0;
    return 1;
  }
  std::int32_t first = 0;
  while (first < count && !is_named(names[static_cast<std::size_t>(first)]))
    ++first;
  // With no named record at all, first equals count, and the index falls back to the last record
  // to stay in range.
  m_current_name_set = &names[static_cast<std::size_t>(first < count ? first : count - 1)];
  m_last_non_empty_name_set = m_current_name_set;
  m_last_non_empty_record = first;
  return first + 1;
}

bool Fix_unnamed_plugin::check_unnamed_length_ratio_(std::int32_t record)
{
  const Road_names& names = *m_road_names;
  const double gap = calculate_length_(m_last_non_empty_record + 1, record - 1);
  if (gap < short_gap_length_)
    return true;
  // The gap is at least short_gap_length_ here, which is above zero, so the divisions below are
  // sound. At sensitivity 0.5 a gap of 0.2 mile needs more than 14 miles of the same names on both
  // sides.
  const double before = calculate_length_(named_stretch_start_, m_last_non_empty_record);
  double after = 0.0;
  const auto count = static_cast<std::int32_t>(names.size());
  const Names& ending = names[static_cast<std::size_t>(record)];
  for (std::int32_t r = record; r < count; ++r) {
    compared_name_set_ = &names[static_cast<std::size_t>(r)];
    if (!compare_name_sets_(*compared_name_set_, ending))
      break;
    after += calculate_length_(r, r);
  }
  return before / gap > length_ratio_ && after / gap > length_ratio_;
}

bool Fix_unnamed_plugin::try_fix_unnamed_chain_(std::int32_t record, std::int32_t empty_records)
{
  if (compare_name_sets_(*m_current_name_set, *m_last_non_empty_name_set)) {
    if (check_unnamed_length_ratio_(record)) {
      copy_record_values_(record, m_last_non_empty_record + 1, record - 1);
      m_last_non_empty_record = record;
      return true;
    }
    // Moves to the gap's first record that is not wholly empty, or to the closing record if there
    // is none. With record 3 named, 4 and 5 empty, 6 partly named and 7 closing the gap, this
    // gives 3 + 2 + 1 = 6.
    m_last_non_empty_record += empty_records + 1;
    return false;
  }
  // Another road ends the gap: the scan starts over from the gap's first
  // record that has names of its own.
  m_last_non_empty_record += empty_records + 1;
  named_stretch_start_ = m_last_non_empty_record;
  m_last_non_empty_name_set = &(*m_road_names)[static_cast<std::size_t>(m_last_non_empty_record)];
  return false;
}

bool Fix_unnamed_plugin::try_fix_trailing_chain_(std::int32_t record_count)
{
  const double gap = calculate_length_(m_last_non_empty_record + 1, record_count - 1);
  if (gap >= trailing_gap_length_)
    return false;
  copy_record_values_(m_last_non_empty_record, m_last_non_empty_record + 1, record_count - 1);
  return true;
}

void Fix_unnamed_plugin::update_names(Road_names& road_names)
{
  // The name set pointers point into this container, so it must not be resized during the pass;
  // filling changes names in place.
  m_road_names = &road_names;
  const auto count = static_cast<std::int32_t>(road_names.size());
  std::int32_t record = skip_unnamed_roads_in_begin_();
  if (record >= count)
    return;
  std::int32_t gap_records = 0;
  std::int32_t empty_records = 0;
  for (; record < count; ++record) {
    m_current_name_set = &road_names[static_cast<std::size_t>(record)];
    // One comparison per record tells both a fillable hole and a new road.
    const Match match = match_current_names_();
    if (match == Match::fixable) {
      const Names& current = *m_current_name_set;
      // Counts the wholly empty records that lead the gap: after a partly named one, gap_records
      // runs ahead and the equality no longer holds.
      if (empty_records == gap_records &&
          calculate_empty_names_count_(current) == static_cast<std::int32_t>(current.size()))
        ++empty_records;
      ++gap_records;
    } else if (gap_records == 0) {
      if (match == Match::different) {
        m_last_non_empty_name_set = m_current_name_set;
        named_stretch_start_ = record;
      }
      m_last_non_empty_record = record;
    } else {
      // After a refusal the loop's increment resumes just behind the new last named record, which
      // lies further on than the old one, so the scan always advances.
      if (!try_fix_unnamed_chain_(record, empty_records))
        record = m_last_non_empty_record;
      empty_records = 0;
      gap_records = 0;
    }
  }
  // A tail that begins with a partly named record has a count of 0 here and is left alone.
  if (empty_records > 0)
    try_fix_trailing_chain_(count);
}

} // namespace Trevan
} // namespace Wexo_ostrel
