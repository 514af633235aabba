// The two military symbology standards a dictionary, a dictionary renderer
// or a message processor can work with.
#pragma once

namespace Gavlin {

enum class SymbolDictionaryType { Mil2525C = 0, App6B = 1 };

} // namespace Gavlin
