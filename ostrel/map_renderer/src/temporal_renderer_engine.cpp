// The temporal renderer engine's bookkeeping of changed graphics.
#include "map_renderer/temporal_renderer_engine.h"

#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

std::shared_ptr<Temporal_renderer_engine> Temporal_renderer_engine::create(
    const std::shared_ptr<Layer>& layer, const std::shared_ptr<Temporal_renderer>& renderer)
{
  return std::make_shared<Temporal_renderer_engine>(Private_key{}, layer, renderer);
}

Temporal_renderer_engine::Temporal_renderer_engine(Private_key, const std::shared_ptr<Layer>& layer,
                                                   const std::shared_ptr<Temporal_renderer>& renderer)
    : layer_(layer), renderer_(renderer), all_graphics_layer_(layer && layer->type() == Layer::Type::graphics)
{
}

void Temporal_renderer_engine::on_temporal_graphics_added(const std::vector<int>& ids)
{
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.added.insert(pending_.added.end(), ids.begin(), ids.end());
}

void Temporal_renderer_engine::on_temporal_graphics_updated(const std::vector<int>& ids)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (all_graphics_layer_)
    pending_.all = true;
  else
    pending_.updated.insert(pending_.updated.end(), ids.begin(), ids.end());
}

void Temporal_renderer_engine::on_temporal_graphics_removed(const std::vector<int>& ids)
{
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.removed.insert(pending_.removed.end(), ids.begin(), ids.end());
}

Temporal_renderer_engine::Pending Temporal_renderer_engine::take_pending()
{
  std::lock_guard<std::mutex> lock(mutex_);
  Pending taken = std::move(pending_);
  pending_ = Pending{};
  return taken;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
