// The envelope-only back end: what would be painted becomes a union of
// boxes in the units the walk hands paths and widths over in.
#include "cim_rasterizer/env_draw_helper.h"

#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/symbol.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

Env_draw_helper::~Env_draw_helper() = default;

void Env_draw_helper::draw(const std::shared_ptr<Symbol>& symbol,
                           const std::shared_ptr<Geometry::Geometry>& g)
{
  envelope_.set_empty();
  if (symbol)
    Symbol_draw_helper::draw(symbol, g);
}

void Env_draw_helper::draw_solid_fill(const Geometry::Multi_path& path, Color_RGBA)
{
  Geometry::Envelope_2D e;
  path.query_envelope(e);
  envelope_.merge(e);
}

void Env_draw_helper::draw_stroke(const Geometry::Multi_path& path, double width, Cap_type cap,
                                  Join_type join, Color_RGBA)
{
  if (!(width > 0))
    return;
  Geometry::Envelope_2D e;
  path.query_envelope(e);
  // Miter joins and square caps reach out by half the width along the
  // diagonal of the line's end; round ones by half the width.
  const double d = join == Join_type::Miter || cap == Cap_type::Square ? width / 1.4142135623730951
                                                                       : 0.5 * width;
  e.inflate(d, d);
  envelope_.merge(e);
}

void Env_draw_helper::draw_marker(const std::shared_ptr<Marker>& marker,
                                  const Geometry::Point_2D& at,
                                  const Geometry::Transformation_2D& transform)
{
  if (!marker)
    return;
  // The walk hands markers on points and placed markers their position
  // apart from the transformation, so the box goes there as well.
  // A marker repeated over the vertices of a graphic is measured once:
  // markers made of markers would otherwise be measured once per path
  // through them.
  if (marker.get() != last_marker_) {
    last_marker_ = marker.get();
    last_envelope_ = marker->get_envelope();
  }
  Geometry::Envelope_2D e = last_envelope_;
  transform.transform(e);
  if (!e.is_empty())
    e.move(at.x, at.y);
  envelope_.merge(e);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
