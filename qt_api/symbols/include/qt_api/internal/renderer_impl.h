// The private side of the public renderers: each holds a shared pointer to
// its core renderer, which may be a layer's own. Layers wrap their core
// renderers with create_renderer_from_core and reach them again through
// core_renderer_of.
#pragma once

#include "qt_api/object.h"
#include "qt_api/symbols/renderer.h"

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {
class Renderer;
class Graphic_base;
} // namespace Map_renderer
} // namespace Wexo_ostrel

namespace Gavlin {

using Core_renderer = std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer>;

class Renderer_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Renderer_impl(Core_renderer core = nullptr) : core_(std::move(core)) {}
  ~Renderer_impl() override;

  virtual RendererType rendererType() const;
  virtual Symbol symbol(Feature* feature) const;
  virtual QString toJson() const;
  virtual void fromJson(const QString& json);
  // Without Qt parent, over a deep copy of the core renderer.
  virtual Renderer_impl* clone() const;

  const Core_renderer& core() const { return core_; }

protected:
  Core_renderer cloned_core_() const;

private:
  Core_renderer core_;
};

class Simple_renderer_impl : public Renderer_impl {
  Q_OBJECT
public:
  using Renderer_impl::Renderer_impl;
  ~Simple_renderer_impl() override;

  RendererType rendererType() const override { return RendererType::Simple; }
  Symbol symbol(Feature* feature) const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;
  Renderer_impl* clone() const override;
};

// The feature's attributes as a core graphic for the core's choice; null
// without feature or record.
std::shared_ptr<Wexo_ostrel::Map_renderer::Graphic_base> core_graphic_of(Feature* feature);

// The public class of the core renderer's kind over it (shared, not
// copied); null for null and for kinds without a public class.
Renderer* create_renderer_from_core(const Core_renderer& core, QObject* parent);
// The dictionary renderer's implementation over a core dictionary renderer.
Renderer_impl* make_dictionary_renderer_impl(const Core_renderer& core);
// The class for the kind code over the implementation.
Renderer* create_renderer_from_impl(Renderer_impl* impl, int type, QObject* parent);

inline Core_renderer core_renderer_of(const Renderer* renderer)
{
  return renderer && renderer->getImpl() ? renderer->getImpl()->core() : nullptr;
}

} // namespace Gavlin
