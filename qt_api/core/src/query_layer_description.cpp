// The operations a query uses on the dynamic layer description it carries,
// until the public layers install theirs.
#include "qt_api/internal/query_layer_description.h"

namespace Gavlin {

namespace {

Query_layer_description& installed()
{
  static Query_layer_description operations{[](const DynamicLayerInfo*) -> DynamicLayerInfo* { return nullptr; },
                                            [](DynamicLayerInfo*) {}, [](const DynamicLayerInfo*) { return QString(); },
                                            [](const QString&, QObject*) -> DynamicLayerInfo* { return nullptr; }};
  return operations;
}

} // namespace

const Query_layer_description& query_layer_description() { return installed(); }

void install_query_layer_description(const Query_layer_description& operations) { installed() = operations; }

} // namespace Gavlin
