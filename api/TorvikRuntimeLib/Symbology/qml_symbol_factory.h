// Picks the QML wrapper class of a symbol's own kind: every symbol the
// plug-in hands to QML (renderer symbols, outlines, records) is made here,
// a new wrapper over a copy, owned by the QML engine.
#pragma once

#include <qt_api/symbols/symbol.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QObject;
class QmlSymbol;
class QmlMarkerSymbol;
class QmlLineSymbol;
class QmlFillSymbol;

class QmlSymbolFactory {
public:
  QmlSymbolFactory() = delete;
  // Null for kinds without a wrapper (composite, texture font, picture
  // fill, the plain families).
  static QmlSymbol* create(const Gavlin::Symbol& symbol, QObject* parent);
  static QmlMarkerSymbol* create(const Gavlin::MarkerSymbol& symbol, QObject* parent);
  static QmlLineSymbol* create(const Gavlin::LineSymbol& symbol, QObject* parent);
  static QmlFillSymbol* create(const Gavlin::FillSymbol& symbol, QObject* parent);
  // The type name only gates (isSymbol); the class made follows the JSON.
  static QmlSymbol* create(const QString& typeName, const QVariantMap& json, QObject* parent);
  // Case-sensitive: the QML names of the three simple symbols.
  static bool isSymbol(const QString& typeName);
  static const QStringList& symbolTypes();
};
