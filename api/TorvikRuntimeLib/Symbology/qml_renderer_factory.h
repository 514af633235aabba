// Picks the QML wrapper class of a renderer's own kind, for drawing infos,
// graphics layers and the runtime's createObject. The wrapper refers to
// the renderer and does not own it.
#pragma once

#include <QString>
#include <QVariantMap>

class QObject;
class QmlRenderer;

namespace Gavlin {
class Renderer;
}

class QmlRendererFactory {
public:
  QmlRendererFactory() = delete;
  // Case-sensitive: only "Renderer".
  static bool isRenderer(const QString& typeName);
  // Null for null and for kinds without a wrapper.
  static QmlRenderer* create(Gavlin::Renderer* renderer, QObject* parent);
  // The renderer the JSON describes, owned by the wrapper made for it.
  static QmlRenderer* create(const QString& typeName, const QVariantMap& json, QObject* parent);
};
