// The kind decides the class; the wrapper holds a copy of the symbol with a
// core symbol of its own, so changing it leaves the symbol's holder alone.
#include "qml_symbol_factory.h"

#include "qml_picture_marker_symbol.h"
#include "qml_simple_fill_symbol.h"
#include "qml_simple_line_symbol.h"
#include "qml_simple_marker_symbol.h"
#include "qml_text_symbol.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

// Turns runtime symbols into QML wrappers in two steps: the family selects an overload, which then
// checks the exact kind and builds the matching class. JSON enters through the overload with a
// type name, is parsed, and follows the same path. Kinds without a wrapper end in null, so callers
// must test the result.
QmlSymbol* QmlSymbolFactory::create(const Gavlin::Symbol& symbol, QObject* parent)
{
  const auto category = QmlSymbol::category(static_cast<QmlEnums::SymbolType>(symbol.symbolType()));
  qCDebug(QML_SYMBOLOGY) << Q_FUNC_INFO << category;
  switch (category) {
  case QmlEnums::SymbolTypeLineSymbol:
    return create(Gavlin::LineSymbol(symbol), parent);
  case QmlEnums::SymbolTypeFillSymbol:
    return create(Gavlin::FillSymbol(symbol), parent);
  case QmlEnums::SymbolTypeMarkerSymbol:
    return create(Gavlin::MarkerSymbol(symbol), parent);
  default:
    return nullptr;
  }
}

QmlMarkerSymbol* QmlSymbolFactory::create(const Gavlin::MarkerSymbol& given, QObject* parent)
{
  // Copied once before the switch, so all three marker classes start from a detached symbol.
  const Gavlin::Symbol symbol = QmlSymbol::ownCopy(given);
  switch (symbol.symbolType()) {
  case Gavlin::SymbolType::PictureMarkerSymbol:
    return QmlObject::engineOwned(new QmlPictureMarkerSymbol(Gavlin::PictureMarkerSymbol(symbol), parent));
  case Gavlin::SymbolType::TextSymbol:
    return QmlObject::engineOwned(new QmlTextSymbol(Gavlin::TextSymbol(symbol), parent));
  case Gavlin::SymbolType::SimpleMarkerSymbol:
    return QmlObject::engineOwned(new QmlSimpleMarkerSymbol(Gavlin::SimpleMarkerSymbol(symbol), parent));
  default:
    return nullptr;
  }
}

QmlLineSymbol* QmlSymbolFactory::create(const Gavlin::LineSymbol& symbol, QObject* parent)
{
  // The kind is tested before the handle is narrowed to SimpleLineSymbol below.
  if (symbol.symbolType() != Gavlin::SymbolType::SimpleLineSymbol)
    return nullptr;
  return QmlObject::engineOwned(
      new QmlSimpleLineSymbol(Gavlin::SimpleLineSymbol(Gavlin::LineSymbol(QmlSymbol::ownCopy(symbol))), parent));
}

QmlFillSymbol* QmlSymbolFactory::create(const Gavlin::FillSymbol& symbol, QObject* parent)
{
  if (symbol.symbolType() != Gavlin::SymbolType::SimpleFillSymbol)
    return nullptr;
  return QmlObject::engineOwned(new QmlSimpleFillSymbol(Gavlin::SimpleFillSymbol(QmlSymbol::ownCopy(symbol)), parent));
}

QmlSymbol* QmlSymbolFactory::create(const QString& typeName, const QVariantMap& json, QObject* parent)
{
  qCDebug(QML_SYMBOLOGY) << Q_FUNC_INFO << typeName << json;
  // The gate is narrower than the handle overloads: "TextSymbol" stops here with null, although a
  // text symbol passed as a handle gets a wrapper.
  if (!isSymbol(typeName))
    return nullptr;
  // The map's colours are normalised during parsing. JSON that yields a kind without a family
  // gives null here too.
  return create(QmlSymbol::rtSymbol(json), parent);
}

const QStringList& QmlSymbolFactory::symbolTypes()
{
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const QStringList names{QStringLiteral("SimpleMarkerSymbol"), QStringLiteral("SimpleLineSymbol"),
                                 QStringLiteral("SimpleFillSymbol")};
  return names;
}

bool QmlSymbolFactory::isSymbol(const QString& typeName) { return symbolTypes().contains(typeName); }
