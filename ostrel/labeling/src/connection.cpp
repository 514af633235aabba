// Building, merging and splitting the groups of connected line labels, and
// the two questions the placement pass asks of them. Groups are found by
// scanning the sets of one key; regrouping after a removal follows the
// addresses of the remaining families.
#include "connection.h"

#include "feature_2d.h"
#include "label_2d.h"
#include "labeling/label_class_impl.h"
#include "labeling/label_symbol_interface.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Wexo_ostrel {
namespace Labeling {

using Geometry::Point_2D;

// Line labels that would look alike are kept under one key, and within a key in groups whose lines
// share an end point. add_label grows and merges the groups; remove_label rebuilds them by
// re-adding the other families of the key, remove_feature_family by splitting them in place.
// Joining or splitting a group sets m_needs_review on its labels, and should_attempt_placement
// reads it: a shown label under review no longer holds back shorter ones. Every look-up recomputes
// the key from the family, so its text and symbol must still be those it was added with.
bool Connection_set_key::operator<(const Connection_set_key& o) const
{
  if (m_color != o.m_color)
    return m_color < o.m_color;
  if (m_text != o.m_text)
    return m_text < o.m_text;
  // NaN sorts after every number and equal to itself, which keeps the
  // map's ordering strict and weak.
  const bool a_nan = std::isnan(m_text_size);
  const bool b_nan = std::isnan(o.m_text_size);
  // Exactly one size is NaN here: a number against NaN gives true, NaN against a number false.
  if (a_nan != b_nan)
    return b_nan;
  // Two NaN sizes must fall through to the font: they compare unequal yet neither is less, so
  // without the guard keys differing only in font would count as the same.
  if (!a_nan && m_text_size != o.m_text_size)
    return m_text_size < o.m_text_size;
  return m_font_name < o.m_font_name;
}

Connection_set_key connection_key_of(const Label_family& family)
{
  Connection_set_key key;
  key.m_text = family.m_text;
  // Without a symbol the size, font and colour keep their defaults, so such families are told
  // apart by text alone.
  if (const auto symbol = family.m_label_class.get_label_symbol()) {
    key.m_text_size = symbol->get_text_size();
    key.m_font_name = symbol->get_font_name();
    key.m_color = symbol->get_text_color_RGBA();
  }
  return key;
}

namespace {

bool takes_part(const Label_family& family)
{
  return is_line(family.m_label_class.get_placement_position());
}

// On false, ends is left as the caller passed it; merge_connecting_sets relies on this.
bool ends_of(const Label_2D& label, Connection_set::End_points& ends)
{
  const Points* part = label.get_geometry();
  if (part == nullptr || part->empty())
    return false;
  ends = {part->front(), part->back()};
  return true;
}

// The indices come out ascending, which merge_connecting_sets needs.
std::vector<std::size_t> connecting_sets(const std::vector<Connection_set>& sets,
                                         const Connection_set::End_points& ends)
{
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (sets[i].connects_to(ends.first, ends.second))
      found.push_back(i);
  return found;
}

// The first listed set takes in the others, which are swapped to the end of
// the vector and erased.
void merge_connecting_sets(std::vector<Connection_set>& sets,
                           const std::vector<std::size_t>& listed)
{
  if (listed.size() < 2)
    return;
  Connection_set& target = sets[listed.front()];
  std::size_t last_unused = sets.size();
  // Going from the highest index down keeps the lower listed ones in place, since each swap
  // touches only listed[k] and a slot at or after it. With five sets and {0, 1, 3} listed, 3 swaps
  // with 4, then 1 with 3, and the last two slots are erased. The target has the lowest index and
  // is never moved, so the reference to it holds.
  for (std::size_t k = listed.size() - 1; k >= 1; --k) {
    Connection_set& absorbed = sets[listed[k]];
    for (std::size_t m = 0; m < absorbed.m_labels.size(); ++m) {
      // Starts from the stored ends, which stand when the label has no geometry any more.
      Connection_set::End_points ends = absorbed.m_end_points[m];
      ends_of(*absorbed.m_labels[m], ends);
      target.add_no_check(*absorbed.m_labels[m], ends);
    }
    --last_unused;
    std::swap(sets[listed[k]], sets[last_unused]);
  }
  sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(last_unused), sets.end());
}

void mark_for_review(const Connection_set& set)
{
  for (const ref_ptr<Label_2D>& member : set.m_labels)
    member->m_needs_review = true;
}

} // namespace

bool Connection_set::connects_to(const Point_2D& a, const Point_2D& b) const
{
  for (const End_points& ends : m_end_points)
    if (ends.first == a || ends.second == a || ends.first == b || ends.second == b)
      return true;
  return false;
}

bool Connection_set::has_member(const Label_2D& label) const
{
  return std::find(m_labels.begin(), m_labels.end(),
                   ref_ptr<Label_2D>(const_cast<Label_2D*>(&label))) != m_labels.end();
}

void Connection_set::add(Label_2D& label)
{
  if (!has_member(label))
    add_no_check(label);
}

void Connection_set::add_no_check(Label_2D& label)
{
  End_points ends;
  ends_of(label, ends);
  add_no_check(label, ends);
}

// m_labels[i] and m_end_points[i] describe the same line, so both vectors must always grow and
// shrink together.
void Connection_set::add_no_check(Label_2D& label, const End_points& ends)
{
  m_labels.emplace_back(label);
  m_end_points.push_back(ends);
}

std::vector<Connection_set> Connection_set::split(const Label_family& family) const
{
  std::vector<ref_ptr<Label_2D>> members = m_labels;
  std::vector<End_points> ends = m_end_points;
  bool removed = false;
  for (const Label_2D& label : family.get_labels()) {
    auto it =
        std::find(members.begin(), members.end(), ref_ptr<Label_2D>(const_cast<Label_2D*>(&label)));
    if (it == members.end())
      continue;
    // The ends go first, because erasing from members invalidates the iterator that gives the
    // index.
    ends.erase(ends.begin() + (it - members.begin()));
    members.erase(it);
    removed = true;
  }
  // A group without labels of the family comes back as it was, with no label marked for review.
  if (!removed)
    return {*this};
  std::vector<Connection_set> result;
  // Regroups the remaining members from nothing. Of a chain A-B-C that loses B, A and C end up in
  // two groups; a member touching several new groups joins the first and merges the rest into it.
  // If no member remains, the result is empty.
  for (std::size_t i = 0; i < members.size(); ++i) {
    members[i]->m_needs_review = true;
    const std::vector<std::size_t> found = connecting_sets(result, ends[i]);
    if (found.empty()) {
      result.emplace_back();
      result.back().add_no_check(*members[i], ends[i]);
    } else {
      result[found.front()].add_no_check(*members[i], ends[i]);
      merge_connecting_sets(result, found);
    }
  }
  return result;
}

void Connection::add_label(Label_family& family)
{
  if (!takes_part(family))
    return;
  std::vector<Connection_set>& sets = m_connection_sets[connection_key_of(family)];
  for (Label_2D& label : family.get_labels()) {
    Connection_set::End_points ends;
    if (!ends_of(label, ends))
      continue;
    const std::vector<std::size_t> found = connecting_sets(sets, ends);
    if (found.empty()) {
      sets.emplace_back();
      sets.back().add_no_check(label, ends);
      continue;
    }
    // Uses the checked add, so a label already in this group is not listed twice when its family
    // is added again.
    sets[found.front()].add(label);
    merge_connecting_sets(sets, found);
    mark_for_review(sets[found.front()]);
  }
}

void Connection::remove_label(Label_family& family)
{
  if (!takes_part(family))
    return;
  auto entry = m_connection_sets.find(connection_key_of(family));
  if (entry == m_connection_sets.end())
    return;
  // Collected before the entry is erased, since the members are reached through it. The set holds
  // each family once, however many labels it has here.
  std::set<ref_ptr<Label_family>> others;
  for (const Connection_set& set : entry->second) {
    const bool holds_family =
        std::any_of(family.get_labels().begin(), family.get_labels().end(),
                    [&set](const Label_2D& label) { return set.has_member(label); });
    for (const ref_ptr<Label_2D>& member : set.m_labels) {
      if (member->m_label_family == &family)
        continue;
      others.insert(ref_ptr<Label_family>(member->m_label_family));
      // Needed for a label left alone: add_label marks a group only when a label joins an existing
      // one, so a neighbour that now starts its own group would go unmarked.
      if (holds_family)
        member->m_needs_review = true;
    }
  }
  m_connection_sets.erase(entry);
  for (const ref_ptr<Label_family>& other : others)
    add_label(*other);
}

void Connection::remove_feature_family(const Feature_family& family)
{
  if (family.m_feature_type != Feature_family::type_line)
    return;
  for (const auto& label_family : family.m_label_families) {
    if (!label_family)
      continue;
    auto entry = m_connection_sets.find(connection_key_of(*label_family));
    if (entry == m_connection_sets.end())
      continue;
    std::vector<Connection_set> rebuilt;
    for (const Connection_set& set : entry->second) {
      std::vector<Connection_set> parts = set.split(*label_family);
      rebuilt.insert(rebuilt.end(), parts.begin(), parts.end());
    }
    // Swapped in only after the loop, which still reads the old groups. The entry stays even with
    // no groups left; look-ups then simply find no set.
    entry->second.swap(rebuilt);
  }
}

namespace {

const Connection_set* first_set_with(const std::vector<Connection_set>& sets, const Label_2D& label)
{
  for (const Connection_set& set : sets)
    if (set.has_member(label))
      return &set;
  return nullptr;
}

} // namespace

bool Connection::should_attempt_placement(const Label_family& family, const Label_2D& label,
                                          const Points& points) const
{
  if (!takes_part(family))
    return true;
  auto entry = m_connection_sets.find(connection_key_of(family));
  if (entry == m_connection_sets.end())
    return true;
  const Connection_set* set = first_set_with(entry->second, label);
  if (set == nullptr)
    return true;
  const double d = points.length();
  for (const ref_ptr<Label_2D>& member : set->m_labels) {
    if (member.get() == &label)
      continue;
    // A pending member counts even while under review; a visible one only once its review is over.
    if (!((member->m_visible && !member->m_needs_review) || member->m_pending))
      continue;
    const Points* part = member->get_geometry();
    // Only a strictly longer member blocks: against a settled length of 150, a line of 120 is
    // refused and one of 150 attempted.
    if (part != nullptr && d < part->length())
      return false;
  }
  return true;
}

Label_2D* Connection::label_to_remove(const Label_family& family, const Label_2D& label) const
{
  if (!takes_part(family))
    return nullptr;
  auto entry = m_connection_sets.find(connection_key_of(family));
  if (entry == m_connection_sets.end())
    return nullptr;
  for (const Connection_set& set : entry->second) {
    if (!set.has_member(label))
      continue;
    // Takes the first shown or pending member in list order, without comparing lengths. Review
    // does not matter here: a label that no longer blocks placement can still be on show and has
    // to give way.
    for (const ref_ptr<Label_2D>& member : set.m_labels)
      if (member.get() != &label && (member->m_visible || member->m_pending))
        return member.get();
  }
  return nullptr;
}

} // namespace Labeling
} // namespace Wexo_ostrel
