// JSON writes go through a probe renderer that tells the kind of the text
// and is freed at once; the wrapped renderer is then reloaded in place, so
// layers that draw with it keep it.
#include "qml_renderer.h"

#include "qml_symbol.h"
#include "qml_symbol_factory.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <exception>
#include <memory>

QmlRenderer::QmlRenderer(QObject* parent) : QmlObject(parent) {}

QString QmlRenderer::toJsonString() const
{
  const Gavlin::Renderer* renderer = rtRenderer();
  return renderer ? renderer->toJson() : QString();
}

void QmlRenderer::setJson(const QVariantMap& json)
{
  const QString text = JsonUtility::toString(json);
  const std::unique_ptr<Gavlin::Renderer> probe(Gavlin::Renderer::createFromJson(text, nullptr));
  Gavlin::Renderer* renderer = rtRenderer();
  if (!probe || !renderer)
    return;
  const auto given = static_cast<QmlEnums::RendererType>(probe->rendererType());
  if (given != QmlEnums::RendererTypeNoType && given != rendererType()) {
    qCWarning(QML_SYMBOLOGY) << Q_FUNC_INFO << "Incompatible renderer for" << objectTypeName() << "type"
                             << enumValueName(&QmlEnums::staticMetaObject, "RendererType", rendererType())
                             << "from type" << enumValueName(&QmlEnums::staticMetaObject, "RendererType", given)
                             << json;
    return;
  }
  try {
    renderer->fromJson(text);
  } catch (const std::exception& e) {
    // The renderer keeps what was read before the error.
    qCWarning(QML_SYMBOLOGY) << Q_FUNC_INFO << "Renderer JSON not fully read:" << e.what();
  }
  clearCaches();
  emitAllChanged();
}

void QmlRenderer::componentComplete()
{
  QmlObject::componentComplete();
  const QList<QPointer<QmlObject>> declared = std::move(declared_);
  declared_.clear();
  for (const QPointer<QmlObject>& record : declared)
    if (record)
      addRecord(record);
}

void QmlRenderer::appendOrDefer(QmlObject* record)
{
  if (isDeclaring() && record)
    declared_.append(record);
  else
    addRecord(record);
}

QmlEnums::RendererType QmlRenderer::rendererType() const
{
  const Gavlin::Renderer* renderer = rtRenderer();
  return renderer ? static_cast<QmlEnums::RendererType>(renderer->rendererType()) : QmlEnums::RendererTypeNoType;
}

QmlSymbol* QmlRenderer::featureSymbol(QmlFeature* feature) const
{
  const Gavlin::Renderer* renderer = rtRenderer();
  if (!renderer)
    return nullptr;
  return QmlSymbolFactory::create(renderer->symbol(feature ? feature->rtFeature() : nullptr), nullptr);
}

Gavlin::Renderer* QmlRenderer::rtRenderer(const QVariantMap& json)
{
  return Gavlin::Renderer::createFromJson(JsonUtility::toString(json), nullptr);
}

QVariantMap QmlRenderer::toVariantMap(const Gavlin::Renderer* renderer)
{
  return renderer ? JsonUtility::toVariantMap(renderer->toJson()) : QVariantMap();
}
