// The line style under the change rule; width and colour are the family's.
#include "qml_simple_line_symbol.h"

// Adds the dash style to the width and colour handling of QmlLineSymbol. Style values cross
// between the QML enum and the runtime enum by plain casts, so both enums must keep the same
// numbers.
QmlSimpleLineSymbol::QmlSimpleLineSymbol(QObject* parent) : QmlLineSymbol(parent) {}

QmlSimpleLineSymbol::QmlSimpleLineSymbol(const Gavlin::SimpleLineSymbol& symbol, QObject* parent)
    : QmlLineSymbol(parent), symbol_(symbol)
{
}

void QmlSimpleLineSymbol::emitAllChanged()
{
  QmlLineSymbol::emitAllChanged();
  emit styleChanged();
}

QmlEnums::SimpleLineSymbolStyle QmlSimpleLineSymbol::style() const
{
  return static_cast<QmlEnums::SimpleLineSymbolStyle>(symbol_.style());
}

void QmlSimpleLineSymbol::setStyle(QmlEnums::SimpleLineSymbolStyle value)
{
  if (style() == value)
    return;
  symbol_.setStyle(static_cast<Gavlin::SimpleLineSymbolStyle>(value));
  emit styleChanged();
}
