// GLU's tessellator driven through its data callbacks, with the tessellator
// itself as the polygon data so that one GLU object serves one owner. GLU
// reads coordinates as doubles while this class stores them as floats
// relative to the polygon's centre: the stored slot is GLU's vertex data and
// the doubles it reads are made from that same float, so a vertex comes back
// exactly as it was stored.
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include "common/exception.h"
#include "geometry/multi_path.h"
#include "platform/system_log.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr std::uint32_t component = Common::component_map_renderer;
// GLU reports its tessellation errors with codes 100151 to 100158.
constexpr unsigned last_tessellation_error = 100158;

using Glu_callback = _GLUfuncptr;
} // namespace

void Tessellator::Glu_tess_deleter::operator()(GLUtesselator* tess) const
{
  gluDeleteTess(tess);
}

Tessellator::Tessellator(Winding_rule rule) : winding_rule_(rule)
{
  make_glu_();
  reset_state_();
}

void Tessellator::make_glu_()
{
  tess_.reset(gluNewTess());
  if (!tess_)
    throw Common::Internal_error_exception("Failed to create tessellator", component);
  GLUtesselator* tess = tess_.get();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Glu_callback>(&begin_callback_));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Glu_callback>(&vertex_callback_));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Glu_callback>(&end_callback_));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Glu_callback>(&combine_callback_));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Glu_callback>(&error_callback_));
  gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, 0);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, winding_rule_);
}

Tessellator::~Tessellator() = default;

void Tessellator::set_winding_rule(Winding_rule rule)
{
  winding_rule_ = rule;
  gluTessProperty(tess_.get(), GLU_TESS_WINDING_RULE, rule);
}

void Tessellator::reset_state_()
{
  error_ = error_none;
  in_polygon_ = false;
  in_contour_ = false;
  center_ = Geometry::Point_3D{0.0, 0.0, 0.0};
  primitive_ = 0;
  triangle_count_ = 0;
  blocks_used_ = 0;
  next_slot_ = nullptr;
  block_end_ = nullptr;
}

void Tessellator::reset_()
{
  reset_state_();
}

void Tessellator::set_error_(int error)
{
  if (error_ == error_none)
    error_ = error;
}

bool Tessellator::vertex_envelope_(Geometry::Envelope_3D& out) const
{
  // One pass: a NaN fails every comparison, so it is caught where it
  // makes the running box unordered.
  out.set_empty();
  if (points_.empty())
    return true;
  double xmin = points_[0].x, xmax = xmin, ymin = points_[0].y, ymax = ymin;
  bool ordered = xmin == xmin && ymin == ymin;
  for (const Geometry::Point_3D& p : points_) {
    ordered &= p.x == p.x && p.y == p.y;
    xmin = p.x < xmin ? p.x : xmin;
    xmax = p.x > xmax ? p.x : xmax;
    ymin = p.y < ymin ? p.y : ymin;
    ymax = p.y > ymax ? p.y : ymax;
  }
  if (!ordered)
    return false;
  out.xmin = xmin;
  out.xmax = xmax;
  out.ymin = ymin;
  out.ymax = ymax;
  out.set_empty_z();
  return true;
}

int Tessellator::tesselate(const Geometry::Multi_path& multi_path)
{
  // The coordinates are read once, into storage kept for the next polygon.
  // For straight 2D paths the box of the vertices is the geometry's
  // envelope, so the centre is found from them without making the geometry
  // compute and cache an envelope of all its attributes (a large share of
  // the cost for a geometry never asked for it before).
  const int count = multi_path.get_point_count();
  points_.resize(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0)
    multi_path.query_coordinates(points_.data(), count, 0, count);
  Geometry::Envelope_3D envelope;
  if (multi_path.has_attribute(Geometry::Vertex_description::enum_z) ||
      multi_path.has_non_linear_segments() || !vertex_envelope_(envelope))
    multi_path.query_envelope(envelope);
  begin_polygon(envelope);
  const int paths = multi_path.get_path_count();
  for (int path = 0; path < paths; ++path) {
    if (multi_path.get_path_size(path) <= 2)
      continue;
    begin_contour();
    const int end = multi_path.get_path_end(path);
    // Inside the polygon it opened, so points go to GLU without the
    // checks add_point makes for outside callers.
    for (int i = multi_path.get_path_start(path); i < end; ++i) {
      feed_point_(points_[static_cast<std::size_t>(i)]);
      if (error_ != error_none)
        break;
    }
    if (end_contour() != error_none)
      break;
  }
  return end_polygon();
}

int Tessellator::begin_polygon(const Geometry::Envelope_3D& envelope)
{
  // A polygon left open (an exception while its points were added) cannot
  // be abandoned through GLU without GLU reporting it against this one.
  if (in_polygon_)
    make_glu_();
  callback_exception_ = nullptr;
  reset_state_();
  reset_();
  if (!envelope.is_empty()) {
    center_.x = 0.5 * (envelope.xmin + envelope.xmax);
    center_.y = 0.5 * (envelope.ymin + envelope.ymax);
    center_.z = envelope.is_empty_z() ? 0.0 : 0.5 * (envelope.zmin + envelope.zmax);
  }
  in_polygon_ = true;
  gluTessBeginPolygon(tess_.get(), this);
  return error_;
}

bool Tessellator::check_in_polygon_()
{
  // GLU would open a polygon of its own with no data pointer, and report
  // this and later errors to nobody.
  if (in_polygon_)
    return true;
  error_callback_(GLU_TESS_MISSING_BEGIN_POLYGON, this);
  return false;
}

int Tessellator::begin_contour()
{
  if (!check_in_polygon_())
    return error_;
  in_contour_ = true;
  gluTessBeginContour(tess_.get());
  return error_;
}

int Tessellator::end_contour()
{
  if (!check_in_polygon_())
    return error_;
  gluTessEndContour(tess_.get());
  in_contour_ = false;
  return error_;
}

int Tessellator::end_polygon()
{
  if (!check_in_polygon_())
    return error_;
  gluTessEndPolygon(tess_.get());
  in_polygon_ = false;
  in_contour_ = false;
  if (callback_exception_) {
    std::exception_ptr failure = callback_exception_;
    callback_exception_ = nullptr;
    std::rethrow_exception(failure);
  }
  return error_;
}

int Tessellator::add_point(const Geometry::Point_3D& point)
{
  if (!check_in_polygon_())
    return error_;
  feed_point_(point);
  return error_;
}

void Tessellator::feed_point_(const Geometry::Point_3D& point)
{
  float* slot = take_slot_();
  slot[0] = static_cast<float>(point.x - center_.x);
  slot[1] = static_cast<float>(point.y - center_.y);
  slot[2] = static_cast<float>(point.z - center_.z);
  double coords[3] = {slot[0], slot[1], slot[2]};
  gluTessVertex(tess_.get(), coords, slot);
}

void Tessellator::next_block_()
{
  // Blocks of earlier polygons are reused before new ones are made.
  static_assert(floats_per_block_ % 3 == 0, "a point never straddles two blocks");
  if (blocks_used_ == blocks_.size()) {
    std::unique_ptr<float[]> storage(new (std::nothrow) float[floats_per_block_]);
    if (!storage)
      throw std::bad_alloc();
    blocks_.push_back(std::move(storage));
  }
  next_slot_ = blocks_[blocks_used_].get();
  block_end_ = next_slot_ + floats_per_block_;
  ++blocks_used_;
}

void Tessellator::begin_callback_(unsigned type, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  t->primitive_ = static_cast<int>(type);
  t->triangle_count_ = 0;
}

void Tessellator::vertex_callback_(void* vertex, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  if (t->callback_exception_)
    return;
  try {
    t->deliver_vertex_(static_cast<const float*>(vertex));
  } catch (...) {
    t->callback_exception_ = std::current_exception();
    t->set_error_(error_tessellation);
  }
}

void Tessellator::deliver_vertex_(const float* slot)
{
  const Geometry::Point_3D point{slot[0] + center_.x, slot[1] + center_.y, slot[2] + center_.z};
  construct_triangle_vertex_(static_cast<unsigned>(triangle_count_), point);
  if (triangle_count_ < 2) {
    ++triangle_count_;
    return;
  }
  triangle_ready_();
  switch (primitive_) {
  case GL_TRIANGLES:
    triangle_count_ = 0;
    break;
  case GL_TRIANGLE_STRIP:
    move_triangle_vertex_(0, 1);
    move_triangle_vertex_(1, 2);
    break;
  case GL_TRIANGLE_FAN:
    move_triangle_vertex_(1, 2);
    break;
  default:
    set_error_(error_primitive);
    triangle_count_ = 0;
    break;
  }
}

void Tessellator::end_callback_(void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  t->primitive_ = 0;
  t->triangle_count_ = 0;
}

void Tessellator::combine_callback_(const double coords[3], void* /*neighbours*/[4],
                                    const float /*weights*/[4], void** out, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  *out = nullptr;
  try {
    float* slot = t->take_slot_();
    slot[0] = static_cast<float>(coords[0]);
    slot[1] = static_cast<float>(coords[1]);
    slot[2] = static_cast<float>(coords[2]);
    *out = slot;
  } catch (...) {
    // Without vertex data GLU reports the polygon as failed itself.
    if (!t->callback_exception_)
      t->callback_exception_ = std::current_exception();
    t->set_error_(GLU_OUT_OF_MEMORY);
  }
}

void Tessellator::error_callback_(unsigned code, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  const GLubyte* text = gluErrorString(code);
  Platform::log_print(Platform::log_error, "Ostrel", "Tessellator error: %s",
                      text ? reinterpret_cast<const char*>(text) : "unknown");
  if (t)
    t->set_error_(code <= last_tessellation_error ? error_tessellation : static_cast<int>(code));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
