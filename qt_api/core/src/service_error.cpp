// ServiceError to and from the services' error JSON.
#include "qt_api/service_error.h"

#include "qt_api/json_conversion.h"

#include <QStringList>

namespace Gavlin {

ServiceError::ServiceError(const int& code, const QString& message, const QString& details)
    : code_(code), message_(message), details_(details)
{
}

bool ServiceError::isEmpty() const { return code_ == -1 && message_.isEmpty() && details_.isEmpty(); }

void ServiceError::clear()
{
  code_ = -1;
  message_.clear();
  details_.clear();
}

QString ServiceError::toJson() const
{
  QVariantMap error;
  error.insert(QStringLiteral("code"), code_);
  error.insert(QStringLiteral("message"), message_);
  error.insert(QStringLiteral("details"), details_);
  QVariantMap outer;
  outer.insert(QStringLiteral("error"), error);
  return variant_map_to_json(outer);
}

void ServiceError::fromJson(const QString& json)
{
  clear();
  // Only the "error" member is made into variants: answers of many
  // megabytes are checked this way before anything else reads them.
  QVariant member;
  if (!json_member_to_variant(member, json, QStringLiteral("error")))
    return;
  const QVariantMap error = member.toMap();
  if (error.contains(QStringLiteral("code")))
    // A code no int holds, like a null one, is an error of no known code
    // (0), never the code it wraps onto, nor the -1 of no error at all: an
    // answer holding an error member is an error.
    code_ = variant_to_int(error.value(QStringLiteral("code")), 0);
  if (error.contains(QStringLiteral("message")))
    message_ = error.value(QStringLiteral("message")).toString();
  else if (error.contains(QStringLiteral("description")))
    message_ = error.value(QStringLiteral("description")).toString();
  if (error.contains(QStringLiteral("details")))
    details_ = error.value(QStringLiteral("details")).toStringList().join(QLatin1Char(' '));
}

} // namespace Gavlin
