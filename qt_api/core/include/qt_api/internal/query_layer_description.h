// A query may carry the description of a dynamic layer (DynamicLayerInfo, a
// class of the public layers, which sit above the core). The query copies,
// writes, reads and frees it through these operations, which the layers
// install when the program holds them; until then a query keeps no such
// description (clone and read give null, writing gives an empty text).
#pragma once

#include <QString>

class QObject;

namespace Gavlin {

class DynamicLayerInfo;

struct Query_layer_description {
  // A copy without Qt parent, owned by the caller.
  DynamicLayerInfo* (*clone)(const DynamicLayerInfo* info);
  // Deletes a description that has no Qt parent; one with a parent is left
  // to it.
  void (*release)(DynamicLayerInfo* info);
  QString (*to_json)(const DynamicLayerInfo* info);
  // A new description read from JSON, a Qt child of `parent`.
  DynamicLayerInfo* (*from_json)(const QString& json, QObject* parent);
};

// The installed operations (never null members). Installing happens during
// static initialisation, before any query is made.
const Query_layer_description& query_layer_description();
void install_query_layer_description(const Query_layer_description& operations);

} // namespace Gavlin
