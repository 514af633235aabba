// The local tiled layer: checks that the cache is there, opens it with the
// core cache tile layer and takes the cache's levels and extent.
#include "qt_api/torvik_local_tiled_layer.h"

#include <QDir>
#include <QFileInfo>

#include "common/exception.h"
#include "image_adjustments.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/cache_tile_layer.h"
#include "torvik_local_tiled_layer_impl.h"

namespace mr = Wexo_ostrel::Map_renderer;

namespace Gavlin {

// Opens a tile cache on disk as a layer. The constructor makes the core cache layer, so the image
// adjustments can reach it before the cache is opened. Initialization checks that the path exists,
// lets the core open it, and takes over its spatial reference, level resolutions and extent. The
// path has to be set before that, and each failure on the way sets the status to Errored before
// the error signal goes out.
Torvik_local_tiled_layer_impl::Torvik_local_tiled_layer_impl(QObject* parent) : Layer_impl(parent)
{
  // Called from a constructor, this virtual method runs this class's version even when a subclass
  // overrides it.
  create_core_layer();
}

Torvik_local_tiled_layer_impl::~Torvik_local_tiled_layer_impl() { wait_for_background_tasks(); }

// Null when there is no core layer or it is of another type, so callers in this class test the
// result.
std::shared_ptr<mr::Cache_tile_layer> Torvik_local_tiled_layer_impl::cache_layer() const
{
  return std::dynamic_pointer_cast<mr::Cache_tile_layer>(core_layer_);
}

void Torvik_local_tiled_layer_impl::create_core_layer()
{
  // The callback is connected before the core layer receives it, so a status reported while that
  // layer is being made still reaches the slot.
  sr_callback_ = std::make_shared<Layer_spatial_reference_status_callback>();
  connect(sr_callback_.get(), &Layer_spatial_reference_status_callback::spatial_reference_status, this,
          &Torvik_local_tiled_layer_impl::on_spatial_reference_status);
  core_layer_ = mr::Cache_tile_layer::create(sr_callback_);
  Layer_impl::create_core_layer();
}

void Torvik_local_tiled_layer_impl::init(bool, const QList<int>&, const QString&, double) {}

LayerLegendInfoCollection Torvik_local_tiled_layer_impl::legend()
{
  LayerLegendInfoCollection collection;
  if (core_layer_)
    collection.fromJson(QString::fromStdString(core_layer_->legend_json()), QString());
  return collection;
}

void Torvik_local_tiled_layer_impl::internal_init()
{
  if (!core_layer_)
    create_core_layer();
  // A second call reports an error but leaves the status alone, so a layer that is already
  // initialized stays so.
  if (status() != LayerStatusUninitialized) {
    emit layer_create_error(QStringLiteral("Layer already initialized"));
    return;
  }
  set_status(LayerStatusInitializing);
  // This name serves the existence check alone: a folder "/data/cache" is checked as
  // "/data/cache/conf.cdi", a file as itself. The core is later given the path as it was set.
  QString file = path;
  if (QFileInfo(path).isDir())
    file = path + QStringLiteral("/conf.cdi");
  const QFileInfo info(file);
  if (!info.exists()) {
    set_status(LayerStatusErrored);
    emit layer_create_error(info.absoluteFilePath() + QStringLiteral(" does not exist."));
    return;
  }
  // A cache the core refuses ends in Errored, with the core's reason.
  const QString refusal = initialize_native_layer_();
  // An empty refusal alone does not prove that the cache was opened, since the helper also returns
  // it when there is nothing to open. The reference is therefore tested too and has its own
  // message.
  if (!refusal.isEmpty() || !core_layer_->spatial_reference()) {
    set_status(LayerStatusErrored);
    emit layer_create_error(
        QStringLiteral("TorvikLocalTiledLayer could not be initialized: ") +
        (refusal.isEmpty() ? QStringLiteral("the cache names no usable spatial reference") : refusal));
    return;
  }
  default_spatial_reference_ = from_core_reference(core_layer_->spatial_reference());
  if (auto cache = cache_layer()) {
    for (const mr::Slod& lod : cache->levels_of_detail())
      resolutions_.append(lod.m_resolution_x);
  }
  set_full_extent(full_extent());
  set_status(LayerStatusInitialized);
  emit layer_create_complete();
}

// This override cannot return a reason, so it drops it; internal_init() calls the helper directly
// to report it.
void Torvik_local_tiled_layer_impl::initialize_native_layer() { (void)initialize_native_layer_(); }

QString Torvik_local_tiled_layer_impl::initialize_native_layer_()
{
  auto cache = cache_layer();
  if (!cache || path.isEmpty())
    return QString();
  // The cache names its reference by id or text: the core builds it
  // through the installed source, with or without a map.
  try {
    // Exceptions of both families become the returned text, so a cache that cannot be read does
    // not throw through initialization.
    cache->initialize(path.toStdString());
    apply_scale_range(std::nan(""), std::nan(""));
  } catch (const Wexo_ostrel::Common::Exception& e) {
    return QString::fromUtf8(e.message());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

TorvikLocalTiledLayer::TorvikLocalTiledLayer(QObject* parent)
    : TorvikLocalTiledLayer(new Torvik_local_tiled_layer_impl(), parent)
{
}

TorvikLocalTiledLayer::TorvikLocalTiledLayer(const QString& path, QObject* parent)
    : TorvikLocalTiledLayer(new Torvik_local_tiled_layer_impl(), parent)
{
  setPath(path);
}

TorvikLocalTiledLayer::TorvikLocalTiledLayer(Torvik_local_tiled_layer_impl* impl, QObject* parent) : Layer(impl, parent)
{
}

// The map hears of the removal while this class's slots still exist.
TorvikLocalTiledLayer::~TorvikLocalTiledLayer() { leave_map_(); }

namespace {
// Unchecked, but the constructors here take or make exactly this implementation type.
Torvik_local_tiled_layer_impl* local(Layer_impl* impl) { return static_cast<Torvik_local_tiled_layer_impl*>(impl); }
} // namespace

QString TorvikLocalTiledLayer::path() const { return local(impl_)->path; }
// Stores the path without touching the disk. Setting it after initialization does not reopen the
// cache.
void TorvikLocalTiledLayer::setPath(const QString& path) { local(impl_)->path = path; }
void TorvikLocalTiledLayer::initialize() { impl_->initialize(); }
LayerLegendInfoCollection TorvikLocalTiledLayer::legend() { return impl_->legend(); }

float TorvikLocalTiledLayer::brightness() const
{
  return Image_adjustments::get(local(impl_)->cache_layer().get(), Image_adjustments::brightness);
}
void TorvikLocalTiledLayer::setBrightness(const float& value)
{
  Image_adjustments::set(local(impl_)->cache_layer().get(), Image_adjustments::brightness, value);
}
float TorvikLocalTiledLayer::contrast() const
{
  return Image_adjustments::get(local(impl_)->cache_layer().get(), Image_adjustments::contrast);
}
void TorvikLocalTiledLayer::setContrast(const float& value)
{
  Image_adjustments::set(local(impl_)->cache_layer().get(), Image_adjustments::contrast, value);
}
float TorvikLocalTiledLayer::gamma() const
{
  return Image_adjustments::get(local(impl_)->cache_layer().get(), Image_adjustments::gamma);
}
void TorvikLocalTiledLayer::setGamma(const float& value)
{
  Image_adjustments::set(local(impl_)->cache_layer().get(), Image_adjustments::gamma, value);
}

} // namespace Gavlin
