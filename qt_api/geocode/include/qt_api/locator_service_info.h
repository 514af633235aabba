// The description of a locator: its fields, single-line field, spatial
// reference, description text and properties.
#pragma once

#include "qt_api/locator_field_info.h"
#include "qt_api/spatial_reference.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace Gavlin {

class Locator_service_info_impl;
class Local_locator_impl;

class LocatorServiceInfo {
public:
  LocatorServiceInfo();
  LocatorServiceInfo(const LocatorServiceInfo& other);
  LocatorServiceInfo(LocatorServiceInfo&& other) noexcept;
  LocatorServiceInfo& operator=(const LocatorServiceInfo& other);
  LocatorServiceInfo& operator=(LocatorServiceInfo&& other) noexcept;
  ~LocatorServiceInfo();

  QString serviceDescription() const;
  QList<LocatorFieldInfo> addressFields() const;
  QList<LocatorFieldInfo> candidateFields() const;
  QList<LocatorFieldInfo> intersectionCandidateFields() const;
  LocatorFieldInfo singleLineAddressField() const;
  SpatialReference spatialReference() const;
  QMap<QString, QString> locatorProperties() const;

  // A service's description JSON. The field lists, the description and the
  // properties are always replaced; the single-line field and the spatial
  // reference only when the reply carries them.
  void fromJson(const QString& json);
  bool isEmpty() const;
  void clear();
  QString toString() const;

private:
  friend class Local_locator_impl;
  void setServiceDescription(const QString& description);
  void setAddressFields(const QList<LocatorFieldInfo>& fields);
  void setCandidateFields(const QList<LocatorFieldInfo>& fields);
  void setIntersectionCandidateFields(const QList<LocatorFieldInfo>& fields);
  void setSingleLineAddressField(const LocatorFieldInfo& field);
  void setSpatialReference(const SpatialReference& sr);

  std::unique_ptr<Locator_service_info_impl> impl_;
};

} // namespace Gavlin
