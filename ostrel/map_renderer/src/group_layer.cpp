// Child list queries of group layers and what a group passes down to its
// children. Lock order is parent group before child group, everywhere.
#include "map_renderer/group_layer.h"

#include <mutex>
#include <set>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Passes a group's visibility and opacity down to its children and answers queries on the child
// list. A setter stores the new value, then hands the combined value to each child; a child that
// is a group does the same, so a change runs down the tree until it meets a value that is already
// set. group_mutex_ guards the list and the cached extent. For nesting, lock_nesting_ comes first,
// then check_self_referencing_, which walks the groups on both sides.
Group_layer* as_group(const std::shared_ptr<Layer>& layer)
{
  if (!layer || layer->type() != Layer::Type::group)
    return nullptr;
  return dynamic_cast<Group_layer*>(layer.get());
}

// Adds the groups nested in children to seen; true when one was there
// already.
bool collect_groups(const std::vector<std::shared_ptr<Layer>>& children,
                    std::set<const Group_layer*>& seen)
{
  for (const auto& child : children) {
    Group_layer* g = as_group(child);
    if (!g)
      continue;
    // Stopping at a repeat also keeps a cycle from recursing without end.
    if (!seen.insert(g).second)
      return true;
    if (collect_groups(g->get_layers(), seen))
      return true;
  }
  return false;
}

} // namespace

Group_layer::~Group_layer() = default;

bool Group_layer::effective_visibility() const
{
  return group_visible() && is_visible() && group_opacity() * opacity() > 0.0f;
}

float Group_layer::effective_opacity() const
{
  return group_opacity() * opacity();
}

void Group_layer::pass_visibility_down_()
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  const bool v = effective_visibility();
  for (const auto& child : layers_)
    child->set_group_visible_(v);
}

void Group_layer::pass_opacity_down_()
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  // Factors multiply down the tree: 0.5 from above and 0.5 of its own give the children 0.25. The
  // mutex stays held during the calls, so a nested group locks its own under its parent's.
  const float o = effective_opacity();
  for (const auto& child : layers_)
    child->set_group_opacity_(o);
}

void Group_layer::set_visible(bool visible)
{
  if (visible == is_visible())
    return;
  // Stored before it is passed down, because effective_visibility() reads the stored value.
  Layer::set_visible(visible);
  pass_visibility_down_();
}

void Group_layer::set_group_visible_(bool visible)
{
  if (visible == group_visible())
    return;
  Layer::set_group_visible_(visible);
  pass_visibility_down_();
}

void Group_layer::set_opacity(float opacity)
{
  if (opacity == this->opacity())
    return;
  Layer::set_opacity(opacity);
  pass_opacity_down_();
}

void Group_layer::set_group_opacity_(float opacity)
{
  if (opacity == group_opacity())
    return;
  Layer::set_group_opacity_(opacity);
  pass_opacity_down_();
}

const Geometry::Envelope_2D* Group_layer::full_extent() const
{
  std::vector<std::shared_ptr<Layer>> children;
  {
    std::lock_guard<Common::Mutex> lock(group_mutex_);
    if (!full_extent_.is_empty())
      return &full_extent_;
    children = layers_;
  }
  // Children are asked on a copy of the list, without the group mutex, so
  // the host may add and remove meanwhile.
  Geometry::Envelope_2D merged;
  for (const auto& child : children)
    if (const Geometry::Envelope_2D* e = child->full_extent())
      merged.merge(*e);
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  // Another thread may have filled the cache while the children were asked; its value is then
  // kept. An empty result is not remembered, so the next call asks the children again.
  if (full_extent_.is_empty())
    full_extent_ = merged;
  return full_extent_.is_empty() ? nullptr : &full_extent_;
}

std::vector<std::shared_ptr<Layer>> Group_layer::get_layers() const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  return layers_;
}

void Group_layer::copy_layers_to(std::vector<std::shared_ptr<Layer>>& layers) const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  layers.assign(layers_.begin(), layers_.end());
}

int Group_layer::layer_count() const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  return static_cast<int>(layers_.size());
}

std::shared_ptr<Layer> Group_layer::get_layer_by_name(const std::string& name) const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  for (const auto& child : layers_)
    if (child->has_name(name))
      return child;
  return nullptr;
}

bool Group_layer::is_layer_by_name(const Layer& layer, const std::string& name) const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  // The first child with the name decides, as in get_layer_by_name: a second child of the same
  // name gives false although it is in the list.
  for (const auto& child : layers_)
    if (child->has_name(name))
      return child.get() == &layer;
  return false;
}

bool Group_layer::check_self_referencing_(const std::shared_ptr<Layer>& layer) const
{
  if (layer.get() == static_cast<const Layer*>(this))
    return true;
  Group_layer* added = as_group(layer);
  if (!added)
    return false;
  // This group goes in first, so meeting it below the added one counts as a cycle.
  std::set<const Group_layer*> seen{this};
  collect_groups(get_layers(), seen);
  if (!seen.insert(added).second)
    return true;
  return collect_groups(added->get_layers(), seen);
}

std::unique_lock<std::mutex> Group_layer::lock_nesting_()
{
  // One mutex serves all groups, since putting A into B and B into A at once would pass both
  // checks. A thread holding it must not ask for it again.
  static std::mutex nesting;
  return std::unique_lock<std::mutex>(nesting);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
