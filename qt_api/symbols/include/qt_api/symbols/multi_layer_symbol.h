// A layered symbol read from its JSON; it has no properties of its own.
#pragma once

#include "qt_api/symbols/symbol.h"

namespace Gavlin {

class MultiLayerSymbol : public Symbol {
public:
  // A new single-part layered symbol.
  MultiLayerSymbol();
  // Errors of the core reader (text that is no JSON object) leave the
  // constructor.
  explicit MultiLayerSymbol(const QString& json);
  explicit MultiLayerSymbol(Symbol_impl* impl);
  MultiLayerSymbol(const MultiLayerSymbol& other) = default;
  MultiLayerSymbol(MultiLayerSymbol&& other) noexcept = default;
  MultiLayerSymbol& operator=(const MultiLayerSymbol& other) = default;
  MultiLayerSymbol& operator=(MultiLayerSymbol&& other) noexcept = default;
  ~MultiLayerSymbol() override = default;

  SymbolType symbolType() const override;
  SymbolType type() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;
};

} // namespace Gavlin
