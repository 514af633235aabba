// A spatial reference for tests: an ID, a text, and equality by a group
// number (0: equal to nothing but itself).
#pragma once

#include <memory>
#include <string>

#include "map_renderer/spatial_reference.h"

namespace map_renderer_test {

class Fake_spatial_reference : public Wexo_ostrel::Map_renderer::Spatial_reference {
public:
  Fake_spatial_reference(int id, std::string text, int equal_group = 0)
      : id_(id), text_(std::move(text)), group_(equal_group)
  {
  }
  int get_ID() const override { return id_; }
  std::string get_text() const override { return text_; }
  bool equals(const Spatial_reference& other) const override
  {
    if (&other == this)
      return true;
    const auto* o = dynamic_cast<const Fake_spatial_reference*>(&other);
    return o && group_ != 0 && o->group_ == group_;
  }

  Unit get_unit() const override { return unit; }
  bool is_pannable() const override { return pannable; }
  Wexo_ostrel::Geometry::Envelope_2D get_pannable_extent() const override
  {
    return pannable_extent;
  }

  // Metres by default, as a projected reference.
  Unit unit{Unit_type::linear, 1.0};
  bool pannable = false;
  Wexo_ostrel::Geometry::Envelope_2D pannable_extent;

private:
  int id_;
  std::string text_;
  int group_;
};

inline std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>
fake_sr(int id, std::string text = "", int group = 0)
{
  return std::make_shared<Fake_spatial_reference>(id, std::move(text), group);
}

} // namespace map_renderer_test
