// The layered symbol handle: a core single-part layered symbol that reads
// and writes its own JSON.
#include "qt_api/symbols/multi_layer_symbol.h"

#include "qt_api/internal/symbol_impl.h"

#include "map_renderer/graphics_pipeline/cim_symbol.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

MultiLayerSymbol::MultiLayerSymbol()
    : Symbol(new Multi_layer_symbol_impl(mr::CIM_symbol::create(mr::CIM_symbol::standard)))
{
}

MultiLayerSymbol::MultiLayerSymbol(const QString& json) : MultiLayerSymbol()
{
  core_symbol_of(*this)->from_JSON(json.toStdString());
}

MultiLayerSymbol::MultiLayerSymbol(Symbol_impl* impl) : Symbol(impl) {}

SymbolType MultiLayerSymbol::symbolType() const { return Symbol::symbolType(); }
SymbolType MultiLayerSymbol::type() const { return symbolType(); }
QString MultiLayerSymbol::toJson() const { return Symbol::toJson(); }
void MultiLayerSymbol::fromJson(const QString& json) { Symbol::fromJson(json); }

} // namespace Gavlin
