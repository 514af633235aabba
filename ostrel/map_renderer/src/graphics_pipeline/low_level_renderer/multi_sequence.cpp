// Group operations: each a walk over the members in order; queries answer
// from any member (flags) or from the first (values).
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "common/shared_block_pool.h"

namespace Wexo_ostrel {
namespace Map_renderer {

std::shared_ptr<Multi_sequence> Multi_sequence::create(unsigned capacity)
{
  // Every graphic has one, made with its graphic on the labelling task and
  // freed wherever the graphic goes: from the shared pool, as the graphic.
  auto group = std::allocate_shared<Multi_sequence>(
      Common::Shared_block_pool_allocator<Multi_sequence>(), Private_key{});
  // The list holds three members inside the group itself, so a capacity of 1 to 3 changes nothing
  // here; a capacity of 5 takes one block now instead of growing while the builder adds.
  if (capacity > 0)
    group->members_.reserve(capacity);
  return group;
}

std::shared_ptr<Multi_sequence> Multi_sequence::create(unsigned capacity, Shared_room& room)
{
  auto group = std::allocate_shared<Multi_sequence>(Shared_room_allocator<Multi_sequence>(room),
                                                    Private_key{});
  // Only the group object lies in the room. With a capacity above three the member list takes a
  // block of its own from the list's default allocator, which room_bytes does not count.
  if (capacity > 0)
    group->members_.reserve(capacity);
  return group;
}

std::shared_ptr<Multi_sequence> Multi_sequence::create(const Member& sequence)
{
  auto group = create(1);
  // Empty pointers are kept out here and in both single-member add calls. The walks below rely on
  // it: they dereference each member without a test.
  if (sequence)
    group->members_.push_back(sequence);
  return group;
}

void Multi_sequence::add(const Member& sequence)
{
  if (sequence)
    members_.push_back(sequence);
}

void Multi_sequence::add(Member&& sequence)
{
  if (sequence)
    members_.push_back(std::move(sequence));
}

void Multi_sequence::add(const std::shared_ptr<Multi_sequence>& other)
{
  if (!other)
    return;
  // Inserting a list's own range into itself would read through iterators that the insertion
  // invalidates, hence the copy. A group [A, B] added to itself becomes [A, B, A, B]; duplicates
  // are not filtered.
  const Members theirs = other->members_; // the other may be this group
  members_.insert(members_.end(), theirs.begin(), theirs.end());
}

void Multi_sequence::remove(const Member& sequence)
{
  // Compares pointers, not contents, and closes the gaps in order: taking A out of [A, B, A, C]
  // leaves [B, C]. A sequence that is not a member changes nothing.
  members_.erase(std::remove(members_.begin(), members_.end(), sequence), members_.end());
}

Multi_sequence::Member Multi_sequence::find(int type) const
{
  // With several members of one type the earliest added wins; replace_scale_dependent builds its
  // pairing on this.
  for (const Member& m : members_)
    if (m->type() == type)
      return m;
  return nullptr;
}

void Multi_sequence::for_each(const std::function<void(const Member&)>& function) const
{
  // The function must not add to or remove from this group, as that would invalidate the iterators
  // of the walk.
  for (const Member& m : members_)
    function(m);
}

bool Multi_sequence::has_placeholder_for(const Common::Fixed_128& id) const
{
  // The type test has to come first: the cast is unchecked and holds only for placeholder members.
  for (const Member& m : members_)
    if (m->type() == sequence_type_placeholder &&
        static_cast<const Placeholder_sequence&>(*m).identifier() == id)
      return true;
  return false;
}

void Multi_sequence::set_visible(bool visible)
{
  for (const Member& m : members_)
    m->set_visible(visible);
}

void Multi_sequence::set_visible(bool visible, const std::function<bool(const Member&)>& which)
{
  // Members the predicate turns down keep the visibility they had.
  for (const Member& m : members_)
    if (which(m))
      m->set_visible(visible);
}

void Multi_sequence::set_halo_active(bool active)
{
  for (const Member& m : members_)
    m->set_halo_active(active);
}

void Multi_sequence::set_scale_dependent(bool dependent)
{
  for (const Member& m : members_)
    m->set_scale_dependent(dependent);
}

void Multi_sequence::set_screen_scale(float scale)
{
  for (const Member& m : members_)
    m->set_screen_scale(scale);
}

void Multi_sequence::set_orientation(int mode, float angle)
{
  for (const Member& m : members_)
    m->set_orientation(mode, angle);
}

void Multi_sequence::apply_alpha(std::uint8_t alpha)
{
  for (const Member& m : members_)
    m->apply_alpha(alpha);
}

void Multi_sequence::scale(float ratio, const Geometry::Point_2D& center)
{
  for (const Member& m : members_)
    m->scale(ratio, center);
}

void Multi_sequence::rotate(float degrees, const Geometry::Point_2D& center)
{
  for (const Member& m : members_)
    m->rotate(degrees, center);
}

void Multi_sequence::transform(const Geometry::Point_2D& offset, float degrees, float ratio,
                               std::uint8_t alpha, bool move, bool rotate, bool scale,
                               bool set_alpha, const Geometry::Point_2D& center)
{
  for (const Member& m : members_)
    m->transform(offset, degrees, ratio, alpha, move, rotate, scale, set_alpha, center);
}

void Multi_sequence::move_map_coordinates(const Geometry::Point_2D& offset)
{
  for (const Member& m : members_)
    m->move_map_coordinates(offset);
}

void Multi_sequence::move_screen_coordinates(const Geometry::Point_2D& offset)
{
  for (const Member& m : members_)
    m->move_screen_coordinates(offset);
}

void Multi_sequence::set_z_order(std::int32_t first, std::int32_t second, std::int16_t third)
{
  for (const Member& m : members_) {
    // Works on a copy of the member's keys, so that a key left out goes back unchanged. For keys
    // (1, 7, 0), a call with (5, INT_MIN, 2) gives (5, 7, 2). The primary key has no such keep
    // value and is overwritten every time.
    Sequence_z_order order = m->z_order();
    order.primary = first;
    if (second != INT_MIN)
      order.secondary = second;
    if (third != -32768)
      order.tertiary = third;
    m->change_z_order(order);
  }
}

bool Multi_sequence::visible() const
{
  return std::any_of(members_.begin(), members_.end(),
                     [](const Member& m) { return m->visible(); });
}

bool Multi_sequence::halo_active() const
{
  return std::any_of(members_.begin(), members_.end(),
                     [](const Member& m) { return m->halo_active(); });
}

bool Multi_sequence::scale_dependent() const
{
  return std::any_of(members_.begin(), members_.end(),
                     [](const Member& m) { return m->scale_dependent(); });
}

float Multi_sequence::screen_scale() const
{
  // Speaks for the first member alone, even where the others differ; when that one is removed, the
  // next member's value is reported.
  return members_.empty() ? 1.0f : members_.front()->screen_scale();
}

int Multi_sequence::orientation_mode() const
{
  return members_.empty() ? 0 : members_.front()->orientation_mode();
}

float Multi_sequence::orientation() const
{
  return members_.empty() ? 0.0f : members_.front()->orientation();
}

void Multi_sequence::add_to_buffer(const std::shared_ptr<Graphic_buffer>& buffer)
{
  // One call into the buffer for the whole group; a copy only to leave out
  // placeholders, which wait for their images outside it.
  if (std::none_of(members_.begin(), members_.end(),
                   [](const Member& m) { return m->type() == sequence_type_placeholder; })) {
    // An empty group comes this way too, since none_of holds for an empty range, and passes a
    // count of 0.
    Sequence::add_all_to_buffer(members_.data(), members_.size(), buffer);
    return;
  }
  std::vector<Member> drawn;
  drawn.reserve(members_.size());
  for (const Member& m : members_)
    if (m->type() != sequence_type_placeholder)
      drawn.push_back(m);
  Sequence::add_all_to_buffer(drawn, buffer);
}

// Skips the same members that add_to_buffer leaves out.
void Multi_sequence::remove_from_buffer()
{
  for (const Member& m : members_)
    if (m->type() != sequence_type_placeholder)
      m->remove_from_buffer();
}

void Multi_sequence::convert_line_sequences_to_map_coordinates(double resolution)
{
  for (const Member& m : members_)
    if (m->type() == sequence_type_line && m->scale_dependent())
      m->convert_to_map_coordinates(resolution);
}

std::shared_ptr<Multi_sequence>
Multi_sequence::replace_scale_dependent(const std::shared_ptr<Multi_sequence>& fresh, bool transfer)
{
  auto replaced = create(0);
  Members kept;
  kept.reserve(members_.size());
  // The list being walked stays as it is until the loop ends; members are sorted into `kept` and
  // `replaced` instead.
  for (const Member& m : members_) {
    if (!m->scale_dependent()) {
      kept.push_back(m);
      continue;
    }
    // A pointer of its own, so the match outlives its removal from `fresh` below.
    Member match = fresh ? fresh->find(m->type()) : nullptr;
    if (transfer && match) {
      m->transfer_vertices(*match);
      // Once used, a match must go, or the next member of that type would find it again and it
      // would also be appended below. With line members A and C here and D and E in `fresh`, A
      // pairs with D and C with E; were there only D, C would go to `replaced`.
      fresh->remove(match);
      kept.push_back(m);
    } else {
      replaced->members_.push_back(m);
    }
  }
  members_ = std::move(kept);
  // The leftovers stay in `fresh` as well, so both groups then share them. Without `transfer` that
  // is all of `fresh`; with a null `fresh` every scale-dependent member has left and nothing comes
  // in.
  if (fresh)
    members_.insert(members_.end(), fresh->members_.begin(), fresh->members_.end());
  return replaced;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
