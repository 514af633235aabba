// QML's simple line: a line of one colour and width in a dash style.
#pragma once

#include "qml_symbol.h"

#include <qt_api/symbols/simple_symbols.h>

// Keeps a simple line by value and shows it to the base class as a LineSymbol, so inherited width,
// colour and JSON code works on symbol_ itself.
class QmlSimpleLineSymbol : public QmlLineSymbol {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::SimpleLineSymbolStyle style READ style WRITE setStyle NOTIFY styleChanged)

public:
  explicit QmlSimpleLineSymbol(QObject* parent = nullptr);
  QmlSimpleLineSymbol(const Gavlin::SimpleLineSymbol& symbol, QObject* parent);

  const Gavlin::LineSymbol& rtLineSymbol() const override { return symbol_; }
  Gavlin::LineSymbol& rtLineSymbol() override { return symbol_; }
  // Gives the line with its concrete type; the reference is valid only while the wrapper lives.
  const Gavlin::SimpleLineSymbol& rtSimpleLineSymbol() const { return symbol_; }
  void emitAllChanged() override;

  QmlEnums::SimpleLineSymbolStyle style() const;
  void setStyle(QmlEnums::SimpleLineSymbolStyle value);

signals:
  void styleChanged();

private:
  Gavlin::SimpleLineSymbol symbol_;
};
