// The private side of a feature set: its members, and the graphics it read
// itself as its Qt children.
#pragma once

#include <QList>
#include <QMap>
#include <QVariant>

#include "qt_api/field.h"
#include "qt_api/geometry.h"
#include "qt_api/graphic.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Feature_set_impl : public Object_impl {
  Q_OBJECT
public:
  using Object_impl::Object_impl;

  // Replaces what the set read before with the query answer's keys and at
  // most maximum non-empty features (negative: all); unreadable text reads
  // as an empty answer.
  void read_json(const QString& json, int maximum);
  // Deletes the graphics this set read that no layer has taken since.
  void release_read_graphics();

  QList<Graphic*> graphics;
  QList<Field> fields;
  QList<qint64> object_ids;
  QString object_id_field_name;
  SpatialReference spatial_reference;
  GeometryType geometry_type = GeometryType::Geometry;
  QString display_field_name;
  QMap<QString, QVariant> field_aliases;
  int count = -1;
};

// 0 when the value is missing or cannot convert; an int is taken as it is.
int json_int(const QVariant& value);
// The "fields" of a query answer in their order; a field of type object id
// names the object-id field (a later one wins).
QList<Field> read_fields(const QVariantList& fields, QString& object_id_field_name);
// Owned graphics are those still parented to owner and outside any layer.
bool is_releasable(const Graphic* graphic, const QObject* owner);

}  // namespace Gavlin
