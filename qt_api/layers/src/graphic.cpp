// Graphics: features with symbol, draw order, visibility and selection.
#include "qt_api/graphic.h"

#include "qt_api/internal/feature_impl.h"
#include "graphics_layer_impl.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/symbol_impl.h"

#include "map_renderer/symbol.h"

#include <exception>

namespace Gavlin {

// A graphic without a core graphic reports -1, the same id the canvas store gives a record it lets
// go of.
qint64 Graphic_impl::unique_id() const { return core_graphic ? core_graphic->id() : -1; }

Symbol Graphic_impl::symbol() const
{
  // An empty Symbol stands for "no core graphic", so callers can test isNull instead of catching a
  // failure.
  if (!core_graphic)
    return Symbol();
  return create_symbol_from_core(core_graphic->symbol());
}

// The copy is a new object with no parent set here; copy_into fills it, and the caller receives a
// bare pointer.
Feature_impl* Graphic_impl::clone() const
{
  auto* copy = new Graphic_impl();
  copy_into(*copy);
  return copy;
}

void Graphic_impl::from_json(const QVariantMap& feature, const SpatialReference& sr, const QString& object_id_field)
{
  // The base call must come first: the steps below use core_graphic without a check and rely on it
  // having been made by then.
  Feature_impl::from_json(feature, sr, object_id_field);
  // Each of these keys is optional; one that is absent leaves the graphic's present value as it
  // is.
  if (feature.contains(QStringLiteral("drawOrder")))
    core_graphic->set_draw_index(variant_to_int(feature.value(QStringLiteral("drawOrder"))));
  if (feature.contains(QStringLiteral("visible")))
    core_graphic->set_visible(feature.value(QStringLiteral("visible")).toBool());
  if (feature.contains(QStringLiteral("selected")))
    core_graphic->set_selected(feature.value(QStringLiteral("selected")).toBool());
  const QVariant symbol = feature.value(QStringLiteral("symbol"));
  if (symbol.type() == QVariant::Map) {
    const Symbol read = Symbol::symbolFromJson(variant_map_to_json(symbol.toMap()));
    // JSON that yields a null symbol is passed over, so the graphic keeps the symbol it has.
    if (!read.isNull())
      core_graphic->set_symbol(core_symbol_of(read));
  }
}

void Graphic_impl::add_members_(Feature_members_sink& sink, const SpatialReference& sr) const
{
  Feature_impl::add_members_(sink, sr);
  // The base's members are already in the sink here, so a graphic without a symbol is still
  // written, just with no symbol member.
  if (!core_graphic || !core_graphic->symbol())
    return;
  QVariantMap symbol;
  // Written from the core symbol: kinds without a public class keep theirs.
  std::string text;
  try {
    text = core_graphic->symbol()->to_JSON();
  } catch (const std::exception&) {
    // A symbol that cannot be written costs only its own member; the feature's other members stay
    // in the sink.
    return;
  }
  if (json_to_variant_map(symbol, QString::fromStdString(text)))
    sink.symbol(symbol);
}

// ensure_graphic gives the new object its core graphic at once. The setters for draw order,
// selection and visibility do nothing without one, so the constructors that delegate to this one
// depend on it.
Graphic::Graphic(QObject* parent) : Feature(new Graphic_impl(), parent) { impl_->ensure_graphic(); }

// Takes impl as it comes, without ensure_graphic. A core graphic may therefore be absent, which is
// why the getters below have fallback values.
Graphic::Graphic(Feature_impl* impl, QObject* parent) : Feature(impl, parent) {}

Graphic::Graphic(const Geometry& geometry, const Symbol& symbol, QObject* parent) : Graphic(parent)
{
  setSymbol(symbol);
  setGeometry(geometry);
}

Graphic::Graphic(const Geometry& geometry, const Symbol& symbol, int drawOrder, QObject* parent)
    : Graphic(geometry, symbol, parent)
{
  setDrawOrder(drawOrder);
}

Graphic::Graphic(const Geometry& geometry, const Symbol& symbol, const QVariantMap& attributes, QObject* parent)
    : Graphic(geometry, symbol, parent)
{
  setAttributes(attributes);
}

Graphic::Graphic(const Geometry& geometry, const Symbol& symbol, const QVariantMap& attributes, int drawOrder,
                 QObject* parent)
    : Graphic(geometry, symbol, attributes, parent)
{
  setDrawOrder(drawOrder);
}

Graphic::~Graphic()
{
  Graphic_impl* impl = getImpl();
  // getImpl is null when the impl is of another kind; a graphic in no layer has nothing to be
  // removed from.
  if (!impl || !impl->graphics_layer)
    return;
  // The layer forgets the graphic but leaves this object alone: it is
  // already going.
  if (auto* layer = qobject_cast<Graphics_layer_impl*>(impl->graphics_layer->getImpl()))
    layer->remove_graphic(impl->core_graphic ? impl->core_graphic->id() : -1, false);
}

// A null symbol changes nothing, so this cannot be used to clear a symbol. The core graphic is
// made even then.
void Graphic::setSymbol(const Symbol& symbol)
{
  Container_graphic& graphic = impl_->ensure_graphic();
  if (!symbol.isNull())
    graphic.set_symbol(core_symbol_of(symbol));
}

// -1 is returned when there is no core graphic; setDrawOrder ignores its value in that case.
int Graphic::drawOrder() const { return impl_->core_graphic ? impl_->core_graphic->draw_index() : -1; }

void Graphic::setDrawOrder(int drawOrder)
{
  if (impl_->core_graphic)
    impl_->core_graphic->set_draw_index(drawOrder);
}

bool Graphic::isSelected() const { return impl_->core_graphic && impl_->core_graphic->selected(); }

void Graphic::setSelected(bool selected)
{
  if (impl_->core_graphic)
    impl_->core_graphic->set_selected(selected);
}

// False means either hidden or without a core graphic.
bool Graphic::isVisible() const { return impl_->core_graphic && impl_->core_graphic->visible(); }

void Graphic::setVisible(bool visible)
{
  if (impl_->core_graphic)
    impl_->core_graphic->set_visible(visible);
}

Layer* Graphic::graphicsLayer() const
{
  Graphic_impl* impl = getImpl();
  return impl ? impl->graphics_layer.data() : nullptr;
}

Graphic_impl* Graphic::getImpl() const { return qobject_cast<Graphic_impl*>(impl_); }

} // namespace Gavlin
