// What a publish asks for: the uploaded item, its file type, the kind of
// service to make and the publish parameters. The publish parameters are
// kept as JSON text, since the portal takes them as one text parameter.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>
#include <QVariantMap>

namespace Gavlin {

class PortalPublishItemParameters : public PortalRestValue {
public:
  PortalPublishItemParameters() = default;
  PortalPublishItemParameters(const PortalPublishItemParameters& other) : PortalRestValue(other) {}
  PortalPublishItemParameters(PortalPublishItemParameters&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalPublishItemParameters& operator=(const PortalPublishItemParameters& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalPublishItemParameters& operator=(PortalPublishItemParameters&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalPublishItemParameters() override = default;

  QString itemId() const { return item(PortalConstants::KEY_ITEM_ID).toString(); }
  void setItemId(const QString& id) { item(PortalConstants::KEY_ITEM_ID).fromString(id); }
  PortalFileType fileType() const { return item(PortalConstants::KEY_FILETYPE).toFileType(); }
  void setFileType(PortalFileType type) { item(PortalConstants::KEY_FILETYPE).fromFileType(type); }
  QString outputType() const { return item(PortalConstants::KEY_OUTPUT_TYPE).toString(); }
  void setOutputType(const QString& type) { item(PortalConstants::KEY_OUTPUT_TYPE).fromString(type); }
  // Empty for a missing or unreadable text.
  QVariantMap publishParameters() const;
  void setPublishParameters(const QVariantMap& parameters);
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalPublishItemParameters)
