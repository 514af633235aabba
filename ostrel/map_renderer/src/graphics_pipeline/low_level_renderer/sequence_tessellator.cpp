// Triangles from ear clipping or GLU into area sequences, cut at the world's edge. A
// triangle crossing one edge once is split into the piece on the lone
// corner's side and two triangles on the other side; anything wider (a
// corner two worlds away, or corners in three worlds) is clipped against
// each world's strip in turn, so no part of a fill wider than a world is
// lost.
#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include "map_renderer/support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

Sequence_tessellator::Sequence_tessellator(Winding_rule rule) : Tessellator(rule)
{
  set_ear_clipping_limit(default_ear_clipping_limit);
}

void Sequence_tessellator::prepare(const Geometry::Point_2D& origin, double world_width,
                                   bool wrap_around)
{
  origin_ = origin;
  world_width_ = world_width;
  wrap_around_ = wrap_around;
  emitted_ = 0;
}

void Sequence_tessellator::set_texture_envelope(const Geometry::Envelope_2D& envelope)
{
  texture_envelope_ = envelope;
  const double h = envelope.ymax - envelope.ymin;
  texture_height_ = !envelope.is_empty() && h != 0.0 && std::isfinite(h) ? h : 0.0;
}

void Sequence_tessellator::set_fill_color(const Cim_rasterizer::Color_RGBA& c)
{
  color_word_ = Sequence::color_word(c);
}

void Sequence_tessellator::make_vertex_(double x, double y, Fill_vertex_info& v) const
{
  // Written in place: a record built on the stack and copied out stalls on
  // loads of stores still in flight, once per corner GLU delivers.
  const double w = world_width_;
  v.x = x;
  v.y = y;
  v.wrapped_x = x;
  v.wrapped_y = y;
  v.world_index = 0;
  // Worlds matter only where triangles are cut at their edges.
  if (wrap_around_ && w > 0) {
    v.world_index = static_cast<std::int32_t>(std::floor((x + w / 2) / w));
    v.wrapped_x = to_central_world(x, w);
    // A point on the eastern edge belongs to the world west of it.
    if (v.world_index > 0 && v.wrapped_x == x)
      --v.world_index;
  } else if (wrap_around_) {
    v.wrapped_x = to_central_world(x, w);
  }
  v.offset_x = v.wrapped_x - origin_.x;
  v.offset_y = v.wrapped_y - origin_.y;
  texture_coordinates_(x, y, v.u, v.v);
  v.vertex_index = -1;
}

void Sequence_tessellator::construct_triangle_vertex_(unsigned slot,
                                                      const Geometry::Point_3D& point)
{
  if (direct_) {
    // As make_vertex_ makes it without wrapping.
    float u, v;
    texture_coordinates_(point.x, point.y, u, v);
    direct_corner_[slot] = stage_vertex_(static_cast<float>(point.x - origin_.x),
                                         static_cast<float>(point.y - origin_.y), u, v);
    return;
  }
  // Any of the four stores the other two corners do not use.
  const unsigned other_a = corner_of_[(slot + 1) % 3], other_b = corner_of_[(slot + 2) % 3];
  unsigned store = 0;
  while (store == other_a || store == other_b)
    ++store;
  corner_of_[slot] = static_cast<std::uint8_t>(store);
  make_vertex_(point.x, point.y, corners_[store]);
}

void Sequence_tessellator::construct_polygon_vertex_(unsigned slot, std::uint32_t vertex,
                                                     const Geometry::Point_3D& point)
{
  // Written straight into an indexed sequence, a point that is a corner
  // of several triangles is one vertex.
  if (direct_) {
    if (vertex >= shared_vertex_.size())
      shared_vertex_.resize(polygon_point_count(), no_vertex_);
    std::uint32_t& made = shared_vertex_[vertex];
    if (made == no_vertex_) {
      construct_triangle_vertex_(slot, point);
      made = direct_corner_[slot];
    } else {
      direct_corner_[slot] = made;
    }
    return;
  }
  construct_triangle_vertex_(slot, point);
}

void Sequence_tessellator::move_triangle_vertex_(unsigned to, unsigned from)
{
  if (direct_) {
    direct_corner_[to] = direct_corner_[from];
    return;
  }
  corner_of_[to] = corner_of_[from];
}

int Sequence_tessellator::end_polygon()
{
  delivering_ = true;
  direct_ = sequence_ && sequence_->use_index_buffer() && !wrap_around_;
  if (direct_ && !staging_open_)
    open_staging_();
  shared_vertex_.clear();
  int result;
  try {
    result = Tessellator::end_polygon();
  } catch (...) {
    delivering_ = false;
    direct_ = false;
    try {
      close_staging_();
    } catch (...) {
      // The first failure is the one reported.
      staged_word_count_ = staged_index_count_ = 0;
      staging_open_ = false;
    }
    throw;
  }
  delivering_ = false;
  direct_ = false;
  close_staging_();
  return result;
}

void Sequence_tessellator::open_staging_()
{
  if (staged_words_.empty()) {
    staged_words_.resize(staged_vertices_max_ * Sequence_vertex_list::vertex_size_in_uints);
    staged_indices_.resize(staged_indices_max_);
  }
  staged_first_vertex_ = static_cast<std::uint32_t>(sequence_->vertices().vertex_count());
  staged_id_ = sequence_->id();
  staged_indexed_ = sequence_->use_index_buffer();
  staged_word_count_ = staged_index_count_ = 0;
  staging_open_ = true;
}

void Sequence_tessellator::flush_staged_()
{
  const std::size_t vertices = staged_word_count_ / Sequence_vertex_list::vertex_size_in_uints;
  sequence_->append_vertex_block(staged_words_.data(), vertices, staged_indices_.data(),
                                 staged_index_count_);
  staged_first_vertex_ += static_cast<std::uint32_t>(vertices);
  staged_word_count_ = staged_index_count_ = 0;
}

void Sequence_tessellator::close_staging_()
{
  if (!staging_open_)
    return;
  flush_staged_();
  staging_open_ = false;
}

std::uint32_t Sequence_tessellator::stage_vertex_(float mx, float my, float u, float v)
{
  constexpr std::size_t size = Sequence_vertex_list::vertex_size_in_uints;
  if (staged_word_count_ == staged_words_.size())
    flush_staged_();
  const auto number = static_cast<std::uint32_t>(staged_first_vertex_ + staged_word_count_ / size);
  // The words Sequence_vertex_list::append writes: map position, a zero
  // screen offset, texture coordinates, colour, id. One store per word: the
  // floats gathered on the stack first would be read back wide before
  // their narrow stores have landed, a stall per vertex.
  std::uint32_t* out = staged_words_.data() + staged_word_count_;
  std::memcpy(out + 0, &mx, 4);
  std::memcpy(out + 1, &my, 4);
  out[2] = 0; // the bits of 0.0f
  out[3] = 0;
  std::memcpy(out + 4, &u, 4);
  std::memcpy(out + 5, &v, 4);
  out[6] = color_word_;
  out[7] = staged_id_;
  staged_word_count_ += size;
  return number;
}

std::uint32_t Sequence_tessellator::stage_unique_(const Fill_vertex_info& vertex)
{
  if (staged_index_count_ == staged_indices_.size())
    flush_staged_();
  const std::uint32_t number = stage_vertex_(
      static_cast<float>(vertex.offset_x), static_cast<float>(vertex.offset_y), vertex.u, vertex.v);
  if (staged_indexed_)
    staged_indices_[staged_index_count_++] = number;
  return number;
}

void Sequence_tessellator::stage_shared_(std::uint32_t vertex)
{
  constexpr std::size_t size = Sequence_vertex_list::vertex_size_in_uints;
  if (staged_indexed_) {
    if (staged_index_count_ == staged_indices_.size())
      flush_staged_();
    staged_indices_[staged_index_count_++] = vertex;
    return;
  }
  // Without indices the vertex is written again, from wherever it is now.
  if (staged_word_count_ == staged_words_.size())
    flush_staged_();
  const std::uint32_t* from =
      vertex >= staged_first_vertex_
          ? staged_words_.data() + static_cast<std::size_t>(vertex - staged_first_vertex_) * size
          : sequence_->vertices().words().data() + static_cast<std::size_t>(vertex) * size;
  std::copy(from, from + size, staged_words_.data() + staged_word_count_);
  staged_word_count_ += size;
}

void Sequence_tessellator::add_tesselator_vertex_ib_(Fill_vertex_info& vertex)
{
  if (vertex.vertex_index != -1) {
    stage_shared_(static_cast<std::uint32_t>(vertex.vertex_index));
    return;
  }
  vertex.vertex_index = static_cast<std::int32_t>(stage_unique_(vertex));
}

void Sequence_tessellator::emit_(Fill_vertex_info& a, Fill_vertex_info& b, Fill_vertex_info& c)
{
  ++emitted_;
  if (!sequence_)
    return;
  if (!staging_open_)
    open_staging_();
  add_tesselator_vertex_ib_(a);
  add_tesselator_vertex_ib_(b);
  add_tesselator_vertex_ib_(c);
}

void Sequence_tessellator::emit_corners_()
{
  emit_(corner_(0), corner_(1), corner_(2));
}

bool Sequence_tessellator::calculate_mid_vertices_(int i, int j, int k, int m)
{
  Fill_vertex_info& vi = cut_[i];
  Fill_vertex_info& vj = cut_[j];
  const int d = vj.world_index - vi.world_index;
  if (std::abs(d) != 1)
    return false;
  const double half = world_width_ / 2;
  const double e = d * half - origin_.x;
  const double t = (e - vi.offset_x) / (vj.x - vi.x);
  Fill_vertex_info& vk = cut_[k];
  vk.offset_x = e;
  vk.offset_y = vi.offset_y + t * (vj.offset_y - vi.offset_y);
  vk.u = static_cast<float>(vi.u + t * (vj.u - vi.u));
  vk.v = static_cast<float>(vi.v + t * (vj.v - vi.v));
  vk.vertex_index = -1;
  Fill_vertex_info& vm = cut_[m];
  vm = vk;
  vm.offset_x = -d * half - origin_.x;
  return true;
}

void Sequence_tessellator::triangle_ready_()
{
  if (direct_) {
    ++emitted_;
    if (staged_indices_.size() - staged_index_count_ < 3)
      flush_staged_();
    std::uint32_t* out = staged_indices_.data() + staged_index_count_;
    out[0] = direct_corner_[0];
    out[1] = direct_corner_[1];
    out[2] = direct_corner_[2];
    staged_index_count_ += 3;
    return;
  }
  emit_triangle_();
  // Called on its own (not from GLU's delivery), the triangle is in the
  // sequence at once.
  if (!delivering_)
    close_staging_();
}

void Sequence_tessellator::emit_triangle_()
{
  if (!wrap_around_ || !(world_width_ > 0)) {
    emit_corners_();
    return;
  }
  const int a = corner_(0).world_index, b = corner_(1).world_index, c = corner_(2).world_index;
  if (a == b && b == c) {
    emit_corners_();
    return;
  }
  int lone, first, second;
  if (a == b) {
    lone = 2, first = 0, second = 1;
  } else if (b == c) {
    lone = 0, first = 1, second = 2;
  } else if (a == c) {
    lone = 1, first = 2, second = 0;
  } else {
    split_into_worlds_();
    return;
  }
  if (std::abs(corner_(lone).world_index - corner_(first).world_index) != 1) {
    split_into_worlds_();
    return;
  }
  cut_[0] = corner_(lone);
  cut_[3] = corner_(first);
  cut_[4] = corner_(second);
  cut_[6] = corner_(second);
  calculate_mid_vertices_(0, 3, 1, 5);
  calculate_mid_vertices_(0, 4, 2, 7);
  cut_[8] = cut_[5];
  emit_(cut_[0], cut_[1], cut_[2]);
  emit_(cut_[3], cut_[4], cut_[5]);
  // cut_[6] is the same corner as cut_[4] and cut_[8] as cut_[5].
  cut_[6].vertex_index = cut_[4].vertex_index;
  cut_[8].vertex_index = cut_[5].vertex_index;
  emit_(cut_[6], cut_[7], cut_[8]);
  // Corners emitted from the cut copies keep their numbers for the
  // next triangle of a strip or fan.
  corner_(lone).vertex_index = cut_[0].vertex_index;
  corner_(first).vertex_index = cut_[3].vertex_index;
  corner_(second).vertex_index = cut_[4].vertex_index;
}

void Sequence_tessellator::split_into_worlds_()
{
  const double w = world_width_;
  const int low =
      std::min({corner_(0).world_index, corner_(1).world_index, corner_(2).world_index});
  const int high =
      std::max({corner_(0).world_index, corner_(1).world_index, corner_(2).world_index});
  for (int world = low; world <= high; ++world) {
    const double west = world * w - w / 2, east = world * w + w / 2;
    clip_a_.assign({corner_(0), corner_(1), corner_(2)});
    // Clip against x >= west, then x <= east (Sutherland-Hodgman on the
    // delivered positions; texture coordinates follow linearly).
    for (int side = 0; side < 2; ++side) {
      clip_b_.clear();
      const double edge = side == 0 ? west : east;
      auto inside = [&](const Fill_vertex_info& v) {
        return side == 0 ? v.x >= edge : v.x <= edge;
      };
      for (std::size_t i = 0; i < clip_a_.size(); ++i) {
        const Fill_vertex_info& p = clip_a_[i];
        const Fill_vertex_info& q = clip_a_[(i + 1) % clip_a_.size()];
        if (inside(p))
          clip_b_.push_back(p);
        if (inside(p) != inside(q)) {
          const double t = (edge - p.x) / (q.x - p.x);
          Fill_vertex_info r;
          r.x = edge;
          r.y = p.y + t * (q.y - p.y);
          r.u = static_cast<float>(p.u + t * (q.u - p.u));
          r.v = static_cast<float>(p.v + t * (q.v - p.v));
          clip_b_.push_back(r);
        }
      }
      clip_a_.swap(clip_b_);
      if (clip_a_.size() < 3)
        break;
    }
    if (clip_a_.size() < 3)
      continue;
    for (Fill_vertex_info& v : clip_a_) {
      v.wrapped_x = v.x - world * w;
      v.wrapped_y = v.y;
      v.offset_x = v.wrapped_x - origin_.x;
      v.offset_y = v.wrapped_y - origin_.y;
      v.world_index = world;
      v.vertex_index = -1;
    }
    // A fan over the clipped piece, sharing its corners.
    for (std::size_t i = 1; i + 1 < clip_a_.size(); ++i)
      emit_(clip_a_[0], clip_a_[i], clip_a_[i + 1]);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
