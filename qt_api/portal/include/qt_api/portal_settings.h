// Process-wide settings of the portal client. The portal a new Portal
// starts with is the application's choice: the library names none, so that
// nothing goes to an outside address the application did not give.
#pragma once

#include <QString>

namespace Gavlin {

class PortalSettings {
public:
  // Empty unless set (PortalConstants::DEFAULT_PORTAL_URL).
  static QString defaultPortalUrl();
  // A text without a scheme is taken as https ("portal.example" gives
  // "https://portal.example"); an empty text restores the default.
  static void setDefaultPortalUrl(const QString& url);
};

} // namespace Gavlin
