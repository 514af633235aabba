// Public renderers: the class follows the core renderer's kind, and JSON
// goes through the core renderer untouched.
#include "qt_api/renderer.h"

#include "common/exception.h"
#include "map_renderer/renderer.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

Renderer::Renderer(std::shared_ptr<mr::Renderer> core, QObject* parent) : Object(parent), core_(std::move(core)) {}

Renderer::~Renderer() = default;

Renderer* Renderer::createFromCore(const std::shared_ptr<mr::Renderer>& core, QObject* parent)
{
  if (!core)
    return nullptr;
  switch (core->renderer_type()) {
  case mr::Renderer_type::simple:
    return new SimpleRenderer(core, parent);
  case mr::Renderer_type::unique_value:
    return new UniqueValueRenderer(core, parent);
  case mr::Renderer_type::class_breaks:
    return new ClassBreaksRenderer(core, parent);
  default:
    // Dictionary and temporal renderers have no public class yet.
    return nullptr;
  }
}

Renderer* Renderer::createFromJson(const QString& json, QObject* parent)
{
  return createFromCore(mr::Renderer::create_from_JSON(json.toStdString()), parent);
}

RendererType Renderer::rendererType() const { return RendererType::Unknown; }

QString Renderer::toJson() const { return core_ ? QString::fromStdString(core_->to_JSON()) : QString(); }

bool Renderer::fromJson(const QString& json)
{
  if (!core_)
    return false;
  try {
    core_->from_JSON(json.toStdString());
    return true;
  } catch (const Wexo_ostrel::Common::Exception&) {
    return false;
  }
}

Renderer* Renderer::clone(QObject* parent) const
{
  return core_ ? createFromCore(core_->clone(), parent) : new Renderer(nullptr, parent);
}

SimpleRenderer::SimpleRenderer(QObject* parent) : SimpleRenderer(mr::Renderer::create(mr::Renderer_type::simple), parent)
{
}
SimpleRenderer::SimpleRenderer(std::shared_ptr<mr::Renderer> core, QObject* parent) : Renderer(std::move(core), parent)
{
}

UniqueValueRenderer::UniqueValueRenderer(QObject* parent)
    : UniqueValueRenderer(mr::Renderer::create(mr::Renderer_type::unique_value), parent)
{
}
UniqueValueRenderer::UniqueValueRenderer(std::shared_ptr<mr::Renderer> core, QObject* parent)
    : Renderer(std::move(core), parent)
{
}

ClassBreaksRenderer::ClassBreaksRenderer(QObject* parent)
    : ClassBreaksRenderer(mr::Renderer::create(mr::Renderer_type::class_breaks), parent)
{
}
ClassBreaksRenderer::ClassBreaksRenderer(std::shared_ptr<mr::Renderer> core, QObject* parent)
    : Renderer(std::move(core), parent)
{
}

}  // namespace Gavlin
