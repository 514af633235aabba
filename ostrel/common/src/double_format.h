// printf "%.*g" formatting of doubles, locale-independent and fast for the
// magnitudes that JSON carries (coordinates, measures, identifiers).
#pragma once

namespace Wexo_ostrel {
namespace Common {

// Writes value as "%.*g" would with the precision (1..17 significant
// digits) into out, which must hold 32 characters; returns the end.
char* format_double_general(double value, int precision, char* out);

} // namespace Common
} // namespace Wexo_ostrel
