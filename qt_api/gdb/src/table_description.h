// The layer description of a table that a file holds without one: files
// written by other programs (a GeoPackage) keep only their tables, and the
// public table reads its schema from a layer description.
#pragma once

#include "map_renderer/feature_cache.h"

#include <QString>

namespace Gavlin {

// Layer JSON (id, name, type, geometry type, object-id field, fields,
// extent with spatial reference) made from the source's table definition;
// id is the table's place in its geodatabase. Read-only: capabilities
// "Query".
QString describe_table(const Wexo_ostrel::Map_renderer::Feature_cache::Data_source& source, int id);

} // namespace Gavlin
