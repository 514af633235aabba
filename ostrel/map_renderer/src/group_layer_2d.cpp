// Adding, removing, moving and clearing children of a two-dimensional group,
// binding them to the group's map, and snapshot copies.
//
// Lock order: the map's state mutex, then group mutexes parent before child.
// The map is therefore told to rebuild its drawables only after the group
// mutex is released, while a binding lock on the group keeps the map.
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/map.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

void notify_map(const Layer_2D::Map_binding_locker& locker)
{
  if (locker.map())
    locker.map()->reset_drawables();
}

} // namespace

std::shared_ptr<Group_layer_2D>
Group_layer_2D::create(std::shared_ptr<Spatial_reference_status_callback> callback)
{
  std::shared_ptr<Group_layer_2D> g(new Group_layer_2D(std::move(callback)));
  g->set_initialized_(true);
  return g;
}

Group_layer_2D::Group_layer_2D(std::shared_ptr<Spatial_reference_status_callback> callback)
    : Layer(), Layer_2D(std::move(callback), Type::group), Group_layer()
{
}

Group_layer_2D::Group_layer_2D(const Group_layer_2D* source)
    : Layer(source), Layer_2D(source), Group_layer()
{
}

Group_layer_2D::~Group_layer_2D()
{
  clear();
}

std::shared_ptr<Group_layer_2D> Group_layer_2D::self_()
{
  // Throws std::bad_weak_ptr when the group is not held by a shared_ptr.
  return std::static_pointer_cast<Group_layer_2D>(shared_from_this());
}

std::shared_ptr<Group_layer> Group_layer_2D::copy() const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  std::shared_ptr<Group_layer_2D> c(new Group_layer_2D(this));
  c->full_extent_ = full_extent_;
  c->wrap_state_ = wrap_state_.load();
  c->is_copy_ = true;
  c->layers_.reserve(layers_.size());
  for (const auto& child : layers_) {
    auto* g = child->type() == Type::group ? dynamic_cast<Group_layer*>(child.get()) : nullptr;
    c->layers_.push_back(g ? g->copy() : child);
  }
  return c;
}

int Group_layer_2D::add_layer(const std::shared_ptr<Layer>& layer)
{
  return insert_child_(layer, 0, true);
}

bool Group_layer_2D::insert_layer(const std::shared_ptr<Layer>& layer, int index)
{
  insert_child_(layer, index, false);
  return true;
}

int Group_layer_2D::insert_child_(const std::shared_ptr<Layer>& layer, int index, bool append)
{
  if (!layer)
    throw Common::Invalid_argument_exception("Layer must not be null.",
                                             Common::component_map_renderer);
  // A group nested in another is checked before this group's mutex is
  // taken: the check reads the lists of groups that may be this one's
  // parents, each under its own mutex, which is taken before this one's
  // everywhere else. Nestings run one at a time, so none changes the tree
  // between another's check and its insert.
  std::unique_lock<std::mutex> nesting;
  if (layer->type() == Type::group) {
    nesting = lock_nesting_();
    if (check_self_referencing_(layer))
      throw Common::Invalid_argument_exception("Group layer cannot contain itself",
                                               Common::component_map_renderer);
  }
  // The binding lock outlives the group mutex: releasing it may run a
  // pending unbind of the group, which reads the child list.
  Map_binding_locker locker(self_());
  std::unique_lock<Common::Mutex> lock(group_mutex_);
  if (!append && (index < 0 || index >= static_cast<int>(layers_.size())))
    throw Common::Invalid_argument_exception("Invalid index.", Common::component_map_renderer);
  if (locker.map()) {
    auto child = std::dynamic_pointer_cast<Layer_2D>(layer);
    if (!child || !child->bind_to_map_(locker.map()))
      throw Common::Internal_error_exception("Unable to bind layer to map.",
                                             Common::component_map_renderer);
  }

  layer->set_group_visible_(effective_visibility());
  layer->set_group_opacity_(effective_opacity());
  const double gmin = group_minimum_scale(), gmax = group_maximum_scale();
  layer->set_group_minimum_scale_(gmin > 0.0 ? std::max(gmin, minimum_scale()) : minimum_scale());
  const double own_max = maximum_scale();
  layer->set_group_maximum_scale_(gmax > 0.0 ? (own_max > 0.0 ? std::min(gmax, own_max) : gmax)
                                             : own_max);

  if (append)
    layers_.push_back(layer);
  else
    layers_.insert(layers_.begin() + index, layer);
  if (const Geometry::Envelope_2D* e = layer->full_extent())
    full_extent_.merge(*e);
  wrap_state_ = wrap_unknown;
  const int position = append ? static_cast<int>(layers_.size()) - 1 : index;

  lock.unlock();
  if (nesting.owns_lock())
    nesting.unlock();
  notify_map(locker);
  return position;
}

void Group_layer_2D::release_child_(const std::shared_ptr<Layer>& layer)
{
  if (auto* child = dynamic_cast<Layer_2D*>(layer.get()))
    child->unbind_from_map_(false); // a child being drawn goes when its drawing ends
  layer->reset_group_state_();
}

void Group_layer_2D::rebuild_full_extent_locked_()
{
  // Built aside and stored at once: readers hold a pointer to the cache.
  Geometry::Envelope_2D merged;
  for (const auto& child : layers_) {
    if (!dynamic_cast<Layer_2D*>(child.get()))
      continue;
    if (const Geometry::Envelope_2D* e = child->full_extent())
      merged.merge(*e);
  }
  full_extent_ = merged;
}

void Group_layer_2D::remove_layer(int index)
{
  Map_binding_locker locker(self_());
  std::unique_lock<Common::Mutex> lock(group_mutex_);
  if (index < 0 || index >= static_cast<int>(layers_.size()))
    return;
  release_child_(layers_[index]);
  layers_.erase(layers_.begin() + index);
  rebuild_full_extent_locked_();
  if (layers_.empty())
    wrap_state_ = wrap_supported;
  lock.unlock();
  notify_map(locker);
}

void Group_layer_2D::move_layer(int from, int to)
{
  if (from == to)
    return;
  Map_binding_locker locker(self_());
  std::unique_lock<Common::Mutex> lock(group_mutex_);
  const int n = static_cast<int>(layers_.size());
  if (from < 0 || from >= n || to < 0 || to >= n)
    throw Common::Invalid_argument_exception("Invalid index.", Common::component_map_renderer);
  std::shared_ptr<Layer> child = std::move(layers_[from]);
  layers_.erase(layers_.begin() + from);
  layers_.insert(layers_.begin() + to, std::move(child));
  lock.unlock();
  notify_map(locker);
}

void Group_layer_2D::clear()
{
  // No shared owner during destruction: then there is no map to tell either.
  std::optional<Map_binding_locker> locker;
  if (!is_copy_)
    if (auto self = std::static_pointer_cast<Group_layer_2D>(weak_from_this().lock()))
      locker.emplace(std::move(self));
  {
    std::lock_guard<Common::Mutex> lock(group_mutex_);
    if (!is_copy_)
      for (const auto& child : layers_)
        release_child_(child);
    layers_.clear();
    full_extent_.set_empty();
    wrap_state_ = wrap_supported;
  }
  if (locker)
    notify_map(*locker);
}

bool Group_layer_2D::supports_wrap_around() const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  if (wrap_state_ == wrap_unknown) {
    wrap_state_ = wrap_supported;
    for (const auto& child : layers_) {
      const auto* c = dynamic_cast<const Layer_2D*>(child.get());
      if (c && !c->supports_wrap_around()) {
        wrap_state_ = wrap_unsupported;
        break;
      }
    }
  }
  return wrap_state_ == wrap_supported;
}

bool Group_layer_2D::on_bind_to_map_()
{
  const std::shared_ptr<Map> m = map();
  if (!m)
    return false;
  // Children are called on a copy of the list, without the group mutex.
  for (const auto& child : get_layers()) {
    auto* c = dynamic_cast<Layer_2D*>(child.get());
    if (!c)
      continue;
    c->bind_to_map_(m);
    // A child removed since the copy was taken may have been released before
    // this bind reached it; let it go again, or it would stay bound to the
    // map outside the group. (Removal takes it out of the list before it
    // releases it, so one of the two unbinds always comes last.)
    if (!holds_child_(child))
      c->unbind_from_map_(false);
  }
  return true;
}

bool Group_layer_2D::holds_child_(const std::shared_ptr<Layer>& child) const
{
  std::lock_guard<Common::Mutex> lock(group_mutex_);
  return std::find(layers_.begin(), layers_.end(), child) != layers_.end();
}

void Group_layer_2D::on_unbind_from_map_()
{
  for (const auto& child : get_layers())
    if (auto* c = dynamic_cast<Layer_2D*>(child.get()))
      c->unbind_from_map_(false);
  forget_spatial_references_();
}

void Group_layer_2D::on_map_gone_()
{
  for (const auto& child : get_layers())
    if (auto* c = dynamic_cast<Layer_2D*>(child.get()))
      c->unbind_from_map_(false);
}

void Group_layer_2D::on_map_pause_()
{
  for (const auto& child : get_layers())
    if (auto* c = dynamic_cast<Layer_2D*>(child.get()))
      c->on_map_pause_();
}

void Group_layer_2D::on_map_unpause_()
{
  for (const auto& child : get_layers())
    if (auto* c = dynamic_cast<Layer_2D*>(child.get()))
      c->on_map_unpause_();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
