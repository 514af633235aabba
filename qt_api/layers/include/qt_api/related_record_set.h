// The answer of a related-records query: per source object id, the group of
// records related to it, with the fields and spatial reference they share.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "qt_api/field.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Graphic;

// A value: copies hold clones of the graphics. A group deletes only the
// graphics nobody else has taken (no Qt parent, no graphics layer).
class RelatedRecordGroup {
public:
  RelatedRecordGroup() = default;
  RelatedRecordGroup(const RelatedRecordGroup& other);
  RelatedRecordGroup(RelatedRecordGroup&& other) noexcept;
  RelatedRecordGroup& operator=(const RelatedRecordGroup& other);
  RelatedRecordGroup& operator=(RelatedRecordGroup&& other) noexcept;
  ~RelatedRecordGroup();

  void fromJson(const QString& json);
  // −1 when the service's id does not fit an int.
  int objectId() const;
  // The service's id as read, all 64 bits of it.
  qint64 objectId64() const { return object_id_; }
  QList<Graphic*> graphics() const { return graphics_; }
  bool isEmpty() const;
  void clear();
  QString toString() const;

private:
  void release_();

  qint64 object_id_ = -1;
  QList<Graphic*> graphics_;
};

class RelatedRecordSet : public Object {
  Q_OBJECT
public:
  explicit RelatedRecordSet(QObject* parent = nullptr) : Object(parent) {}

  // Appends to what earlier reads gave.
  void fromJson(const QString& json);
  QList<Field> fields() const { return fields_; }
  QList<RelatedRecordGroup> relatedRecordGroups() const { return groups_; }
  QString geometryType() const { return geometry_type_; }
  SpatialReference spatialReference() const { return spatial_reference_; }
  QString toString() const;

private:
  QList<Field> fields_;
  QList<RelatedRecordGroup> groups_;
  QString geometry_type_;
  SpatialReference spatial_reference_;
};

} // namespace Gavlin
