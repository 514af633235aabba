// The hatch style under the change rule; colour and outline are the family's.
#include "qml_simple_fill_symbol.h"

QmlSimpleFillSymbol::QmlSimpleFillSymbol(QObject* parent) : QmlFillSymbol(parent) {}

QmlSimpleFillSymbol::QmlSimpleFillSymbol(const Gavlin::SimpleFillSymbol& symbol, QObject* parent)
    : QmlFillSymbol(parent), symbol_(symbol)
{
}

void QmlSimpleFillSymbol::emitAllChanged()
{
  QmlFillSymbol::emitAllChanged();
  emit styleChanged();
}

QmlEnums::SimpleFillSymbolStyle QmlSimpleFillSymbol::style() const
{
  return static_cast<QmlEnums::SimpleFillSymbolStyle>(symbol_.style());
}

void QmlSimpleFillSymbol::setStyle(QmlEnums::SimpleFillSymbolStyle value)
{
  if (style() == value)
    return;
  symbol_.setStyle(static_cast<Gavlin::SimpleFillSymbolStyle>(value));
  emit styleChanged();
}
