// The graphics layer's private side: making and initialising its
// container, owning the Graphic wrappers by id, and the hit test task.
#include "graphics_layer_impl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent>

#include <cmath>

#include "qt_api/geometry_engine.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/internal/feature_impl.h"
#include "geometry/envelope_2d.h"
#include "graphics_canvas_store.h"
#include "graphics_store.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/label_text_symbol.h"
#include "map_renderer/labelable.h"
#include "qt_api/internal/renderer_impl.h"

#include "labeling/label_class.h"
#include "layers_log.h"
#include "qt_api/internal/exception_reason.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

// Delegated to by the two shorter constructors. Without initialize_core the container and core
// layer are still made, but init_layer() has to be called before the layer has a spatial reference
// or an extent.
Graphics_layer_impl::Graphics_layer_impl(bool initialize_core, int rendering_mode, QObject* parent)
    : Layer_impl(parent), rendering_mode_(rendering_mode)
{
  layer_type_ = LayerTypeGraphics;
  // Called during construction, so this class's override runs even when a derived object is being
  // built.
  create_core_layer();
  if (initialize_core)
    init_layer();
}

// The container is in place before create_core_layer() runs, so that call only takes the core
// layer from it. A null container is replaced by the one rendering_mode stands for.
Graphics_layer_impl::Graphics_layer_impl(std::unique_ptr<Graphics_container> container, int rendering_mode,
                                         QObject* parent)
    : Layer_impl(parent), container_(std::move(container)), rendering_mode_(rendering_mode)
{
  layer_type_ = LayerTypeGraphics;
  create_core_layer();
  init_layer();
}

// Three steps in a fixed order: background hit tests finish, the container lets go of its records,
// then the wrappers are deleted.
Graphics_layer_impl::~Graphics_layer_impl()
{
  // Hit tests read the container: they end before it empties.
  wait_for_background_tasks();
  // An exception leaving a destructor would end the program, so it is caught here, and
  // forget_all() deletes the wrappers even when the container failed.
  try {
    container_->remove_all_graphics();
  } catch (...) {
    // Torn down: nobody is left to ask, so the log keeps it.
    qCWarning(layers_log).noquote()
        << QStringLiteral("The graphics of a layer could not be removed: %1").arg(current_exception_reason());
  }
  forget_all();
}

// Fills core_layer_ from the container, making the container first if there is none. A second call
// keeps the container and binds its core layer again.
void Graphics_layer_impl::create_core_layer()
{
  if (!container_) {
    auto callback = std::make_shared<Layer_spatial_reference_status_callback>();
    connect(callback.get(), &Layer_spatial_reference_status_callback::spatial_reference_status, this,
            &Layer_impl::on_spatial_reference_status);
    // Mode 1 gets a store with asynchronous hit tests asked for; every other value gets the canvas
    // store.
    if (rendering_mode_ == 1)
      container_ = std::make_unique<Graphics_store>(callback, true);
    else
      container_ = std::make_unique<Graphics_canvas_store>(callback);
  }
  // Set before the base class's step, which thus runs with the core layer present.
  core_layer_ = container_->core_layer();
  Layer_impl::create_core_layer();
}

// Hands the container its spatial reference and extent. Either may be missing: without a default
// reference the list of supported ones is passed as null too, not as an empty list.
void Graphics_layer_impl::init_layer()
{
  if (!container_)
    create_core_layer();
  const Envelope full = full_extent();
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  // An empty extent leaves all four numbers at 0, which the width and height test below turns into
  // "no extent".
  if (!full.isEmpty()) {
    xmin = full.xMin();
    ymin = full.yMin();
    xmax = full.xMax();
    ymax = full.yMax();
  }
  const auto sr = to_core_reference(default_spatial_reference());
  std::vector<std::shared_ptr<mr::Spatial_reference>> supported;
  if (sr)
    supported.push_back(sr);
  const auto* list = sr ? &supported : nullptr;
  // An extent without area counts as none: x from 5 to 5 has width 0, so null is passed even if
  // its height is 10.
  if (xmax - xmin == 0 || ymax - ymin == 0) {
    container_->initialize(sr, list, nullptr);
  } else {
    Wexo_ostrel::Geometry::Envelope_2D extent(xmin, ymin, xmax, ymax);
    extent.normalize();
    container_->initialize(sr, list, &extent);
  }
  // The canvas layer's redraw pacing while the view changes.
  if (rendering_mode_ == 0)
    container_->set_redraw_pacing(0.5, 2.0);
}

// Made on first use and then kept. The pointer is guarded, so if the renderer is deleted elsewhere
// the next call makes a new one from the container's. After a failure the result is null and the
// next call tries again.
Renderer* Graphics_layer_impl::renderer()
{
  if (renderer_)
    return renderer_;
  try {
    renderer_ = create_renderer_from_core(container_->renderer(), this);
  } catch (...) {
    qCWarning(layers_log).noquote()
        << QStringLiteral("The renderer of a graphics layer cannot be read: %1").arg(current_exception_reason());
  }
  return renderer_;
}

void Graphics_layer_impl::set_renderer(Renderer* renderer)
{
  if (!renderer || !core_renderer_of(renderer))
    return;
  try {
    // The container goes first: if it throws, renderer_ still names the renderer in use. The
    // previous wrapper is not deleted here; one made by renderer() is a child of this object and
    // lives as long as it does.
    container_->set_renderer(core_renderer_of(renderer));
    renderer_ = renderer;
  } catch (...) {
    // The layer keeps drawing with the renderer it had.
    qCWarning(layers_log).noquote()
        << QStringLiteral("A graphics layer refused its renderer: %1").arg(current_exception_reason());
  }
}

mr::Layer* Graphics_layer_impl::drawing_layer_() const
{
  if (core_layer_)
    return core_layer_.get();
  return container_ ? container_->core_layer().get() : nullptr;
}

bool Graphics_layer_impl::labels_enabled() const
{
  // The cast gives null both for a missing layer and for one that cannot label, so both read as
  // labels off.
  const auto* labelable = dynamic_cast<const mr::Labelable<2>*>(drawing_layer_());
  return labelable && labelable->labels_enabled();
}

void Graphics_layer_impl::set_labels_enabled(bool enable)
{
  if (auto* labelable = dynamic_cast<mr::Labelable<2>*>(drawing_layer_()))
    labelable->set_labels_enabled(enable);
}

void Graphics_layer_impl::set_labeling_info(const QList<LabelingInfo*>& classes)
{
  // Kept before the core layer is looked at, so labeling_info() returns the classes even when
  // nothing can draw them.
  label_classes_.set(classes, this);
  auto* labelable = dynamic_cast<mr::Labelable<2>*>(drawing_layer_());
  if (!labelable)
    return;
  // A graphic's attributes are free-form: no field to check the classes
  // against.
  const QStringList errors = label_classes_.apply(
      *labelable, [](const std::string& json) { return mr::make_text_label_class(json, nullptr); });
  if (!errors.isEmpty())
    emit layer_create_error(errors.join(QLatin1Char('\n')));
}

void Graphics_layer_impl::internal_init()
{
  complete_without_service();
  follow_map_reference_();
}

void Graphics_layer_impl::follow_map_reference_()
{
  Layer_map_host* host = map_host();
  if (!host || !projects_graphics_)
    return;
  if (host->host_is_ready())
    bring_held_graphics_into_layer_reference_();
  else
    host->host_on_ready(this, [this] { bring_held_graphics_into_layer_reference_(); });
}

void Graphics_layer_impl::bring_held_graphics_into_layer_reference_()
{
  // Under a public layer of another type, or none, the held graphics stay as they are.
  auto* layer = qobject_cast<GraphicsLayer*>(public_layer());
  if (!layer)
    return;
  // A copy: updating a graphic may replace the table's entries.
  const QHash<qint64, Graphic*> held = graphics_;
  for (auto it = held.constBegin(); it != held.constEnd(); ++it) {
    // Engine graphics are left in the coordinates the engine gave them.
    if (!it.value() || engine_drawn_.contains(it.key()))
      continue;
    const Geometry geometry = it.value()->geometry();
    const Geometry in_layer = in_layer_reference(geometry);
    // A graphic that cannot be projected is hidden, not removed: its id and wrapper stay in the
    // table.
    if (in_layer.isNull() && !geometry.isNull())
      layer->setGraphicVisible(it.key(), false); // the warning said why
    else if (!(in_layer.spatialReference() == geometry.spatialReference()))
      layer->updateGraphic(it.key(), in_layer);
  }
}

// Reads 0 when there is no core layer; the setters then do nothing.
double Graphics_layer_impl::max_scale() const
{
  const mr::Layer* layer = drawing_layer_();
  return layer ? layer->maximum_scale() : 0.0;
}

void Graphics_layer_impl::set_max_scale(double scale)
{
  if (mr::Layer* layer = drawing_layer_())
    layer->set_maximum_scale(scale);
}

double Graphics_layer_impl::min_scale() const
{
  const mr::Layer* layer = drawing_layer_();
  return layer ? layer->minimum_scale() : 0.0;
}

void Graphics_layer_impl::set_min_scale(double scale)
{
  if (mr::Layer* layer = drawing_layer_())
    layer->set_minimum_scale(scale);
}

// The public layer is this object's Qt parent. With no parent, or one that is not a Layer, this is
// null.
Layer* Graphics_layer_impl::public_layer() const { return qobject_cast<Layer*>(parent()); }

bool Graphics_layer_impl::can_take(const Graphic* graphic, qint64 id) const
{
  if (!graphic || !graphic->getImpl() || !graphic->getImpl()->core_graphic)
    return false;
  if (!graphic->graphicsLayer())
    return true;
  // The default id of -1 never matches, so a bound graphic passes only when the caller names the
  // id it is stored under here.
  return id != -1 && graphics_.value(id, nullptr) == graphic;
}

namespace {

// Two references that draw the same coordinates: equal, both any Web
// Mercator, or both WGS 84.
bool same_coordinates(const SpatialReference& a, const SpatialReference& b)
{
  return a == b || (a.isAnyWebMercator() && b.isAnyWebMercator()) || (a.isWGS84() && b.isWGS84());
}

} // namespace

Geometry Graphics_layer_impl::in_layer_reference(const Geometry& geometry) const
{
  if (!projects_graphics_)
    return geometry;
  const SpatialReference layer_sr = spatial_reference();
  const SpatialReference geometry_sr = geometry.spatialReference();
  // Returned untouched, reference included. A geometry in 3857 on a layer in 102100 keeps 3857,
  // since both are Web Mercator, and callers that compare references first see that no new
  // geometry is needed.
  if (geometry.isNull() || geometry.isEmpty() || layer_sr.isEmpty() || geometry_sr.isEmpty() ||
      same_coordinates(geometry_sr, layer_sr))
    return geometry;
  Geometry projected = GeometryEngine::project(geometry, layer_sr);
  // An empty result counts as failure too. Callers recognise failure by a null result for a
  // geometry that was not null, because a null input also comes back null.
  if (projected.isNull() || projected.isEmpty()) {
    qWarning("Graphics layer: a graphic in the spatial reference %d cannot be projected into the layer's %d; "
             "it is not drawn",
             geometry_sr.wkid(), layer_sr.wkid());
    return Geometry();
  }
  return projected;
}

// Changes the graphic itself, so it has to run before the graphic's record is handed to the
// container.
bool Graphics_layer_impl::bring_into_layer_reference(Graphic* graphic) const
{
  const Geometry geometry = graphic->geometry();
  const Geometry in_layer = in_layer_reference(geometry);
  if (in_layer.isNull() && !geometry.isNull())
    return false;
  if (!in_layer.isNull() && !(in_layer.spatialReference() == geometry.spatialReference()))
    graphic->setGeometry(in_layer);
  return true;
}

void Graphics_layer_impl::store(qint64 id, Graphic* graphic, bool engine_drawn)
{
  Graphic* previous = graphics_.value(id, nullptr);
  // Storing the same wrapper again deletes nothing. A different one is unbound before it is
  // deleted, so that its destructor does not reach back into this layer.
  if (previous && previous != graphic) {
    previous->getImpl()->graphics_layer = nullptr;
    delete previous;
  }
  graphics_.insert(id, graphic);
  // The mark follows the latest call: an id stored as engine drawn and later stored without the
  // flag loses it.
  if (engine_drawn)
    engine_drawn_.insert(id);
  else
    engine_drawn_.remove(id);
  graphic->getImpl()->graphics_layer = public_layer();
  // From here the layer owns the wrapper; a Qt parent left in place would delete it a second time.
  graphic->setParent(nullptr);
}

qint64 Graphics_layer_impl::add_graphic(Graphic* graphic)
{
  if (!can_take(graphic) || !bring_into_layer_reference(graphic))
    return -1;
  int id = -1;
  try {
    id = container_->add_graphic(graphic->getImpl()->core_graphic);
  } catch (...) {
    return -1;
  }
  // Only an accepted graphic is bound. After a refusal it keeps its Qt parent and stays the
  // caller's.
  if (id != -1)
    store(id, graphic);
  return id;
}

// For the list A, null, A, B the results start as -1, -1, -1, with A placed at 0 and B at 2; the
// second A is refused as already bound. If the container answers with ids 41 to 42, the result is
// 41, -1, 42.
QList<qint64> Graphics_layer_impl::add_graphics(const QList<Graphic*>& graphics)
{
  Layer* layer = public_layer();
  QList<qint64> result;
  result.reserve(graphics.size());
  std::vector<Graphics_container::Graphic_ptr> batch;
  batch.reserve(static_cast<std::size_t>(graphics.size()));
  // Result place and graphic of each batch entry, in batch order.
  std::vector<std::pair<int, Graphic*>> placed;
  placed.reserve(static_cast<std::size_t>(graphics.size()));
  for (Graphic* graphic : graphics) {
    if (!graphic)
      continue;
    Graphic_impl* impl = graphic->getImpl();
    if (impl && impl->core_graphic && !impl->graphics_layer && bring_into_layer_reference(graphic)) {
      // Bound at once, so that a repeat further down the list is refused.
      impl->graphics_layer = layer;
      placed.emplace_back(result.size(), graphic);
      batch.push_back(impl->core_graphic);
    }
    result.append(-1);
  }
  if (batch.empty())
    return result;
  int first = -1;
  int last = -1;
  try {
    container_->add_graphics(batch, first, last);
  } catch (...) {
    // Marks the whole batch as refused, so the loop below unbinds every graphic in it.
    first = -1;
  }
  graphics_.reserve(graphics_.size() + static_cast<int>(placed.size()));
  qint64 id = first;
  for (const auto& entry : placed) {
    // Also covers a container that took fewer than it was offered: graphics past the last id are
    // unbound and their places stay -1.
    if (first < 0 || id > last) {
      entry.second->getImpl()->graphics_layer = nullptr;
      continue;
    }
    result[entry.first] = id;
    graphics_.insert(id, entry.second);
    entry.second->setParent(nullptr);
    ++id;
  }
  return result;
}

void Graphics_layer_impl::forget(qint64 id, bool delete_wrapper)
{
  engine_drawn_.remove(id);
  // Gives null for an id that is not in the table, so forgetting twice does no harm. With
  // delete_wrapper false the wrapper has no Qt parent any more and its deletion falls to the
  // caller.
  Graphic* graphic = graphics_.take(id);
  if (!graphic)
    return;
  // Unbound first, so that its destructor does not come back here.
  graphic->getImpl()->graphics_layer = nullptr;
  if (delete_wrapper)
    delete graphic;
}

void Graphics_layer_impl::forget_all()
{
  // A copy of the keys, because forget() takes entries out of the table during the loop.
  const auto ids = graphics_.keys();
  for (qint64 id : ids)
    forget(id, true);
}

void Graphics_layer_impl::remove_graphic(qint64 id, bool delete_wrapper)
{
  int core_id = 0;
  // An id such as 2147483648 does not fit the container's 32 bits and is ignored, table included.
  if (!to_container_id(id, core_id))
    return;
  try {
    container_->remove_graphic(core_id);
  } catch (...) {
    qCWarning(layers_log).noquote()
        << QStringLiteral("Graphic %1 could not be removed: %2").arg(id).arg(current_exception_reason());
  }
  // Runs after a failed removal as well, so the wrapper leaves the table either way.
  forget(id, delete_wrapper);
}

// Rounds down, but never below one logical pixel. Tolerance 2.5 at ratio 1.5 is 3.75, so 3;
// tolerance 0 at ratio 2 gives 2. A negative tolerance ends at the same minimum.
int Graphics_layer_impl::hit_radius(double tolerance, double device_pixel_ratio)
{
  return std::max(static_cast<int>(std::floor(tolerance * device_pixel_ratio)),
                  static_cast<int>(std::floor(device_pixel_ratio)));
}

std::shared_ptr<Wexo_ostrel::Geometry::Multi_path> Graphics_layer_impl::hit_circle(double x, double y, double tolerance)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpr = screen ? screen->devicePixelRatio() : 1.0;
  // A centre or radius no device pixel holds (NaN, the infinities, numbers
  // past an int) makes no circle: converting it would be undefined.
  const auto in_pixels = [](double value) { return value > -2147483649.0 && value < 2147483648.0; };
  if (!in_pixels(x * dpr) || !in_pixels(y * dpr) || !in_pixels(tolerance * dpr))
    return nullptr;
  // At ratio 2 a tolerance of 4 gives radius 8 and diameter 16, and an x of 10.6 becomes device
  // pixel 21.
  const unsigned radius = static_cast<unsigned>(hit_radius(tolerance, dpr));
  return mr::Hit_testable::construct_circle(static_cast<int>(x * dpr), static_cast<int>(y * dpr), 2u * radius);
}

void Graphics_layer_impl::graphic_ids(double x, double y, double tolerance, int maximum)
{
  // The task uses this object directly, so it has to be registered: the destructor waits for
  // registered tasks before anything is torn down.
  add_background_task(QtConcurrent::run([this, x, y, tolerance, maximum] { graphic_ids_(x, y, tolerance, maximum); }));
}

void Graphics_layer_impl::graphic_ids_(double x, double y, double tolerance, int maximum)
{
  try {
    // A negative maximum means 10 results; 0 is passed on as it is.
    if (maximum < 0)
      maximum = 10;
    const auto circle = hit_circle(x, y, tolerance);
    if (!circle) {
      // A place off every pixel hits nothing.
      emit graphic_ids_complete({});
      return;
    }
    // The answer may come on a pulse after this layer went.
    QPointer<Graphics_layer_impl> guard(this);
    container_->hit_test(circle, static_cast<unsigned>(maximum), [guard](const std::vector<std::int64_t>& hits) {
      QList<qint64> ids;
      ids.reserve(static_cast<int>(hits.size()));
      // Ids are cut to 32 bits with their sign before widening, so 4294967295 comes out as -1.
      for (std::int64_t id : hits)
        ids.append(static_cast<qint64>(static_cast<std::int32_t>(id)));
      if (guard)
        emit guard->graphic_ids_complete(ids);
    });
  } catch (...) {
    // No answer for a test that failed.
  }
}

} // namespace Gavlin
