// Works on copies, never on the caller's lines; only polylines have a
// direction that matters to the drawing, so nothing else is passed on.
#include "operator_reverse.h"

#include "cim_rasterizer/property_set.h"
#include "geometry/multi_path.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
class Operator_reverse_cursor final : public Geometry::Geometry_cursor {
public:
  Operator_reverse_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, bool reverse)
      : input_(std::move(input)), reverse_(reverse)
  {
  }

  std::shared_ptr<Geometry::Geometry> next() override
  {
    while (const std::shared_ptr<Geometry::Geometry> g = input_ ? input_->next() : nullptr) {
      id_ = input_->get_geometry_ID();
      if (g->get_geometry_type() != Geometry::Geometry::enum_polyline || g->is_empty())
        continue;
      std::shared_ptr<Geometry::Geometry> copy = g->clone();
      if (reverse_)
        static_cast<Geometry::Multi_path&>(*copy).reverse_all_paths();
      return copy;
    }
    return nullptr;
  }

  int get_geometry_ID() override { return id_; }

private:
  std::shared_ptr<Geometry::Geometry_cursor> input_;
  int id_ = -1;
  bool reverse_;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_reverse::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                          const Property_set* properties, double /*scale*/) const
{
  return std::make_shared<Operator_reverse_cursor>(input,
                                                   properties && properties->get_as_boolean(0));
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
