// A sequence kind of the tests' own (type and vertex format chosen per
// test), which records what it reports to its buffer, and helpers that fill
// sequences with quads.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace map_renderer_test {

namespace mr = Wexo_ostrel::Map_renderer;

class Test_sequence : public mr::Sequence {
public:
  struct Options {
    int type = mr::sequence_type_point;
    int format = 1;
    Wexo_ostrel::Geometry::Point_2D origin{0.0, 0.0};
    double world_width = 0.0;
    mr::Sequence_z_order z_order{};
    Wexo_ostrel::Cim_rasterizer::Color_RGBA color{10, 20, 30, 255};
    std::uint32_t id = 7;
    bool indices = false;
  };

  static std::shared_ptr<Test_sequence> create(const Options& options)
  {
    auto s = std::shared_ptr<Test_sequence>(new Test_sequence(options));
    s->set_use_index_buffer(options.indices);
    return s;
  }
  static std::shared_ptr<Test_sequence> create() { return create(Options{}); }

  int type() const override { return type_; }
  int vertex_attributes_format() const override { return format_; }

  // Reports as they reached the base (which forwards them to the buffer).
  std::vector<std::uint32_t> property_reports() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return property_reports_;
  }
  std::vector<std::uint32_t> content_reports() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return content_reports_;
  }
  void clear_reports()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    property_reports_.clear();
    content_reports_.clear();
  }

  // A quad of side `size` pixels around map point (x, y) relative to the
  // origin.
  void add_quad(double x, double y, double size = 2.0)
  {
    const double h = size / 2;
    add_quad_relative_({{x, y}, {-h, -h}, 0, 0}, {{x, y}, {h, -h}, 1, 0}, {{x, y}, {h, h}, 1, 1},
                       {{x, y}, {-h, h}, 0, 1}, color_);
  }
  // A triangle in map units relative to the origin, no screen offset.
  void add_map_triangle(double x0, double y0, double x1, double y1, double x2, double y2)
  {
    add_triangle_relative_({{x0, y0}, {0, 0}, 0, 0}, {{x1, y1}, {0, 0}, 0, 0},
                           {{x2, y2}, {0, 0}, 0, 0}, color_);
  }

  using mr::Sequence::vertices_for_building_;

protected:
  void sequence_properties_changed_(std::uint32_t flags) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      property_reports_.push_back(flags);
    }
    mr::Sequence::sequence_properties_changed_(flags);
  }
  void sequence_content_changed_(std::uint32_t flags,
                                 const mr::Sequence_vertex_list* previous) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      content_reports_.push_back(flags);
    }
    mr::Sequence::sequence_content_changed_(flags, previous);
  }

private:
  explicit Test_sequence(const Options& o)
      : mr::Sequence(nullptr, o.origin, o.world_width, o.z_order, o.color, o.id, 4), type_(o.type),
        format_(o.format), color_(o.color)
  {
  }

  int type_;
  int format_;
  Wexo_ostrel::Cim_rasterizer::Color_RGBA color_;
  mutable std::mutex mutex_;
  std::vector<std::uint32_t> property_reports_;
  std::vector<std::uint32_t> content_reports_;
};

} // namespace map_renderer_test
