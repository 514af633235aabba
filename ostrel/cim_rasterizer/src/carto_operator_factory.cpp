// The registry is built once, on first use, and then only read. Each operator
// registers here as it is written; a type without one answers unsupported.
#include "cim_rasterizer/carto_operator_factory.h"

#include "operator_add_ctrl_pts.h"
#include "operator_along_line.h"
#include "operator_arrow.h"
#include "operator_at_extremities.h"
#include "operator_cut_curve.h"
#include "operator_dash.h"
#include "operator_decorations.h"
#include "operator_inside_polygon.h"
#include "operator_jog.h"
#include "operator_offset_curve.h"
#include "operator_on_line.h"
#include "operator_on_point.h"
#include "operator_on_vertices.h"
#include "operator_polygon_center.h"
#include "operator_reverse.h"
#include "operator_rotate.h"
#include "operator_tapered_polygon.h"
#include "operator_text_on_area.h"
#include "operator_text_on_line.h"
#include "operator_text_on_point.h"
#include "operator_wave.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

template <class Operator>
void Carto_operator_factory::add_()
{
  auto op = std::make_shared<Operator>();
  operators_.emplace(op->get_operator_type(), std::move(op));
}

Carto_operator_factory::Carto_operator_factory() : operators_(32)
{
  operators_.max_load_factor(1.0f);
  add_<Operator_add_ctrl_pts>();
  add_<Operator_arrow>();
  add_<Operator_cut_curve>();
  add_<Operator_dash>();
  add_<Operator_jog>();
  add_<Operator_offset_curve>();
  add_<Operator_reverse>();
  add_<Operator_rotate>();
  add_<Operator_tapered_polygon>();
  add_<Operator_wave>();
  add_<Operator_along_line>();
  add_<Operator_at_extremities>();
  add_<Operator_decorations>();
  add_<Operator_inside_polygon>();
  add_<Operator_on_line>();
  add_<Operator_on_point>();
  add_<Operator_on_vertices>();
  add_<Operator_polygon_center>();
  add_<Operator_text_on_point>();
  add_<Operator_text_on_line>();
  add_<Operator_text_on_area>();
}

std::shared_ptr<Carto_operator_factory> Carto_operator_factory::get_instance()
{
  // The language serialises the first initialisation (a thread that comes
  // while another builds it waits), so every caller gets the one registry
  // without a lock on each lookup.
  static const std::shared_ptr<Carto_operator_factory> instance =
      std::make_shared<Carto_operator_factory>();
  return instance;
}

bool Carto_operator_factory::is_operator_supported(Carto_operator::Carto_operator_type type) const
{
  return operators_.find(type) != operators_.end();
}

std::shared_ptr<Carto_operator>
Carto_operator_factory::get_operator(Carto_operator::Carto_operator_type type) const
{
  auto found = operators_.find(type);
  if (found == operators_.end())
    throw std::invalid_argument("unsupported carto operator");
  return found->second;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
