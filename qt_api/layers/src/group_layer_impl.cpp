// Group layers: the children in the core group and in the public list,
// kept parallel, and the one report for the whole group's initialisation.
#include "qt_api/internal/group_layer_impl.h"

#include <QMutexLocker>

#include <algorithm>

#include "map_renderer/group_layer_2d.h"
#include "qt_api/graphics_layer.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {
// Each child is held twice, as a core layer in the core group and as a record in the public list,
// and adding, removing and the destruction of a child update both. Initialisation counts the
// children that still have to report, then starts them all. The slots count down under a mutex
// until the last one completes or the first one fails, and the group then reports once. The
// message variant also adds graphics layers when its request callback asks for them.
const char* const group_failed = "One or more layers failed to initialize in the GroupLayer.";
}

Group_layer_base_impl::Group_layer_base_impl(QObject* parent) : Layer_impl(parent) { create_core_layer(); }

Group_layer_base_impl::~Group_layer_base_impl()
{
  // Cuts all signals from the surviving children, since they may outlive the group.
  for (const Child& child : children_)
    if (child.layer)
      disconnect(child.layer, nullptr, this, nullptr);
}

void Group_layer_base_impl::create_core_layer()
{
  if (!core_layer_)
    core_layer_ = mr::Group_layer_2D::create(nullptr);
  Layer_impl::create_core_layer();
}

void Group_layer_base_impl::internal_init()
{
  if (!core_layer_)
    create_core_layer();
}

std::shared_ptr<mr::Group_layer_2D> Group_layer_base_impl::core_group() const
{
  // Null when there is no core layer or it is of another kind, which is why callers test the
  // result.
  return std::dynamic_pointer_cast<mr::Group_layer_2D>(core_layer_);
}

bool Group_layer_base_impl::holds_child_(const Layer* layer) const
{
  // Children are matched by id and name, not by address, so two layers equal in both count as one
  // child.
  return std::any_of(children_.begin(), children_.end(), [layer](const Child& c) {
    return c.layer && c.layer->layerId() == layer->layerId() && c.layer->name() == layer->name();
  });
}

bool Group_layer_base_impl::contains(Layer* layer) const
{
  // Asks the core group rather than the public list, with the same id and name rule.
  const auto group = core_group();
  if (!layer || !group || !layer->getImpl() || !layer->getImpl()->core_layer())
    return false;
  const auto core = layer->getImpl()->core_layer();
  for (const auto& child : group->get_layers())
    if (child && child->id() == core->id() && child->name() == core->name())
      return true;
  return false;
}

int Group_layer_base_impl::add(Layer* layer)
{
  const auto group = core_group();
  if (!layer || !group || !layer->getImpl() || !layer->getImpl()->core_layer())
    return -1;
  const auto core = layer->getImpl()->core_layer();
  // Stays -1 when the group already holds the layer or the core call throws; otherwise it is the
  // core group's own result.
  int result = -1;
  if (!contains(layer)) {
    try {
      result = group->add_layer(core);
    } catch (...) {
      result = -1;
    }
  }
  if (!holds_child_(layer)) {
    children_.append({layer, layer, core});
    // With this object as context, Qt drops the connection when the group is destroyed.
    connect(layer, &QObject::destroyed, this, [this](QObject* gone) { on_child_destroyed_(gone); });
  }
  return result;
}

int Group_layer_base_impl::add_layer_at(Layer* layer, int index)
{
  const auto group = core_group();
  if (!layer || !group || !layer->getImpl() || !layer->getImpl()->core_layer())
    return 0;
  const auto core = layer->getImpl()->core_layer();
  // Failure is 0 here and success 1, unlike add(), which fails with -1.
  int result = 0;
  if (!contains(layer)) {
    try {
      result = group->insert_layer(core, index) ? 1 : 0;
    } catch (...) {
      result = 0;
    }
  }
  if (result != 0 && !holds_child_(layer)) {
    // The index is clamped because QList needs a valid position: with 3 children, 9 becomes 3 and
    // -2 becomes 0. The core group gets the index unclamped.
    children_.insert(std::clamp(index, 0, static_cast<int>(children_.size())), {layer, layer, core});
    connect(layer, &QObject::destroyed, this, [this](QObject* gone) { on_child_destroyed_(gone); });
  }
  return result;
}

void Group_layer_base_impl::remove(int index)
{
  if (const auto group = core_group())
    group->remove_layer(index);
  if (index >= 0 && index < children_.size()) {
    // The same index serves both lists, so their order must stay parallel. The destroyed signal is
    // cut so that a later deletion of the layer does not come back to this group.
    const Child child = children_.takeAt(index);
    if (child.layer)
      disconnect(child.layer, &QObject::destroyed, this, nullptr);
  }
}

void Group_layer_base_impl::remove(const QString& name)
{
  const auto group = core_group();
  if (!group)
    return;
  const std::string wanted = name.toStdString();
  // Runs from the end so that a removal does not shift the indices still to be visited. Removing
  // "A" from A, B, A takes index 2, then 0. The core list is fetched again each round because
  // remove() changes it.
  for (int i = group->layer_count() - 1; i >= 0; --i) {
    const auto children = group->get_layers();
    if (i >= static_cast<int>(children.size()) || !children[static_cast<std::size_t>(i)])
      break;
    if (children[static_cast<std::size_t>(i)]->name() == wanted)
      remove(i);
  }
}

void Group_layer_base_impl::on_child_destroyed_(const QObject* gone)
{
  for (int i = 0; i < children_.size(); ++i) {
    // QObject emits destroyed when the Layer part is already gone, so only the stored address is
    // compared and nothing is called through it.
    if (children_[i].identity != gone)
      continue;
    // The record holds the core layer weakly, so it must be locked before the record is removed.
    // The core position is then looked up by pointer.
    const auto core = children_[i].core.lock();
    children_.removeAt(i);
    const auto group = core_group();
    if (!group || !core)
      return;
    const auto cores = group->get_layers();
    const auto it = std::find(cores.begin(), cores.end(), core);
    if (it != cores.end())
      group->remove_layer(static_cast<int>(it - cores.begin()));
    return;
  }
}

int Group_layer_base_impl::size() const
{
  const auto group = core_group();
  // The -1 without a core group differs from an empty group's 0.
  return group ? group->layer_count() : -1;
}

Layer* Group_layer_base_impl::get(int index) const
{
  if (index < 0 || index >= children_.size())
    return nullptr;
  return children_[index].layer;
}

QList<Layer*> Group_layer_base_impl::layers() const
{
  QList<Layer*> out;
  for (const Child& child : children_)
    if (child.layer)
      out.append(child.layer);
  return out;
}

SpatialReference Group_layer_base_impl::default_spatial_reference() const
{
  const auto group = core_group();
  if (!group || !group->spatial_reference())
    return SpatialReference();
  return from_core_reference(group->spatial_reference());
}

namespace {

// One scale of the core children, the first child's then the pick of it and
// each next one; 0 without children.
template <class Read, class Pick>
double children_scale(const std::shared_ptr<mr::Group_layer_2D>& group, Read read, Pick pick)
{
  if (!group)
    return 0;
  const auto children = group->get_layers();
  if (children.empty())
    return 0;
  // Starting from the first child keeps an invented start value out of the result. Scales 500 and
  // 2000 give 2000 for the maximum and 500 for the minimum.
  double scale = read(*children.front());
  for (const auto& child : children)
    scale = pick(scale, read(*child));
  return scale;
}

} // namespace

double Group_layer_base_impl::max_scale() const
{
  return children_scale(
      core_group(), [](const mr::Layer& l) { return l.maximum_scale(); },
      [](double a, double b) { return std::max(a, b); });
}

double Group_layer_base_impl::min_scale() const
{
  return children_scale(
      core_group(), [](const mr::Layer& l) { return l.minimum_scale(); },
      [](double a, double b) { return std::min(a, b); });
}

void Group_layer_base_impl::initialize()
{
  internal_init();
  const QList<Layer*> children = layers();
  {
    QMutexLocker lock(&group_mutex_);
    // All waiting children are counted before any is started; otherwise the first quick one could
    // bring the count to 0 and report the group too early. With three children, one of them
    // already initialised, the count is 2.
    pending_children_ = 0;
    for (Layer* child : children) {
      const LayerStatus status = child->status();
      // Errored children are waited for again, so a failed group can be retried.
      if (status != LayerStatusUninitialized && status != LayerStatusErrored)
        continue;
      ++pending_children_;
      // The unique connection keeps a repeated initialize() from connecting twice, which would
      // count one child down twice.
      connect(child, &Layer::layerCreateComplete, this, &Group_layer_base_impl::on_layer_create_complete_internal,
              Qt::UniqueConnection);
      connect(child, &Layer::layerCreateError, this, &Group_layer_base_impl::on_layer_create_error_internal,
              Qt::UniqueConnection);
    }
    if (pending_children_ > 0) {
      set_status(LayerStatusInitializing);
    } else if (status() != LayerStatusInitialized) {
      // Nothing to wait for: the group is ready as it stands.
      set_status(LayerStatusInitialized);
      // Emitted only on the change to initialised, so calling again on a ready group stays silent.
      emit layer_create_complete();
    }
  }
  // Runs after the lock is released, because a child may report from inside its initialize() and
  // the slots take the same mutex.
  for (Layer* child : children)
    child->initialize();
}

void Group_layer_base_impl::on_layer_create_complete_internal()
{
  QMutexLocker lock(&group_mutex_);
  // One completion per child is enough; a later one must not lower the count again.
  if (auto* child = qobject_cast<Layer*>(sender()))
    disconnect(child, &Layer::layerCreateComplete, this, &Group_layer_base_impl::on_layer_create_complete_internal);
  // After an error the count is -1, so completions that still arrive are ignored.
  if (pending_children_ <= 0)
    return;
  if (--pending_children_ == 0) {
    set_status(LayerStatusInitialized);
    emit layer_create_complete();
  }
}

void Group_layer_base_impl::on_layer_create_error_internal(const QString&)
{
  QMutexLocker lock(&group_mutex_);
  pending_children_ = -1;
  set_status(LayerStatusErrored);
  // Cutting every child off makes the first error the only one reported.
  for (const Child& child : children_)
    if (child.layer)
      disconnect_child_(child.layer);
  // The sender may have left the list while initialising, since remove() cuts only its destroyed
  // signal.
  if (auto* child = qobject_cast<Layer*>(sender()))
    disconnect_child_(child);
  emit layer_create_error(QString::fromLatin1(group_failed));
}

void Group_layer_base_impl::disconnect_child_(Layer* layer)
{
  disconnect(layer, &Layer::layerCreateComplete, this, &Group_layer_base_impl::on_layer_create_complete_internal);
  disconnect(layer, &Layer::layerCreateError, this, &Group_layer_base_impl::on_layer_create_error_internal);
}

void Group_layer_base_impl::on_graphics_layer_add_request(const QString& layer_name, int index)
{
  auto* layer = new GraphicsLayer(this);
  // The name is set before adding, because the duplicate checks compare names.
  layer->setName(layer_name);
  // An index at or past the end appends. The new layer has this object as parent and is deleted
  // with it.
  if (index < children_.size())
    add_layer_at(layer, index);
  else
    add(layer);
}

Message_group_layer_impl::Message_group_layer_impl(int symbol_dictionary_type, const QString& path, double scale_factor,
                                                   QObject* parent)
    : Group_layer_base_impl(parent), symbol_dictionary_type_(symbol_dictionary_type), path_(path),
      scale_factor_(scale_factor)
{
  layer_type_ = LayerTypeMessageGroup;
}

std::shared_ptr<Wexo_ostrel::Map_renderer::Message_processor::Add_graphics_layer_request_callback>
Message_group_layer_impl::graphics_layer_add_request_callback()
{
  if (!request_callback_) {
    // No Qt parent: the processor may hold it past this object.
    request_callback_ = std::make_shared<Add_graphics_layer_request_callback>();
    // The callback joins this object's thread, whichever thread asked for it first.
    request_callback_->moveToThread(thread());
    // The direct connection runs the slot in the emitting thread, so the layer request has been
    // handled when the emit returns.
    connect(request_callback_.get(), &Add_graphics_layer_request_callback::graphics_layer_add_request, this,
            &Message_group_layer_impl::on_graphics_layer_add_request, Qt::DirectConnection);
  }
  return request_callback_;
}

MessageProcessor* Message_group_layer_impl::message_processor(MessageGroupLayer* layer)
{
  // Created once; later calls ignore their layer argument.
  if (!message_processor_)
    message_processor_ = new MessageProcessor(symbol_dictionary_type_, layer, path_, scale_factor_, this);
  return message_processor_;
}

} // namespace Gavlin
