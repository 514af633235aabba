// The texts an identify's parameters give both in its request and in their
// JSON form: layer ids, the map extent, the layer mode, layer definitions
// and dynamic layer descriptions.
#pragma once

#include "qt_api/identify_parameters.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace Gavlin {

class LayerInfo;

QString join_layer_ids(const QList<int>& ids);
// xmin, ymin, xmax, ymax with six decimals, joined by ",".
QString map_extent_text(const Envelope& extent);
// "all", "visible", "top"; empty for any other value.
QString layer_mode_keyword(LayerMode mode);
// A JSON object from layer id (as text, so in text order) to definition.
QString layer_defs_json(const QMap<int, QString>& definitions);
// Each non-null description's JSON as a map.
QVariantList dynamic_layers_list(const QList<LayerInfo*>& layers);

} // namespace Gavlin
