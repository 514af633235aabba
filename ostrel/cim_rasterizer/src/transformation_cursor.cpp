// Every cursor starts with its own identity working transformation, which
// the placement operators overwrite item by item.
#include "cim_rasterizer/transformation_cursor.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

Transformation_cursor::Transformation_cursor()
    : transformation_(std::make_shared<Geometry::Transformation_2D>())
{
}

Transformation_cursor::~Transformation_cursor() = default;

std::shared_ptr<Geometry::Transformation_2D> Transformation_cursor::next(Geometry::Point_2D&)
{
  return nullptr;
}

Text_transformation_cursor::Text_transformation_cursor()
    : transformation_(std::make_shared<Geometry::Transformation_2D>())
{
}

Text_transformation_cursor::~Text_transformation_cursor() = default;

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
