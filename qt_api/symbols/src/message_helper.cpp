// The standard military messages, built over the message value.
#include "qt_api/symbols/message_helper.h"

#include <QLocale>

namespace Gavlin {

// Builds messages by setting an id, a type and usually an action on a Message; updates also get
// control points and, on request, attributes and a spatial reference. The create2525C functions do
// the work. The functions taking a dictionary type check it first and return an empty message for
// one they do not support, so callers can test isEmpty(). The longer createUpdateMessage()
// overloads with a wkid or a wkt extend the result of the one with attributes.
const QString MessageHelper::MESSAGE_ID_PROPERTY_NAME = QStringLiteral("_id");
const QString MessageHelper::MESSAGE_WKID_PROPERTY_NAME = QStringLiteral("_wkid");
const QString MessageHelper::MESSAGE_WKT_PROPERTY_NAME = QStringLiteral("_wkt");
const QString MessageHelper::MESSAGE_ACTION_PROPERTY_NAME = QStringLiteral("_action");
const QString MessageHelper::MESSAGE_2525C_TYPE_PROPERTY_NAME = QStringLiteral("_type");
const QString MessageHelper::MESSAGE_2525C_CONTROL_POINTS_PROPERTY_NAME = QStringLiteral("_control_points");

namespace {
// Both kinds go through the same 2525C builders and get the same keys, so the message does not
// record which dictionary was asked for.
bool known_type(SymbolDictionaryType type)
{
  return type == SymbolDictionaryType::Mil2525C || type == SymbolDictionaryType::App6B;
}
} // namespace

// Gives x,y pairs joined by semicolons: (1.5, 2) and (3, 4) become "1.5,2;3,4", and an empty list
// gives an empty text. QString::number() ignores the user's locale, so a decimal comma cannot be
// mistaken for the separator.
QString MessageHelper::controlPointsText(const QList<Point>& controlPoints)
{
  // Coordinates are often projected metres: six digits would move a
  // point by tens of metres, so each number is written to read back exactly.
  QString text;
  for (int i = 0; i < controlPoints.size(); ++i) {
    if (i)
      text += QLatin1Char(';');
    text += QString::number(controlPoints[i].x(), 'g', QLocale::FloatingPointShortest) + QLatin1Char(',') +
            QString::number(controlPoints[i].y(), 'g', QLocale::FloatingPointShortest);
  }
  return text;
}

// Sets no "_action"; MessageProcessor::processMessage() returns false for a message without one,
// so it has to be added before sending.
Message MessageHelper::create2525CGenericMessage(const QString& messageId, const QString& messageType)
{
  Message message;
  message.setMessageId(messageId);
  message.setProperty(MESSAGE_2525C_TYPE_PROPERTY_NAME, messageType);
  return message;
}

Message MessageHelper::create2525CHighlightMessage(const QString& messageId, const QString& messageType, bool select)
{
  Message message = create2525CGenericMessage(messageId, messageType);
  message.setProperty(MESSAGE_ACTION_PROPERTY_NAME, select ? QStringLiteral("select") : QStringLiteral("un-select"));
  return message;
}

Message MessageHelper::create2525CRemoveMessage(const QString& messageId, const QString& messageType)
{
  Message message = create2525CGenericMessage(messageId, messageType);
  message.setProperty(MESSAGE_ACTION_PROPERTY_NAME, QStringLiteral("remove"));
  return message;
}

Message MessageHelper::create2525CUpdateMessage(const QString& messageId, const QString& messageType,
                                                const QList<Point>& controlPoints)
{
  Message message = create2525CGenericMessage(messageId, messageType);
  message.setProperty(MESSAGE_ACTION_PROPERTY_NAME, QStringLiteral("update"));
  // Set for an empty list too, so an update has this key even when its text is empty.
  message.setProperty(MESSAGE_2525C_CONTROL_POINTS_PROPERTY_NAME, controlPointsText(controlPoints));
  return message;
}

Message MessageHelper::createUpdateMessage(SymbolDictionaryType type, const QString& messageId,
                                           const QString& messageType, const QList<Point>& controlPoints)
{
  return known_type(type) ? create2525CUpdateMessage(messageId, messageType, controlPoints) : Message();
}

Message MessageHelper::createUpdateMessage(SymbolDictionaryType type, const QString& messageId,
                                           const QString& messageType, const QList<Point>& controlPoints,
                                           const QMap<QString, QVariant>& attributes)
{
  if (!known_type(type))
    return Message();
  Message message = create2525CUpdateMessage(messageId, messageType, controlPoints);
  // Attributes go in front of the values set above rather than replacing them: one named "_action"
  // becomes the value property() returns, with "update" still held behind it.
  message.addProperties(attributes);
  return message;
}

Message MessageHelper::createUpdateMessage(SymbolDictionaryType type, const QString& messageId,
                                           const QString& messageType, const QList<Point>& controlPoints,
                                           const QMap<QString, QVariant>& attributes, int wkid)
{
  Message message = createUpdateMessage(type, messageId, messageType, controlPoints, attributes);
  // Empty here means the type was refused, and setting the wkid anyway would hide that from the
  // caller. An accepted message holds at least "_id". setProperty() removes a "_wkid" that came
  // with the attributes, so the argument wins.
  if (!message.isEmpty())
    message.setProperty(MESSAGE_WKID_PROPERTY_NAME, wkid);
  return message;
}

Message MessageHelper::createUpdateMessage(SymbolDictionaryType type, const QString& messageId,
                                           const QString& messageType, const QList<Point>& controlPoints,
                                           const QMap<QString, QVariant>& attributes, const QString& wkt)
{
  Message message = createUpdateMessage(type, messageId, messageType, controlPoints, attributes);
  // The same test as for the wkid. Only "_wkt" is replaced, so a "_wkid" among the attributes
  // stays beside it.
  if (!message.isEmpty())
    message.setProperty(MESSAGE_WKT_PROPERTY_NAME, wkt);
  return message;
}

Message MessageHelper::createRemoveMessage(SymbolDictionaryType type, const QString& messageId,
                                           const QString& messageType)
{
  return known_type(type) ? create2525CRemoveMessage(messageId, messageType) : Message();
}

// Deselecting is a message of its own: with select false, the action under the same id and type is
// "un-select".
Message MessageHelper::createSelectMessage(SymbolDictionaryType type, const QString& messageId,
                                           const QString& messageType, bool select)
{
  return known_type(type) ? create2525CHighlightMessage(messageId, messageType, select) : Message();
}

} // namespace Gavlin
