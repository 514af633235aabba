// The renderer base, the simple renderer, the choice of class from JSON
// and the wrapping of core renderers. Every public renderer owns its
// implementation as a Qt child; the implementation owns one share of the
// core renderer.
#include "qt_api/symbols/renderer.h"

#include "qt_api/symbols/class_breaks_renderer.h"
#include "qt_api/symbols/dictionary_renderer.h"
#include "qt_api/symbols/unique_value_renderer.h"

#include "qt_api/internal/feature_impl.h"
#include "qt_api/feature.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/renderer_impl.h"
#include "qt_api/internal/symbol_impl.h"
#include "class_breaks_renderer_impl.h"
#include "unique_value_renderer_impl.h"

#include "map_renderer/graphics_pipeline/graphic.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/symbol.h"
#include "map_renderer/renderer.h"

#include <exception>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// A graphic that carries only attributes, for the core renderers' choice.
class Attribute_graphic final : public mr::Graphic_base {
public:
  const std::shared_ptr<mr::Symbol>& symbol() const override { return symbol_; }
  void set_symbol(const std::shared_ptr<mr::Symbol>& symbol) override { symbol_ = symbol; }

private:
  std::shared_ptr<mr::Symbol> symbol_;
};

} // namespace

std::shared_ptr<mr::Graphic_base> core_graphic_of(Feature* feature)
{
  const Feature_state* state = feature ? &feature->featureState() : nullptr;
  if (!state || !state->core_graphic)
    return nullptr;
  auto graphic = std::make_shared<Attribute_graphic>();
  state->core_graphic->read_attributes([&](const Container_graphic::Attributes& attributes) {
    for (const auto& entry : attributes)
      graphic->set_attribute(entry.first, entry.second);
  });
  graphic->set_symbol(state->core_graphic->symbol());
  return graphic;
}

// ---- implementations

Renderer_impl::~Renderer_impl() = default;

RendererType Renderer_impl::rendererType() const
{
  if (!core_)
    return RendererType::NoType;
  const int code = static_cast<int>(core_->renderer_type());
  return code >= 1 && code <= 4 ? static_cast<RendererType>(code) : RendererType::NoType;
}

Symbol Renderer_impl::symbol(Feature*) const { return Symbol(); }

QString Renderer_impl::toJson() const { return core_ ? QString::fromStdString(core_->to_JSON()) : QString(); }

void Renderer_impl::fromJson(const QString& json)
{
  if (core_)
    core_->from_JSON(json.toStdString());
}

Core_renderer Renderer_impl::cloned_core_() const { return core_ ? core_->clone() : nullptr; }

Renderer_impl* Renderer_impl::clone() const { return new Renderer_impl(cloned_core_()); }

Simple_renderer_impl::~Simple_renderer_impl() = default;

Symbol Simple_renderer_impl::symbol(Feature* feature) const
{
  const auto simple = std::dynamic_pointer_cast<mr::Simple_renderer>(core());
  if (!simple)
    return Symbol();
  if (feature) {
    if (const auto chosen = simple->get_symbol(core_graphic_of(feature)))
      return create_symbol_from_core(chosen);
  }
  return create_symbol_from_core(simple->symbol());
}

QString Simple_renderer_impl::toJson() const
{
  if (!core())
    return QString();
  const std::string text = core()->to_JSON();
  return text.empty() ? QString() : QString::fromStdString(text);
}

void Simple_renderer_impl::fromJson(const QString& json) { Renderer_impl::fromJson(json); }

Renderer_impl* Simple_renderer_impl::clone() const { return new Simple_renderer_impl(cloned_core_()); }

// ---- the base

Renderer::Renderer(QObject* parent) : Object(parent), impl_(new Renderer_impl()) { impl_->setParent(this); }

Renderer::Renderer(Renderer_impl* impl, QObject* parent) : Object(parent), impl_(impl) { impl_->setParent(this); }

Renderer::~Renderer() = default;

Renderer* Renderer::clone(QObject* parent) const { return new Renderer(impl_->clone(), parent); }
RendererType Renderer::type() const { return rendererType(); }
RendererType Renderer::rendererType() const { return impl_->rendererType(); }
Symbol Renderer::symbol(Feature* feature) const { return impl_->symbol(feature); }
QString Renderer::toJson() const { return impl_->toJson(); }
void Renderer::fromJson(const QString& json) { impl_->fromJson(json); }

Renderer* Renderer::createFromJson(const QString& json, QObject* parent)
{
  QVariantMap map;
  // A malformed text keeps what was read before the error.
  json_to_variant_map(map, json);
  const QVariant type_value = map.value(QStringLiteral("type"));
  const QString type = type_value.canConvert<QString>() ? type_value.toString() : QString();
  const auto is = [&](const char* name) { return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  Renderer* renderer = nullptr;
  try {
    if (is("simple"))
      renderer = new SimpleRenderer(parent);
    else if (is("uniqueValue"))
      renderer = new UniqueValueRenderer(parent);
    else if (is("classBreaks"))
      renderer = new ClassBreaksRenderer(parent);
    else if (is("dictionary"))
      renderer = new DictionaryRenderer(parent);
    else
      return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  try {
    renderer->fromJson(json);
  } catch (const std::exception&) {
    // The renderer keeps what the reader took before it failed.
  }
  return renderer;
}

// ---- simple

SimpleRenderer::SimpleRenderer(QObject* parent)
    : Renderer(new Simple_renderer_impl(mr::Simple_renderer::create_without_symbol()), parent)
{
}

SimpleRenderer::SimpleRenderer(const Symbol& symbol, QObject* parent) : SimpleRenderer(parent)
{
  if (const auto core = core_symbol_of(symbol))
    std::static_pointer_cast<mr::Simple_renderer>(getImpl()->core())->set_symbol(core);
}

SimpleRenderer::SimpleRenderer(Renderer_impl* impl, QObject* parent) : Renderer(impl, parent) {}
SimpleRenderer::~SimpleRenderer() = default;

Renderer* SimpleRenderer::clone(QObject* parent) const { return new SimpleRenderer(getImpl()->clone(), parent); }
RendererType SimpleRenderer::type() const { return rendererType(); }
RendererType SimpleRenderer::rendererType() const { return RendererType::Simple; }
Symbol SimpleRenderer::symbol(Feature* feature) const { return getImpl()->symbol(feature); }

void SimpleRenderer::setSymbol(const Symbol& symbol)
{
  const auto core = core_symbol_of(symbol);
  if (!core || !getImpl() || !getImpl()->core())
    return;
  std::static_pointer_cast<mr::Simple_renderer>(getImpl()->core())->set_symbol(core->clone());
}
QString SimpleRenderer::toJson() const { return getImpl()->toJson(); }
void SimpleRenderer::fromJson(const QString& json) { getImpl()->fromJson(json); }

// ---- wrapping

Renderer* create_renderer_from_impl(Renderer_impl* impl, int type, QObject* parent)
{
  switch (type) {
  case 1:
    return new SimpleRenderer(impl, parent);
  case 2:
    return new UniqueValueRenderer(impl, parent);
  case 3:
    return new ClassBreaksRenderer(impl, parent);
  case 4:
    return new DictionaryRenderer(impl, parent);
  default:
    delete impl;
    return nullptr;
  }
}

Renderer* create_renderer_from_core(const Core_renderer& core, QObject* parent)
{
  if (!core)
    return nullptr;
  switch (core->renderer_type()) {
  case mr::Renderer_type::simple:
    return create_renderer_from_impl(new Simple_renderer_impl(core), 1, parent);
  case mr::Renderer_type::unique_value:
    return create_renderer_from_impl(new Unique_value_renderer_impl(core), 2, parent);
  case mr::Renderer_type::class_breaks:
    return create_renderer_from_impl(new Class_breaks_renderer_impl(core), 3, parent);
  case mr::Renderer_type::dictionary:
    return create_renderer_from_impl(make_dictionary_renderer_impl(core), 4, parent);
  default:
    return nullptr;
  }
}

} // namespace Gavlin
