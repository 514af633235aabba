// A relationship's related table, found among the tables of the
// geodatabase it was read for.
#include "qt_api/relationship.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"

namespace Gavlin {

GeodatabaseFeatureTable* Relationship::relatedTable() const
{
  Geodatabase* owner = geodatabase();
  if (!owner)
    return nullptr;
  for (GeodatabaseFeatureTable* table : owner->geodatabaseFeatureTables())
    if (table && table->featureServiceLayerId() == relatedTableId())
      return table;
  return nullptr;
}

} // namespace Gavlin
