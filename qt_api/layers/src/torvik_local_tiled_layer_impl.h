// The private side of the local tiled layer: a core cache tile layer over
// a cache folder or tile package.
#pragma once

#include "qt_api/internal/layer_impl.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Cache_tile_layer;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Torvik_local_tiled_layer_impl : public Layer_impl {
  Q_OBJECT
public:
  explicit Torvik_local_tiled_layer_impl(QObject* parent = nullptr);
  ~Torvik_local_tiled_layer_impl() override;

  QString path;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Cache_tile_layer> cache_layer() const;

  void init(bool visible, const QList<int>& ids, const QString& name, double opacity) override;
  LayerLegendInfoCollection legend() override;

protected:
  void internal_init() override;
  void initialize_native_layer() override;
  void create_core_layer() override;

private:
  // Opens the cache; the core's reason when it refuses it, else empty.
  QString initialize_native_layer_();

  std::shared_ptr<Layer_spatial_reference_status_callback> sr_callback_;
};

} // namespace Gavlin
