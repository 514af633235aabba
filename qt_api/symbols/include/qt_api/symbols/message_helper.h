// Builders of the standard military messages: update, remove and select.
// Both symbology standards use the same keys; any other dictionary type
// value gives an empty message.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "qt_api/geometry/point.h"
#include "qt_api/symbols/message.h"
#include "qt_api/symbols/symbol_dictionary_type.h"

namespace Gavlin {

// Builds ready-made key-value messages for a MessageProcessor to process. The public builders take
// the dictionary type first, while the private 2525C ones work without it. Each call returns a
// Message by value, so the caller can change it freely before passing it on. An unknown dictionary
// type raises no error here: the empty message has no "_action", so processMessage() returns false
// for it.
class MessageHelper {
public:
  // These keys are QString objects, not compile-time constants, so another file's static
  // initialiser must not rely on them being constructed yet.
  static const QString MESSAGE_ID_PROPERTY_NAME;
  static const QString MESSAGE_WKID_PROPERTY_NAME;
  static const QString MESSAGE_WKT_PROPERTY_NAME;
  static const QString MESSAGE_ACTION_PROPERTY_NAME;
  static const QString MESSAGE_2525C_TYPE_PROPERTY_NAME;
  static const QString MESSAGE_2525C_CONTROL_POINTS_PROPERTY_NAME;

  // Points (1.5, 2) and (3, 4) read as 1.5,2;3,4 in the controlPointsText() form. That text
  // carries no spatial reference; a message naming none is read in the processor's default one.
  static Message createUpdateMessage(SymbolDictionaryType type, const QString& messageId, const QString& messageType,
                                     const QList<Point>& controlPoints);
  static Message createUpdateMessage(SymbolDictionaryType type, const QString& messageId, const QString& messageType,
                                     const QList<Point>& controlPoints, const QMap<QString, QVariant>& attributes);
  // An int picks this overload and a QString the next; a bare {} as last argument also lands here,
  // as wkid 0.
  static Message createUpdateMessage(SymbolDictionaryType type, const QString& messageId, const QString& messageType,
                                     const QList<Point>& controlPoints, const QMap<QString, QVariant>& attributes,
                                     int wkid);
  static Message createUpdateMessage(SymbolDictionaryType type, const QString& messageId, const QString& messageType,
                                     const QList<Point>& controlPoints, const QMap<QString, QVariant>& attributes,
                                     const QString& wkt);
  static Message createRemoveMessage(SymbolDictionaryType type, const QString& messageId, const QString& messageType);
  static Message createSelectMessage(SymbolDictionaryType type, const QString& messageId, const QString& messageType,
                                     bool select);

  // Control points as x,y;x,y with the shortest text that reads back to
  // the same double.
  static QString controlPointsText(const QList<Point>& controlPoints);

private:
  MessageHelper() = delete;

  // Receives no dictionary type, so the type must be checked before the call.
  static Message create2525CGenericMessage(const QString& messageId, const QString& messageType);
  static Message create2525CHighlightMessage(const QString& messageId, const QString& messageType, bool select);
  static Message create2525CRemoveMessage(const QString& messageId, const QString& messageType);
  // Has no parameter for attributes or a spatial reference; a caller that has them must set them
  // on the returned message.
  static Message create2525CUpdateMessage(const QString& messageId, const QString& messageType,
                                          const QList<Point>& controlPoints);
};

} // namespace Gavlin
