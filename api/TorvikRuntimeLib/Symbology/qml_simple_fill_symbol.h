// QML's simple fill: one colour in a hatch style, with an outline.
#pragma once

#include "qml_symbol.h"

#include <qt_api/symbols/simple_symbols.h>

// Holds a simple fill by value and hands it to the base classes through the two rtFillSymbol
// overrides, so inherited colour, outline and JSON writes land in symbol_. Only the hatch style,
// with its own notify signal, is added here.
class QmlSimpleFillSymbol : public QmlFillSymbol {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::SimpleFillSymbolStyle style READ style WRITE setStyle NOTIFY styleChanged)

public:
  explicit QmlSimpleFillSymbol(QObject* parent = nullptr);
  QmlSimpleFillSymbol(const Gavlin::SimpleFillSymbol& symbol, QObject* parent);

  const Gavlin::FillSymbol& rtFillSymbol() const override { return symbol_; }
  Gavlin::FillSymbol& rtFillSymbol() override { return symbol_; }
  void emitAllChanged() override;

  QmlEnums::SimpleFillSymbolStyle style() const;
  void setStyle(QmlEnums::SimpleFillSymbolStyle value);

signals:
  void styleChanged();

private:
  Gavlin::SimpleFillSymbol symbol_;
};
