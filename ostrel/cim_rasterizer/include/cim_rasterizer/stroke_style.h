// How the ends and corners of a stroked line are drawn; shared by the
// layered model's strokes and the drawing back ends.
#pragma once

namespace Wexo_ostrel {
namespace Cim_rasterizer {

enum class Cap_type : int { Butt = 0, Round = 1, Square = 2, HollowButt = 3, HollowFlat = 4 };
enum class Join_type : int { Miter = 0, Round = 1, Bevel = 2 };

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
