// The dictionary renderer over the core one, which keeps the dictionary,
// the field, the scale factor and the label settings and reads and writes
// the JSON.
#include "qt_api/symbols/dictionary_renderer.h"

#include "qt_api/internal/renderer_impl.h"
#include "qt_api/internal/symbol_impl.h"

#include "map_renderer/graphics_pipeline/dictionary_renderer.h"
#include "map_renderer/symbol.h"

#include <exception>
#include <memory>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// Puts the core dictionary renderer behind the Qt renderer interface. Symbol lookup, JSON and
// cloning go from the public class through getImpl() to the implementation class, which turns Qt
// arguments into core ones and results back. The label settings and the scale factor skip that
// step and reach the core through core_of(). Symbol lookup and these settings cast the core to the
// dictionary kind at each call; when the cast fails, getters give an empty symbol, false or 0.0,
// and setters do nothing.
class Dictionary_renderer_impl : public Renderer_impl {
public:
  using Renderer_impl::Renderer_impl;

  RendererType rendererType() const override { return RendererType::Dictionary; }
  Symbol symbol(Feature* feature) const override
  {
    // Null when there is no core or it is of another kind. The shared pointer also keeps the core
    // alive until the lookup ends.
    const auto core = dictionary();
    if (!feature || !core)
      return Symbol();
    const auto graphic = core_graphic_of(feature);
    if (!graphic)
      return Symbol();
    // Qt and QML callers cannot take exceptions: a symbol the dictionary
    // cannot build from the feature's values (a label of a value with no
    // text form, such as a date) is no symbol.
    std::shared_ptr<mr::Symbol> chosen;
    try {
      chosen = core->get_symbol(graphic);
    } catch (const std::exception&) {
      return Symbol();
    }
    // A null answer, which throws nothing, ends in the same empty symbol as the failures above.
    return chosen ? create_symbol_from_core(chosen) : Symbol();
  }
  QString toJson() const override { return core() ? QString::fromUtf8(core()->to_JSON().c_str()) : QString(); }
  void fromJson(const QString& json) override
  {
    if (core())
      core()->from_JSON(json.toUtf8().toStdString());
  }
  // Returns a new object that the caller must take over; DictionaryRenderer::clone() passes it to
  // the new renderer's constructor.
  Renderer_impl* clone() const override { return new Dictionary_renderer_impl(cloned_core_()); }

  std::shared_ptr<mr::Dictionary_renderer> dictionary() const
  {
    return std::dynamic_pointer_cast<mr::Dictionary_renderer>(core());
  }
};

std::shared_ptr<mr::Dictionary_renderer> core_of(const Renderer& renderer)
{
  return std::dynamic_pointer_cast<mr::Dictionary_renderer>(core_renderer_of(&renderer));
}

} // namespace

// Gives code outside a way to wrap an existing core, since the class itself is in an unnamed
// namespace and cannot be named elsewhere.
Renderer_impl* make_dictionary_renderer_impl(const Core_renderer& core) { return new Dictionary_renderer_impl(core); }

DictionaryRenderer::DictionaryRenderer(QObject* parent)
    : Renderer(new Dictionary_renderer_impl(mr::Dictionary_renderer::create()), parent)
{
}

DictionaryRenderer::DictionaryRenderer(Renderer_impl* impl, QObject* parent) : Renderer(impl, parent) {}

DictionaryRenderer::~DictionaryRenderer() = default;

Renderer* DictionaryRenderer::clone(QObject* parent) const
{
  return new DictionaryRenderer(getImpl()->clone(), parent);
}

RendererType DictionaryRenderer::type() const { return rendererType(); }
RendererType DictionaryRenderer::rendererType() const { return RendererType::Dictionary; }
Symbol DictionaryRenderer::symbol(Feature* feature) const { return getImpl()->symbol(feature); }
QString DictionaryRenderer::toJson() const { return getImpl()->toJson(); }
void DictionaryRenderer::fromJson(const QString& json) { getImpl()->fromJson(json); }

bool DictionaryRenderer::labelsVisible() const
{
  const auto core = core_of(*this);
  return core && core->labels_visible();
}

void DictionaryRenderer::setLabelsVisible(bool visible)
{
  // Without a dictionary core the value is dropped, and labelsVisible() goes on returning false.
  if (const auto core = core_of(*this))
    core->set_labels_visible(visible);
}

double DictionaryRenderer::labelMinScale() const
{
  const auto core = core_of(*this);
  return core ? core->min_label_scale() : 0.0;
}

void DictionaryRenderer::setLabelMinScale(double scale)
{
  if (const auto core = core_of(*this))
    core->set_min_label_scale(scale);
}

double DictionaryRenderer::labelMaxScale() const
{
  const auto core = core_of(*this);
  return core ? core->max_label_scale() : 0.0;
}

void DictionaryRenderer::setLabelMaxScale(double scale)
{
  if (const auto core = core_of(*this))
    core->set_max_label_scale(scale);
}

double DictionaryRenderer::symbolScaleFactor() const
{
  const auto core = core_of(*this);
  // 0.0 is the fallback without a dictionary core, as for the two label scales.
  return core ? core->symbol_scale_factor() : 0.0;
}

} // namespace Gavlin
