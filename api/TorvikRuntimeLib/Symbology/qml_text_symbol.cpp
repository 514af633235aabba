// The alignments cross as enumeration values; everything else is inline in
// the header under one change rule.
#include "qml_text_symbol.h"

// Builds QML text symbols around a symbol held by value and converts the two alignment properties
// between the QML and Gavlin enumerations. The casts carry the bare number across, so both
// enumerations must number their members alike.
QmlTextSymbol::QmlTextSymbol(QObject* parent) : QmlMarkerSymbol(parent) {}

QmlTextSymbol::QmlTextSymbol(const Gavlin::TextSymbol& symbol, QObject* parent)
    : QmlMarkerSymbol(parent), symbol_(symbol)
{
}

// Announces without comparing, for use after the symbol was changed behind the setters, for
// example through the writable rtMarkerSymbol. A property added to the class needs its signal here
// too, or bindings on it keep the old value.
void QmlTextSymbol::emitAllChanged()
{
  QmlMarkerSymbol::emitAllChanged();
  emit textChanged();
  emit sizeChanged();
  emit textColorChanged();
  emit fontFamilyChanged();
  emit boldChanged();
  emit italicChanged();
  emit underlineChanged();
  emit strikeThroughChanged();
  emit antiAliasedChanged();
  emit textOutlineWidthChanged();
  emit textOutlineColorChanged();
  emit backgroundColorChanged();
  emit rightToLeftChanged();
  emit horizontalAlignmentChanged();
  emit verticalAlignmentChanged();
}

QmlEnums::HorizontalAlignment QmlTextSymbol::horizontalAlignment() const
{
  return static_cast<QmlEnums::HorizontalAlignment>(symbol_.horizontalAlignment());
}

void QmlTextSymbol::setHorizontalAlignment(QmlEnums::HorizontalAlignment value)
{
  // The value is cast before the call because change_ deduces one type from the getter, setter and
  // value together.
  change_(&Gavlin::TextSymbol::horizontalAlignment, &Gavlin::TextSymbol::setHorizontalAlignment,
          static_cast<Gavlin::HorizontalAlignment>(value), &QmlTextSymbol::horizontalAlignmentChanged);
}

QmlEnums::VerticalAlignment QmlTextSymbol::verticalAlignment() const
{
  return static_cast<QmlEnums::VerticalAlignment>(symbol_.verticalAlignment());
}

void QmlTextSymbol::setVerticalAlignment(QmlEnums::VerticalAlignment value)
{
  change_(&Gavlin::TextSymbol::verticalAlignment, &Gavlin::TextSymbol::setVerticalAlignment,
          static_cast<Gavlin::VerticalAlignment>(value), &QmlTextSymbol::verticalAlignmentChanged);
}
