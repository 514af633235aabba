// A solver message: a plain value over its record.
#include "qt_api/tn_message.h"

#include "qt_api/json_conversion.h"

#include <QVariantMap>

namespace Gavlin {

// Holds one solver message, a type number and a text, which the public class reads through
// impl_.read() and changes through impl_.write().
struct TN_message_impl {
  int type = 0;
  QString description;
};

TNMessage::TNMessage() = default;

TNMessage::TNMessage(const int& type, const QString& description)
{
  impl_.write().type = type;
  impl_.write().description = description;
}

TNMessage::TNMessage(const TNMessage& other) = default;
TNMessage::TNMessage(TNMessage&& other) noexcept = default;
TNMessage& TNMessage::operator=(const TNMessage& other) = default;
TNMessage& TNMessage::operator=(TNMessage&& other) noexcept = default;
TNMessage::~TNMessage() = default;

int TNMessage::type() const { return impl_.read().type; }
QString TNMessage::description() const { return impl_.read().description; }

bool TNMessage::operator==(const TNMessage& other) const
{
  return description() == other.description() && type() == other.type();
}

// The type plays no part: a message of type 3 without text is empty.
bool TNMessage::isEmpty() const { return description().isEmpty(); }

void TNMessage::clear()
{
  // Only the text goes; a type of 3 stays 3. Without a record there is no text to clear.
  if (impl_.has_record())
    impl_.write().description.clear();
}

void TNMessage::fromJson(const QString& json)
{
  // Both fields are overwritten: a key missing from the JSON does not keep its former value, and a
  // missing description becomes empty.
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_.write().type = variant_to_int(map.value(QStringLiteral("type")));
  impl_.write().description = map.value(QStringLiteral("description")).toString();
}

QString TNMessage::toString() const
{
  return QStringLiteral("TNMessage [type=") + QString::number(type()) + QStringLiteral(", description=") +
         description() + QLatin1Char(']');
}

} // namespace Gavlin
