// The symbol a wrapper property receives: the wrapper's own symbol, or, for
// null, the empty symbol after the owner's null-value warning. Shared by the
// position display and the position layer, whose symbol setters all take
// this rule.
#pragma once

#include "qml_symbol.h"

#include <TorvikRuntimeLib/Core/qml_object.h>

inline Gavlin::MarkerSymbol markerSymbolOf(QmlObject* owner, const QmlMarkerSymbol* symbol, const char* property)
{
  if (symbol)
    return symbol->rtMarkerSymbol();
  owner->setPropertyNullWarning(QString::fromLatin1(property));
  return Gavlin::MarkerSymbol();
}

inline Gavlin::LineSymbol lineSymbolOf(QmlObject* owner, const QmlLineSymbol* symbol, const char* property)
{
  if (symbol)
    return symbol->rtLineSymbol();
  owner->setPropertyNullWarning(QString::fromLatin1(property));
  return Gavlin::LineSymbol();
}

inline Gavlin::FillSymbol fillSymbolOf(QmlObject* owner, const QmlFillSymbol* symbol, const char* property)
{
  if (symbol)
    return symbol->rtFillSymbol();
  owner->setPropertyNullWarning(QString::fromLatin1(property));
  return Gavlin::FillSymbol();
}
