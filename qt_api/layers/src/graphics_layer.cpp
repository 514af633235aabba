// The public graphics layer: each operation goes to the container with the
// id checked against its 32-bit range; the container's exceptions become
// the fixed failure answers.
#include "qt_api/graphics_layer.h"

#include <QMetaType>

#include <climits>

#include "qt_api/internal/attribute_conversion.h"
#include "common/exception.h"
#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/symbol_impl.h"
#include "geometry/geometry.h"
#include "graphics_layer_impl.h"
#include "rgba_color.h"
#include "layers_log.h"
#include "qt_api/internal/exception_reason.h"

namespace Gavlin {

namespace {

// Runs f with the container id of id; the failure answer when the id has
// none or the container throws.
template <class R, class F>
R with_id(qint64 id, R failure, F f)
{
  int core_id = 0;
  if (!to_container_id(id, core_id))
    return failure;
  try {
    return f(core_id);
  } catch (...) {
    return failure;
  }
}

std::vector<int> container_ids(const QList<qint64>& ids, bool& all_valid)
{
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(ids.size()));
  all_valid = true;
  for (qint64 id : ids) {
    int core_id = 0;
    if (to_container_id(id, core_id))
      out.push_back(core_id);
    else
      all_valid = false;
  }
  return out;
}

QList<qint64> widened(const std::vector<int>& ids)
{
  QList<qint64> out;
  out.reserve(static_cast<int>(ids.size()));
  for (int id : ids)
    out.append(static_cast<qint64>(id));
  return out;
}

} // namespace

GraphicsLayer::GraphicsLayer(QObject* parent) : GraphicsLayer(new Graphics_layer_impl(), parent) {}

GraphicsLayer::GraphicsLayer(const RenderingMode& mode, QObject* parent)
    : GraphicsLayer(new Graphics_layer_impl(static_cast<int>(mode), nullptr), parent)
{
}

GraphicsLayer::GraphicsLayer(MarkerRotationMode mode, QObject* parent) : GraphicsLayer(parent)
{
  setMarkerRotationMode(mode);
}

GraphicsLayer::GraphicsLayer(Graphics_layer_impl* impl, QObject* parent) : Layer(impl, parent) { initConnections(); }

Graphics_layer_impl* GraphicsLayer::graphics_impl() const { return static_cast<Graphics_layer_impl*>(impl_); }

void GraphicsLayer::initConnections()
{
  qRegisterMetaType<QList<qint64>>("QList<qint64>");
  disconnect(graphics_impl(), &Graphics_layer_impl::graphic_ids_complete, this, &GraphicsLayer::graphicIdsComplete);
  connect(graphics_impl(), &Graphics_layer_impl::graphic_ids_complete, this, &GraphicsLayer::graphicIdsComplete);
}

RenderingMode GraphicsLayer::renderingMode() const
{
  return static_cast<RenderingMode>(graphics_impl()->rendering_mode());
}

MarkerRotationMode GraphicsLayer::markerRotationMode() const
{
  if (graphics_impl()->rendering_mode() != RenderingModeDynamic)
    return MarkerRotationModeAroundMarkerCenter;
  return static_cast<MarkerRotationMode>(graphics_impl()->container()->marker_anchor_mode());
}

void GraphicsLayer::setMarkerRotationMode(MarkerRotationMode mode)
{
  if (graphics_impl()->rendering_mode() != RenderingModeDynamic || (mode != 0 && mode != 1))
    return;
  graphics_impl()->container()->set_marker_anchor_mode(mode);
}

qint64 GraphicsLayer::addGraphic(Graphic* graphic) { return graphics_impl()->add_graphic(graphic); }

QList<qint64> GraphicsLayer::addGraphics(const QList<Graphic*>& graphics)
{
  return graphics_impl()->add_graphics(graphics);
}

void GraphicsLayer::removeGraphic(const qint64& id) { graphics_impl()->remove_graphic(id, true); }

void GraphicsLayer::removeGraphics(const QList<qint64>& ids)
{
  bool all_valid = true;
  const std::vector<int> core_ids = container_ids(ids, all_valid);
  try {
    graphics_impl()->container()->remove_graphics(core_ids);
  } catch (...) {
    qCWarning(layers_log).noquote()
        << QStringLiteral("Graphics of a layer could not be removed: %1").arg(current_exception_reason());
  }
  for (qint64 id : ids)
    graphics_impl()->forget(id, true);
}

void GraphicsLayer::removeAll()
{
  try {
    graphics_impl()->container()->remove_all_graphics();
  } catch (...) {
    qCWarning(layers_log).noquote()
        << QStringLiteral("The graphics of a layer could not be removed: %1").arg(current_exception_reason());
  }
  graphics_impl()->forget_all();
}

Graphic* GraphicsLayer::graphic(const qint64& id)
{
  Graphics_layer_impl* impl = graphics_impl();
  Graphic* stored = impl->stored(id);
  const bool engine_drawn = impl->engine_drawn(id);
  if (stored && !engine_drawn)
    return stored;
  return with_id(id, static_cast<Graphic*>(nullptr), [&](int core_id) -> Graphic* {
    Graphics_container::Graphic_ptr record;
    if (!engine_drawn) {
      try {
        record = impl->container()->graphic(core_id);
      } catch (const Wexo_ostrel::Common::Not_found_exception&) {
        // Perhaps one the engine drew into the layer itself.
      }
    }
    const bool from_engine = !record;
    if (from_engine)
      record = impl->container()->engine_graphic(core_id);
    if (!record) {
      // The engine has removed a graphic it drew.
      impl->forget(id, true);
      return nullptr;
    }
    // An engine graphic's record was read afresh in place.
    if (stored)
      return stored;
    auto* wrapper = new Graphic(new Graphic_impl(record, nullptr), nullptr);
    wrapper->getImpl()->spatial_reference = spatialReference();
    impl->store(id, wrapper, from_engine);
    return wrapper;
  });
}

QList<qint64> GraphicsLayer::graphicIds() const
{
  try {
    return widened(graphics_impl()->container()->get_graphics_ids());
  } catch (...) {
    return {};
  }
}

void GraphicsLayer::graphicIds(double x, double y, double tolerance, int maximum)
{
  graphics_impl()->graphic_ids(x, y, tolerance, maximum);
}

int GraphicsLayer::numberOfGraphics() const
{
  try {
    return graphics_impl()->container()->graphics_count();
  } catch (...) {
    return 0;
  }
}

bool GraphicsLayer::updateGraphic(const qint64& id, const Geometry& given)
{
  const Geometry geometry = graphics_impl()->in_layer_reference(given);
  if (geometry.isNull() && !given.isNull())
    return false;
  return with_id(id, false, [&](int core_id) {
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core;
    if (!geometry.isNull())
      core.reset(geometry.core()->clone().release());
    graphics_impl()->container()->set_geometry(core_id, core);
    // The wrapper shares the record; it only takes the spatial reference.
    if (Graphic* stored = graphics_impl()->stored(id))
      stored->getImpl()->record_spatial_reference(geometry.spatialReference());
    return true;
  });
}

bool GraphicsLayer::updateGraphic(const qint64& id, Graphic* graphic)
{
  Graphics_layer_impl* impl = graphics_impl();
  if (!impl->can_take(graphic, id) || !impl->bring_into_layer_reference(graphic))
    return false;
  return with_id(id, false, [&](int core_id) {
    impl->container()->replace_graphic(core_id, graphic->getImpl()->core_graphic);
    impl->store(id, graphic);
    return true;
  });
}

bool GraphicsLayer::updateGraphic(const qint64& id, const QMap<QString, QVariant>& attributes)
{
  return with_id(id, false, [&](int core_id) {
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
      graphics_impl()->container()->set_attribute(core_id, it.key().toStdString(), to_core_value(it.value()));
    return true;
  });
}

bool GraphicsLayer::updateGraphic(const qint64& id, const Symbol& symbol)
{
  return with_id(id, false, [&](int core_id) {
    graphics_impl()->container()->set_symbol(core_id, core_symbol_of(symbol));
    return true;
  });
}

bool GraphicsLayer::updateGraphic(const qint64& id, const int& drawOrder)
{
  return with_id(id, false, [&](int core_id) {
    graphics_impl()->container()->set_graphic_draw_index(core_id, drawOrder);
    return true;
  });
}

bool GraphicsLayer::updateGraphic(const QList<qint64>& ids, const int& drawOrder)
{
  bool all = true;
  for (qint64 id : ids)
    all = updateGraphic(id, drawOrder) && all;
  return all;
}

bool GraphicsLayer::updateGraphic(const QList<qint64>& ids, const QList<int>& drawOrders)
{
  bool all = true;
  for (int i = 0; i < ids.size(); ++i)
    all = (i < drawOrders.size() && updateGraphic(ids[i], drawOrders[i])) && all;
  return all;
}

int GraphicsLayer::drawOrder(const qint64& id) const
{
  return with_id(id, INT_MAX, [&](int core_id) { return graphics_impl()->container()->graphic_draw_index(core_id); });
}

int GraphicsLayer::minDrawOrder() const { return graphics_impl()->container()->lowest_draw_index_in_use().value_or(0); }

int GraphicsLayer::maxDrawOrder() const
{
  return graphics_impl()->container()->highest_draw_index_in_use().value_or(0);
}

bool GraphicsLayer::bringToFront(const qint64& id)
{
  const auto highest = graphics_impl()->container()->highest_draw_index_in_use();
  if (!highest)
    return false;
  return updateGraphic(id, *highest == INT_MAX ? INT_MAX : *highest + 1);
}

bool GraphicsLayer::sendToBack(const qint64& id)
{
  const auto lowest = graphics_impl()->container()->lowest_draw_index_in_use();
  if (!lowest)
    return false;
  return updateGraphic(id, *lowest == INT_MIN ? INT_MIN : *lowest - 1);
}

void GraphicsLayer::select(const qint64& id) { setSelectionIds({id}, true); }

void GraphicsLayer::unselect(const qint64& id)
{
  with_id(id, false, [&](int core_id) {
    graphics_impl()->container()->select_graphic(core_id, false);
    return true;
  });
}

void GraphicsLayer::setSelectionIds(const QList<qint64>& ids, const bool& selected)
{
  bool all_valid = true;
  const std::vector<int> core_ids = container_ids(ids, all_valid);
  if (!all_valid)
    return;
  try {
    graphics_impl()->container()->select_graphics(core_ids, selected);
  } catch (...) {
    qCWarning(layers_log).noquote()
        << QStringLiteral("Graphics of a layer could not be selected: %1").arg(current_exception_reason());
  }
}

bool GraphicsLayer::isGraphicSelected(const qint64& id) const
{
  return with_id(id, false, [&](int core_id) { return graphics_impl()->container()->is_graphic_selected(core_id); });
}

QList<qint64> GraphicsLayer::selectionIds() const
{
  return widened(graphics_impl()->container()->get_selected_graphic_ids());
}

void GraphicsLayer::clearSelection() { graphics_impl()->container()->un_select_all_graphics(); }

Renderer* GraphicsLayer::renderer() const { return graphics_impl()->renderer(); }

void GraphicsLayer::setRenderer(Renderer* renderer) { graphics_impl()->set_renderer(renderer); }

bool GraphicsLayer::isEnableLabels() const { return graphics_impl()->labels_enabled(); }

void GraphicsLayer::setEnableLabels(const bool& enable) { graphics_impl()->set_labels_enabled(enable); }

QList<LabelingInfo*> GraphicsLayer::labelingInfo() const { return graphics_impl()->labeling_info(); }

void GraphicsLayer::setLabelingInfo(const QList<LabelingInfo*>& labelingInfo)
{
  graphics_impl()->set_labeling_info(labelingInfo);
}

bool GraphicsLayer::hasRenderer() const
{
  try {
    return graphics_impl()->container()->has_renderer();
  } catch (...) {
    return false;
  }
}

Symbol GraphicsLayer::selectionSymbol() const
{
  return create_symbol_from_core(graphics_impl()->container()->selection_symbol());
}

void GraphicsLayer::setSelectionSymbol(const Symbol& symbol)
{
  if (!symbol.isNull())
    graphics_impl()->container()->set_selection_symbol(core_symbol_of(symbol));
}

QColor GraphicsLayer::selectionColor() const { return unpack_rgba(graphics_impl()->core_layer()->selection_color()); }

void GraphicsLayer::setSelectionColor(const QColor& color)
{
  // The core marks the layer changed for a new colour only.
  graphics_impl()->core_layer()->set_selection_color(pack_rgba(color));
}

void GraphicsLayer::setGraphicVisible(const qint64& id, const bool& visible)
{
  with_id(id, false, [&](int core_id) {
    graphics_impl()->container()->set_graphic_visibility(core_id, visible);
    return true;
  });
}

bool GraphicsLayer::isGraphicVisible(const qint64& id) const
{
  return with_id(id, false, [&](int core_id) { return graphics_impl()->container()->is_graphic_visible(core_id); });
}

void GraphicsLayer::moveGraphic(const qint64& id, const Point& point)
{
  if (point.isEmpty())
    return;
  // The wrapper shares the record, so it sees the new geometry too.
  with_id(id, false, [&](int core_id) {
    graphics_impl()->container()->move_graphic(core_id, point.x(), point.y());
    return true;
  });
}

QMap<QString, QVariant> GraphicsLayer::attributes(const qint64& id) const
{
  return with_id(id, QVariantMap(), [&](int core_id) {
    return from_core_attributes(graphics_impl()->container()->get_attributes(core_id));
  });
}

bool GraphicsLayer::hasAttribute(const qint64& id, const QString& name) const
{
  return with_id(id, false,
                 [&](int core_id) { return graphics_impl()->container()->has_attribute(core_id, name.toStdString()); });
}

void GraphicsLayer::removeAttribute(const qint64& id, const QString& name)
{
  with_id(id, false, [&](int core_id) {
    graphics_impl()->container()->remove_attribute(core_id, name.toStdString());
    return true;
  });
}

void GraphicsLayer::removeAttributes(const qint64& id, const QStringList& names)
{
  std::set<std::string> core_names;
  for (const QString& name : names)
    core_names.insert(name.toStdString());
  with_id(id, false, [&](int core_id) {
    graphics_impl()->container()->remove_attributes(core_id, core_names);
    return true;
  });
}

Symbol GraphicsLayer::symbol(const qint64& id) const
{
  return with_id(id, Symbol(), [&](int core_id) {
    return create_symbol_from_core(graphics_impl()->container()->query_symbol(core_id));
  });
}

SymbolType GraphicsLayer::symbolType(const qint64& id) const
{
  const Symbol s = symbol(id);
  return s.isNull() ? SymbolType::Symbol : s.type();
}

Geometry GraphicsLayer::geometry(const qint64& id) const
{
  return with_id(id, Geometry(), [&](int core_id) {
    auto core = graphics_impl()->container()->get_geometry(core_id);
    return core ? Geometry(core, spatialReference()) : Geometry();
  });
}

GeometryType GraphicsLayer::geometryType(const qint64& id) const
{
  const Geometry g = geometry(id);
  return g.isNull() ? GeometryType::Geometry : g.type();
}

double GraphicsLayer::maxScale() const { return graphics_impl()->max_scale(); }
void GraphicsLayer::setMaxScale(const double& scale) { graphics_impl()->set_max_scale(scale); }
double GraphicsLayer::minScale() const { return graphics_impl()->min_scale(); }
void GraphicsLayer::setMinScale(const double& scale) { graphics_impl()->set_min_scale(scale); }
void GraphicsLayer::initialize() { graphics_impl()->initialize(); }
void GraphicsLayer::initLayer() { graphics_impl()->init_layer(); }

} // namespace Gavlin
