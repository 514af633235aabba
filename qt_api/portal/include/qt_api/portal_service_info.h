// One service a publish made, as the publish answer lists it.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>
#include <QUrl>

namespace Gavlin {

class PortalServiceInfo : public PortalRestValue {
public:
  PortalServiceInfo() = default;
  PortalServiceInfo(const PortalServiceInfo& other) : PortalRestValue(other) {}
  PortalServiceInfo(PortalServiceInfo&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalServiceInfo& operator=(const PortalServiceInfo& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalServiceInfo& operator=(PortalServiceInfo&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalServiceInfo() override = default;

  // The URLs are kept as their texts.
  QUrl serviceUrl() const { return QUrl(item(PortalConstants::KEY_SERVICEURL).toString()); }
  void setServiceUrl(const QUrl& url) { item(PortalConstants::KEY_SERVICEURL).fromString(url.toString()); }
  QUrl encodedServiceUrl() const { return QUrl(item(PortalConstants::KEY_ENCODED_SERVICE_URL).toString()); }
  void setEncodedServiceUrl(const QUrl& url)
  {
    item(PortalConstants::KEY_ENCODED_SERVICE_URL).fromString(url.toString());
  }
  QString serviceItemId() const { return item(PortalConstants::KEY_SERVICE_ITEM_ID).toString(); }
  void setServiceItemId(const QString& id) { item(PortalConstants::KEY_SERVICE_ITEM_ID).fromString(id); }
  QString serviceType() const { return item(PortalConstants::KEY_TYPE).toString(); }
  void setServiceType(const QString& type) { item(PortalConstants::KEY_TYPE).fromString(type); }
  QString jobId() const { return item(PortalConstants::KEY_JOB_ID).toString(); }
  void setJobId(const QString& id) { item(PortalConstants::KEY_JOB_ID).fromString(id); }
  int size() const { return item(PortalConstants::KEY_SIZE).toInt(PortalConstants::DEFAULT_SIZE); }
  void setSize(int size) { item(PortalConstants::KEY_SIZE).fromInt(size); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalServiceInfo)
