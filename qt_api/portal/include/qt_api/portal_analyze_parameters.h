// What an analysis of an uploaded file asks for: the item (under the key
// "itemid", as the portal's analysis takes it) and its file type.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalAnalyzeParameters : public PortalRestValue {
public:
  PortalAnalyzeParameters() = default;
  PortalAnalyzeParameters(const PortalAnalyzeParameters& other) : PortalRestValue(other) {}
  PortalAnalyzeParameters(PortalAnalyzeParameters&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalAnalyzeParameters& operator=(const PortalAnalyzeParameters& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalAnalyzeParameters& operator=(PortalAnalyzeParameters&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalAnalyzeParameters() override = default;

  QString itemId() const { return item(PortalConstants::KEY_ITEMID).toString(); }
  void setItemId(const QString& id) { item(PortalConstants::KEY_ITEMID).fromString(id); }
  PortalFileType fileType() const { return item(PortalConstants::KEY_FILETYPE).toFileType(); }
  void setFileType(PortalFileType type) { item(PortalConstants::KEY_FILETYPE).fromFileType(type); }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalAnalyzeParameters)
