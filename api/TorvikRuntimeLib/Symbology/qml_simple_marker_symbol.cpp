// Style, size and colour under the change rule; the outline always set.
#include "qml_simple_marker_symbol.h"

#include "qml_simple_line_symbol.h"

// Wraps a simple marker held by value and adds style, size, colour and outline to the inherited
// marker properties. Setting the size signals sizeChanged alone, not the inherited width and
// height signals. The outline is copied in both directions, so a change to an outline that was
// read reaches the marker only when it is assigned back.
QmlSimpleMarkerSymbol::QmlSimpleMarkerSymbol(QObject* parent) : QmlMarkerSymbol(parent) {}

QmlSimpleMarkerSymbol::QmlSimpleMarkerSymbol(const Gavlin::SimpleMarkerSymbol& symbol, QObject* parent)
    : QmlMarkerSymbol(parent), symbol_(symbol)
{
}

void QmlSimpleMarkerSymbol::emitAllChanged()
{
  QmlMarkerSymbol::emitAllChanged();
  emit sizeChanged();
  emit styleChanged();
  emit colorChanged();
  emit outlineChanged();
}

QmlEnums::SimpleMarkerSymbolStyle QmlSimpleMarkerSymbol::style() const
{
  return static_cast<QmlEnums::SimpleMarkerSymbolStyle>(symbol_.style());
}

void QmlSimpleMarkerSymbol::setStyle(QmlEnums::SimpleMarkerSymbolStyle value)
{
  if (style() == value)
    return;
  symbol_.setStyle(static_cast<Gavlin::SimpleMarkerSymbolStyle>(value));
  emit styleChanged();
}

void QmlSimpleMarkerSymbol::setSize(int value)
{
  if (size() == value)
    return;
  symbol_.setSize(value);
  emit sizeChanged();
}

void QmlSimpleMarkerSymbol::setColor(const QColor& value)
{
  if (color() == value)
    return;
  symbol_.setColor(value);
  emit colorChanged();
}

QmlSimpleLineSymbol* QmlSimpleMarkerSymbol::outline() const
{
  // ownCopy returns a plain Symbol, so the handle is narrowed in steps to the type the wrapper
  // takes.
  return engineOwned(
      new QmlSimpleLineSymbol(Gavlin::SimpleLineSymbol(Gavlin::LineSymbol(ownCopy(symbol_.outline()))), nullptr));
}

void QmlSimpleMarkerSymbol::setOutline(QmlSimpleLineSymbol* outline)
{
  if (outline) {
    symbol_.setOutline(Gavlin::SimpleLineSymbol(outline->rtLineSymbol()));
  } else {
    setPropertyNullWarning(QStringLiteral("outline"));
    symbol_.setOutline(Gavlin::SimpleLineSymbol());
  }
  // Sent even when an equal line is assigned, since nothing compares the two.
  emit outlineChanged();
}
