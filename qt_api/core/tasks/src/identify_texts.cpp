// Identify texts shared by the request and the JSON form.
#include "identify_texts.h"

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/json_conversion.h"

#include <QStringList>

namespace Gavlin {

// Turns single identify parameters into the text or list form that the request and the JSON form
// both use, so that the two stay in step.
QString join_layer_ids(const QList<int>& ids)
{
  QStringList parts;
  for (int id : ids)
    parts.append(QString::number(id));
  return parts.join(QLatin1Char(','));
}

QString map_extent_text(const Envelope& e)
{
  // The fixed format avoids exponents, so 1.5 becomes "1.500000" and large coordinates keep all
  // their digits before the point.
  return QStringList{QString::number(e.xMin(), 'f', 6), QString::number(e.yMin(), 'f', 6),
                     QString::number(e.xMax(), 'f', 6), QString::number(e.yMax(), 'f', 6)}
      .join(QLatin1Char(','));
}

QString layer_mode_keyword(LayerMode mode)
{
  switch (mode) {
  case LayerMode::VisibleLayers:
    return QStringLiteral("visible");
  case LayerMode::TopMostLayer:
    return QStringLiteral("top");
  case LayerMode::AllLayers:
    return QStringLiteral("all");
  }
  // Reached only by a value cast from outside the enum; the request replaces the empty text with
  // "all".
  return QString();
}

QString layer_defs_json(const QMap<int, QString>& definitions)
{
  QVariantMap map;
  // Keys are sorted as text, so layer 10 comes before layer 2.
  for (auto it = definitions.cbegin(); it != definitions.cend(); ++it)
    map.insert(QString::number(it.key()), it.value());
  return variant_map_to_json(map);
}

QVariantList dynamic_layers_list(const QList<LayerInfo*>& layers)
{
  QVariantList list;
  for (LayerInfo* layer : layers)
    if (layer) {
      QVariantMap map;
      // Parsed back into a map so that each layer nests as an object, not as a quoted string.
      json_to_variant_map(map, layer->toJson());
      list.append(map);
    }
  return list;
}

} // namespace Gavlin
