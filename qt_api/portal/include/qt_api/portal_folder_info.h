// A folder of a user's content, as the user content listing returns it.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalFolderInfo : public PortalRestValue {
public:
  PortalFolderInfo() = default;
  PortalFolderInfo(const PortalFolderInfo& other) : PortalRestValue(other) {}
  PortalFolderInfo(PortalFolderInfo&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalFolderInfo& operator=(const PortalFolderInfo& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalFolderInfo& operator=(PortalFolderInfo&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalFolderInfo() override = default;

  QString folderId() const { return item(PortalConstants::KEY_ID).toString(); }
  void setFolderId(const QString& id) { item(PortalConstants::KEY_ID).fromString(id); }
  QString title() const { return item(PortalConstants::KEY_TITLE).toString(); }
  void setTitle(const QString& title) { item(PortalConstants::KEY_TITLE).fromString(title); }
  QString username() const { return item(PortalConstants::KEY_USERNAME).toString(); }
  void setUsername(const QString& name) { item(PortalConstants::KEY_USERNAME).fromString(name); }
  QDateTime created() const { return item(PortalConstants::KEY_CREATED).toDateTime(); }
  void setCreated(const QDateTime& time) { item(PortalConstants::KEY_CREATED).fromDateTime(time); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalFolderInfo)
