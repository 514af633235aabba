// The road of polylines and polygons through the projection cursor. Beyond
// the stages that points go through, paths are cut at the valid areas of
// both projections, kept together across the 180th meridian, treated where
// they enclose a pole, and polygons squeezed below the tolerance are
// dropped. Steps that need the densify, simplify, clip or overlay operators
// stop at their seam until those operators exist.
#include "operator_project_local.h"

#include "overlay/clipper.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/polygon.h"
#include "model/internal_utils.h"
#include "spatial_reference/projection_transformation_impl.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "overlay/topological_operations.h"

#include "pe/pe_geodesy_wrappers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double projected_step_metres = 100000.0;
constexpr double degenerate_factor = 4.0;
constexpr double elongation_limit = 20.0;
// The most vertices the densification of an elongated polygon adds. Its
// step, the shorter side, grows the vertex count with the side ratio, which
// outside input sets freely (a ratio of 10^9 asks for billions of vertices);
// the step is widened to the ring length over this budget where the shorter
// side would add more. 2^19 leaves every polygon whose rings are up to
// 2^19 shorter sides long (a band or a sliver of side ratio up to about
// 2.5 * 10^5) with the shorter side as step, so its vertices and bits are
// the same as they always were, and keeps the densified rings to a few
// megabytes.
constexpr double densify_vertex_budget = 524288.0;

int pole_location_bits(const Spatial_reference_impl& sr)
{
  auto info = sr.get_value()->get_PCS_info(false);
  if (!info)
    return 0;
  return (info->getNorthPoleLocation() == 2 ? 1 : 0) | (info->getSouthPoleLocation() == 2 ? 2 : 0);
}

struct Extent {
  double w, h, t;
};

Extent extent_of(const Multi_path& g, const Spatial_reference& sr)
{
  Envelope_2D b;
  g.query_envelope(b);
  return {b.get_width(), b.get_height(),
          Internal_utils::calculate_tolerance_from_geometry(&sr, b, false)};
}

} // namespace

std::shared_ptr<Multi_path> OperatorProjectCursor::ProjectPolyPath(const Multi_path& input)
{
  auto g = std::shared_ptr<Multi_path>(static_cast<Multi_path*>(input.clone().release()));
  const bool polygon = input.get_geometry_type() == Geometry::enum_polygon;
  const bool out_projected = tout_ == Spatial_reference::projected;
  const double u = out_->get_value()->get_one_degree_GCS_unit();
  std::shared_ptr<Spatial_reference> keep_gcs = out_projected ? out_->get_GCS() : out_;
  auto out_gcs = std::static_pointer_cast<Spatial_reference_impl>(keep_gcs);
  auto densify = [this](const std::shared_ptr<Multi_path>& m, double length) {
    return std::static_pointer_cast<Multi_path>(
        Operator_densify_by_length::local()->execute(m, length, progress_));
  };

  const int out_pole_bits = out_projected ? pole_location_bits(*out_) : 0;
  const int ring_pole_bits =
      polygon ? Projection_utils::get_ring_pole_bits(static_cast<const Polygon&>(*g), -1, *in_) : 0;
  const bool pole_simplify = (ring_pole_bits & out_pole_bits) != 0;
  int pole_mode = 0;
  // A path inside the plain road's box comes through the snap, the datum
  // step and the horizon cut unchanged: it skips them.
  const Projection_plain_road* road =
      tin_ == Spatial_reference::geographic && out_projected
          ? &static_cast<const Projection_transformation_impl&>(*transformation_).plain_road()
          : nullptr;
  const bool plain = road && road->covers(*g);

  if (tin_ == Spatial_reference::projected) {
    const int in_pole_bits = pole_location_bits(*in_);
    auto info = in_->get_value()->get_PCS_info(false);
    const double in_cm = info ? info->getCentralMeridian() : 0.0;
    const double step = projected_step_metres * in_->get_value()->get_one_meter_PCS_unit();
    if (!clip_to_input_horizon_) {
      if (in_->is_pannable()) {
        const Envelope_2D e = in_->get_pannable_extent_();
        Envelope_2D l;
        g->query_loose_envelope(l);
        if (!e.contains(l)) {
          Projection_utils::snap_to_horizon_envelope(
              *g, e, in_->get_tolerance(Vertex_description::enum_xy));
          g = std::static_pointer_cast<Multi_path>(
              Projection_utils::fold_into_360_degree_PCS_range(g, in_, 0.0, true, step));
        }
      }
    } else if (const std::shared_ptr<Geometry> horizon = in_->get_value()->get_PCS_horizon()) {
      // No known horizon leaves the geometry unclipped: the whole plane is
      // valid then.
      Envelope_2D hb, env;
      horizon->query_envelope(hb);
      g->query_envelope(env);
      if (horizon->get_geometry_type() != Geometry::enum_envelope) {
        // A polygon valid area (UTM zones, conics, polar systems): keep the
        // part of the path inside it.
        auto inside = std::dynamic_pointer_cast<Multi_path>(
            Topological_operations::intersection(g, horizon, in_, nullptr));
        if (!inside) {
          inside =
              std::static_pointer_cast<Multi_path>(std::shared_ptr<Geometry>(g->create_instance()));
          inside->set_empty();
        }
        g = inside;
      } else if (!hb.contains(env)) {
        g = std::static_pointer_cast<Multi_path>(Clipper::clip(
            g, hb, Internal_utils::calculate_tolerance_from_geometry(in_.get(), hb, false), step));
      }
    }
    if (g->is_empty())
      return g;
    if (polygon) {
      const Extent x = extent_of(*g, *in_);
      const double shorter = std::min(x.w, x.h);
      if (shorter <= degenerate_factor * x.t) {
        g->set_empty();
        return g;
      }
      if (std::max(x.w, x.h) / shorter > elongation_limit) {
        // A length that overflows keeps the shorter side, and with it the
        // refusal of a count past what a geometry holds.
        const double length = g->calculate_length_2D();
        const double step =
            std::isfinite(length) ? std::max(shorter, length / densify_vertex_budget) : shorter;
        g = densify(g, step);
      }
    }
    Projection_utils::PE_proj_to_geog_center(*in_, in_cm, *g);
    pole_mode = in_pole_bits & ring_pole_bits;
  } else if (!plain) {
    Projection_utils::snap_to_horizon_envelope(*g, in_->get_pannable_extent_(),
                                               in_->get_tolerance(Vertex_description::enum_xy));
  }

  const bool applied =
      !plain && Projection_utils::PE_geog_to_geog(*transformation_, *g, !out_projected);

  if (tin_ == Spatial_reference::projected || applied) {
    const double n_c = out_projected ? c_ : std::numeric_limits<double>::quiet_NaN();
    if (in_->is_pannable()) {
      const double dens = out_projected && polygon && pole_mode != 0 ? 2.0 * u : 0.0;
      g = Projection_utils::geo_normalize_pannable(g, out_gcs, n_c, dens);
    } else {
      const double dens = out_projected && polygon ? 2.0 * u : 0.0;
      g = Projection_utils::geo_normalize(g, out_gcs, n_c, dens, pole_mode);
    }
  }

  if (!out_projected) {
    if (pole_mode == 0)
      g = std::static_pointer_cast<Multi_path>(
          Projection_utils::fold_into_360_degree_range(g, out_, 0.0, false, 0.0));
    return g;
  }
  if (clip_to_output_horizon_ && !plain)
    g = std::static_pointer_cast<Multi_path>(Projection_utils::intersect_with_GCS_horizon(g, out_));
  if (g->is_empty())
    return g;
  if (polygon) {
    const Extent x = extent_of(*g, *out_gcs);
    if (std::min(x.w, x.h) <= degenerate_factor * x.t) {
      g->set_empty();
      return g;
    }
  }
  if (ring_pole_bits != 0 && out_pole_bits != 0)
    g = densify(g, 180.0 * u);
  if (plain)
    road->project(*g);
  else
    Projection_utils::PE_geog_to_proj(*out_, *g);
  if (polygon) {
    const Extent x = extent_of(*g, *out_);
    if (x.h <= x.t || x.w <= x.t) {
      g->set_empty();
      return g;
    }
  }
  // A ring round a pole meets the projected pole as a spike or a fold;
  // simplifying in the output system removes it.
  if (pole_simplify)
    g = std::static_pointer_cast<Multi_path>(
        Operator_simplify::local()->execute(g, out_, false, progress_));
  return g;
}

} // namespace Geometry
} // namespace Wexo_ostrel
