// One resource of the portal's resource listing: its key, size in bytes
// and creation time.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalResourceInfo : public PortalRestValue {
public:
  PortalResourceInfo() = default;
  PortalResourceInfo(const PortalResourceInfo& other) : PortalRestValue(other) {}
  PortalResourceInfo(PortalResourceInfo&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalResourceInfo& operator=(const PortalResourceInfo& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalResourceInfo& operator=(PortalResourceInfo&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalResourceInfo() override = default;

  QString key() const { return item(PortalConstants::KEY_KEY).toString(); }
  void setKey(const QString& key) { item(PortalConstants::KEY_KEY).fromString(key); }
  qint64 size() const { return item(PortalConstants::KEY_SIZE).toLongLong(0); }
  void setSize(qint64 size) { item(PortalConstants::KEY_SIZE).fromLongLong(size); }
  QDateTime created() const { return item(PortalConstants::KEY_CREATED).toDateTime(); }
  void setCreated(const QDateTime& time) { item(PortalConstants::KEY_CREATED).fromDateTime(time); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalResourceInfo)
