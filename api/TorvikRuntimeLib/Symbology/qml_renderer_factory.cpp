// The kind decides the class. A renderer made here from JSON has nobody
// else to own it, so its wrapper becomes its Qt parent.
#include "qml_renderer_factory.h"

#include "qml_class_breaks_renderer.h"
#include "qml_simple_renderer.h"
#include "qml_unique_value_renderer.h"

#include <qt_api/symbols/class_breaks_renderer.h>
#include <qt_api/symbols/unique_value_renderer.h>

bool QmlRendererFactory::isRenderer(const QString& typeName) { return typeName == QLatin1String("Renderer"); }

QmlRenderer* QmlRendererFactory::create(Gavlin::Renderer* renderer, QObject* parent)
{
  if (!renderer)
    return nullptr;
  switch (renderer->rendererType()) {
  case Gavlin::RendererType::Simple:
    if (auto* simple = qobject_cast<Gavlin::SimpleRenderer*>(renderer))
      return QmlObject::getWrapper<Gavlin::SimpleRenderer, QmlSimpleRenderer>(simple, parent);
    return nullptr;
  case Gavlin::RendererType::UniqueValue:
    if (auto* unique = qobject_cast<Gavlin::UniqueValueRenderer*>(renderer))
      return QmlObject::getWrapper<Gavlin::UniqueValueRenderer, QmlUniqueValueRenderer>(unique, parent);
    return nullptr;
  case Gavlin::RendererType::ClassBreak:
    if (auto* breaks = qobject_cast<Gavlin::ClassBreaksRenderer*>(renderer))
      return QmlObject::getWrapper<Gavlin::ClassBreaksRenderer, QmlClassBreaksRenderer>(breaks, parent);
    return nullptr;
  default:
    return nullptr;
  }
}

QmlRenderer* QmlRendererFactory::create(const QString& typeName, const QVariantMap& json, QObject* parent)
{
  if (!isRenderer(typeName))
    return nullptr;
  Gavlin::Renderer* renderer = QmlRenderer::rtRenderer(json);
  QmlRenderer* wrapper = create(renderer, parent);
  if (!wrapper) {
    delete renderer;
    return nullptr;
  }
  renderer->setParent(wrapper);
  return wrapper;
}
