// The dimension-free part of a group layer: the ordered children, the cached
// union of their full extents, visibility and opacity passed down, look-up
// by name and the test that keeps a group from containing itself.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/mutex.h"
#include "geometry/envelope_2d.h"
#include "map_renderer/layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Group_layer : public virtual Layer {
public:
  ~Group_layer() override;

  virtual std::shared_ptr<Group_layer> copy() const = 0;
  virtual bool insert_layer(const std::shared_ptr<Layer>& layer, int index) = 0;
  virtual int add_layer(const std::shared_ptr<Layer>& layer) = 0;
  virtual void remove_layer(int index) = 0;
  virtual void move_layer(int from, int to) = 0;
  virtual void clear() = 0;

  void set_visible(bool visible) override;
  void set_opacity(float opacity) override;
  // The cached union of the children's full extents; null when none.
  const Geometry::Envelope_2D* full_extent() const override;
  void set_group_visible_(bool visible) override;
  void set_group_opacity_(float opacity) override;

  // A copy of the child list taken under the group mutex.
  std::vector<std::shared_ptr<Layer>> get_layers() const;
  // The same copy into layers, whose storage is kept: for callers that
  // look through the children again and again.
  void copy_layers_to(std::vector<std::shared_ptr<Layer>>& layers) const;
  // First child whose name equals the given one ignoring letter case.
  std::shared_ptr<Layer> get_layer_by_name(const std::string& name) const;
  // Whether get_layer_by_name(name) would answer this layer; no name or
  // child is copied, for callers that keep the layer they found.
  bool is_layer_by_name(const Layer& layer, const std::string& name) const;
  int layer_count() const;

  // What the group hands down to its children.
  bool effective_visibility() const;
  float effective_opacity() const;

  // True when adding the layer would make a group contain itself. Each
  // group's list is read under that group's mutex alone, never two at once:
  // the layer may be one of this group's parents, whose mutex is taken
  // before its children's everywhere else.
  bool check_self_referencing_(const std::shared_ptr<Layer>& layer) const;

protected:
  Group_layer() = default;

  // Held by whoever nests a group in another from its check to its insert,
  // so that no other nesting changes the tree between the two: taken before
  // any binding lock or group mutex.
  static std::unique_lock<std::mutex> lock_nesting_();
  // Take the group mutex.
  void pass_visibility_down_();
  void pass_opacity_down_();

  mutable Common::Mutex group_mutex_;
  std::vector<std::shared_ptr<Layer>> layers_;
  mutable Geometry::Envelope_2D full_extent_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
