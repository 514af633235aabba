// The drawing sequences of one symbolised geometry, handled as one: a
// graphic shows, hides, orders, fades, moves, turns and scales its group,
// and puts it into or takes it out of a buffer; the group passes each call
// on to its members in the order they were added. It keeps nothing of its
// own beyond the member list.
//
// No lock: one thread at a time (the graphic's owner, or the builder that
// fills it).
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "graphics_pipeline/low_level_renderer/shared_room.h"

#include <boost/container/small_vector.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphic_buffer;

class Multi_sequence {
  struct Private_key {};

public:
  using Member = std::shared_ptr<Sequence>;
  // A graphic's group is a few sequences (a text's box, halo and glyphs):
  // they sit in the group itself, not in a block of their own.
  using Members = boost::container::small_vector<Member, 3>;

  static std::shared_ptr<Multi_sequence> create(unsigned capacity = 0);
  // The same made in `room` (see shared_room.h), beside its members.
  static std::shared_ptr<Multi_sequence> create(unsigned capacity, Shared_room& room);
  // The bytes of a room a group made there takes.
  static constexpr std::size_t room_bytes();
  // An empty pointer gives an empty group.
  static std::shared_ptr<Multi_sequence> create(const Member& sequence);
  explicit Multi_sequence(Private_key) {}

  void add(const Member& sequence);
  // Takes the builder's reference over, where a copy would count up and
  // then down again.
  void add(Member&& sequence);
  // The other group keeps its members.
  void add(const std::shared_ptr<Multi_sequence>& other);
  // Every entry that is this very sequence.
  void remove(const Member& sequence);
  void clear() { members_.clear(); }
  Member find(int type) const;
  // std::bad_function_call for an empty function when there are members.
  void for_each(const std::function<void(const Member&)>& function) const;
  bool has_placeholder_for(const Common::Fixed_128& id) const;
  const Members& members() const { return members_; }
  std::size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }

  void set_visible(bool visible);
  void set_visible(bool visible, const std::function<bool(const Member&)>& which);
  void set_halo_active(bool active);
  void set_scale_dependent(bool dependent);
  void set_screen_scale(float scale);
  void set_orientation(int mode, float angle);
  void apply_alpha(std::uint8_t alpha);
  void scale(float ratio, const Geometry::Point_2D& center);
  void rotate(float degrees, const Geometry::Point_2D& center);
  void transform(const Geometry::Point_2D& offset, float degrees, float ratio, std::uint8_t alpha,
                 bool move, bool rotate, bool scale, bool set_alpha,
                 const Geometry::Point_2D& center);
  void move_map_coordinates(const Geometry::Point_2D& offset);
  void move_screen_coordinates(const Geometry::Point_2D& offset);
  // `second` of INT_MIN and `third` of -32768 keep each member's own key.
  void set_z_order(std::int32_t first, std::int32_t second, std::int16_t third);

  // Any member; false when empty.
  bool visible() const;
  bool halo_active() const;
  bool scale_dependent() const;
  // The first member's; 1, 0 and 0 when empty.
  float screen_scale() const;
  int orientation_mode() const;
  float orientation() const;

  // Placeholders never go into a buffer.
  void add_to_buffer(const std::shared_ptr<Graphic_buffer>& buffer);
  void remove_from_buffer();
  // Scale-dependent line members only.
  void convert_line_sequences_to_map_coordinates(double resolution);
  // After a rebuild into `fresh`: with `transfer`, each scale-dependent
  // member takes the vertices of the first fresh member of its type (which
  // leaves `fresh`); members without one leave this group for the returned
  // one. What remains of `fresh` is appended here. The caller takes the
  // returned members out of the buffer and puts what remains of `fresh` in.
  std::shared_ptr<Multi_sequence>
  replace_scale_dependent(const std::shared_ptr<Multi_sequence>& fresh, bool transfer);

private:
  Members members_;
};

constexpr std::size_t Multi_sequence::room_bytes()
{
  return Shared_room::shared_object_bytes(sizeof(Multi_sequence));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
