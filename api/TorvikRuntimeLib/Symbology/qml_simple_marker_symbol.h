// QML's simple marker: a geometric shape of one colour and size with an
// outline.
#pragma once

#include "qml_symbol.h"

#include <qt_api/symbols/simple_symbols.h>

class QmlSimpleLineSymbol;

class QmlSimpleMarkerSymbol : public QmlMarkerSymbol {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::SimpleMarkerSymbolStyle style READ style WRITE setStyle NOTIFY styleChanged)
  Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(QmlSimpleLineSymbol* outline READ outline WRITE setOutline NOTIFY outlineChanged)
  Q_CLASSINFO("DefaultProperty", "outline")

public:
  explicit QmlSimpleMarkerSymbol(QObject* parent = nullptr);
  QmlSimpleMarkerSymbol(const Gavlin::SimpleMarkerSymbol& symbol, QObject* parent);

  const Gavlin::MarkerSymbol& rtMarkerSymbol() const override { return symbol_; }
  Gavlin::MarkerSymbol& rtMarkerSymbol() override { return symbol_; }
  void emitAllChanged() override;

  QmlEnums::SimpleMarkerSymbolStyle style() const;
  void setStyle(QmlEnums::SimpleMarkerSymbolStyle value);
  int size() const { return symbol_.size(); }
  void setSize(int value);
  QColor color() const { return symbol_.color(); }
  void setColor(const QColor& value);
  // A new wrapper owned by the QML engine, over a copy of the outline.
  QmlSimpleLineSymbol* outline() const;
  // Null: the warning and a default line.
  void setOutline(QmlSimpleLineSymbol* outline);

signals:
  void sizeChanged();
  void styleChanged();
  void colorChanged();
  void outlineChanged();

private:
  Gavlin::SimpleMarkerSymbol symbol_;
};
