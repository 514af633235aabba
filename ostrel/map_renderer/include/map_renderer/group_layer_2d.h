// A group of layers drawn in two dimensions. Children are bound to the map
// the group is bound to and inherit its visibility, opacity and scale
// limits. Map notifications are made without the group mutex, under a
// binding lock on the group, since the map locks groups under its own state
// mutex. A copy is a snapshot sharing the children: clearing or destroying
// it never unbinds them.
#pragma once

#include <atomic>
#include <memory>

#include "map_renderer/group_layer.h"
#include "map_renderer/layer_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Group_layer_2D : public Layer_2D, public Group_layer {
public:
  static std::shared_ptr<Group_layer_2D>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  ~Group_layer_2D() override;

  std::shared_ptr<Group_layer> copy() const override;
  // Index of the new child. Invalid_argument_exception for a null child or a
  // cycle; Internal_error_exception when a bound group cannot bind it.
  int add_layer(const std::shared_ptr<Layer>& layer) override;
  // Before the child at index, 0 to size - 1.
  bool insert_layer(const std::shared_ptr<Layer>& layer, int index) override;
  // An index out of range is ignored.
  void remove_layer(int index) override;
  void move_layer(int from, int to) override;
  void clear() override;

  bool supports_wrap_around() const override;
  bool is_copy() const { return is_copy_; }

  void on_map_pause_() override;
  void on_map_unpause_() override;

protected:
  bool on_bind_to_map_() override;
  void on_unbind_from_map_() override;
  // The children were bound to the same map: each is told, as the group is.
  void on_map_gone_() override;

private:
  enum Wrap_state : int { wrap_unknown = 0, wrap_unsupported = 1, wrap_supported = 2 };

  explicit Group_layer_2D(std::shared_ptr<Spatial_reference_status_callback> callback);
  explicit Group_layer_2D(const Group_layer_2D* source);

  std::shared_ptr<Group_layer_2D> self_();
  // The child's index.
  int insert_child_(const std::shared_ptr<Layer>& layer, int index, bool append);
  // Unbinds a leaving child and hands its inherited state back.
  static void release_child_(const std::shared_ptr<Layer>& layer);
  bool holds_child_(const std::shared_ptr<Layer>& child) const;
  void rebuild_full_extent_locked_();

  bool is_copy_ = false;
  mutable std::atomic<int> wrap_state_{wrap_supported};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
