// Whom an item is shared with: everyone, the organisation, and groups by
// id. Only what was set is sent.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalShareItemParameters : public PortalRestValue {
public:
  PortalShareItemParameters() = default;
  PortalShareItemParameters(const PortalShareItemParameters& other) : PortalRestValue(other) {}
  PortalShareItemParameters(PortalShareItemParameters&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalShareItemParameters& operator=(const PortalShareItemParameters& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalShareItemParameters& operator=(PortalShareItemParameters&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalShareItemParameters() override = default;

  bool everyone() const { return item(PortalConstants::KEY_EVERYONE).toBool(false); }
  void setEveryone(bool everyone) { item(PortalConstants::KEY_EVERYONE).fromBool(everyone); }
  bool org() const { return item(PortalConstants::KEY_ORG).toBool(false); }
  void setOrg(bool org) { item(PortalConstants::KEY_ORG).fromBool(org); }
  QStringList groups() const { return item(PortalConstants::KEY_GROUPS).toStringList(); }
  void setGroups(const QStringList& groups) { item(PortalConstants::KEY_GROUPS).fromStringList(groups); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalShareItemParameters)
