// Records and virtual rows scripted by a test, for the tests of candidates
// and of the locators that turn them into results: a record holds field
// texts and a geometry; a row counts how often it is bound and reads its
// bound record through.
#pragma once

#include "engine/candidate.h"
#include "engine/virtual_row.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace candidate_test {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

class Scripted_record final : public Database_record {
public:
  Scripted_record(std::map<std::uint32_t, std::wstring> values,
                  std::shared_ptr<Geometry::Geometry> geometry)
      : values_(std::move(values)), geometry_(std::move(geometry))
  {
  }
  std::uint32_t get_id() override { return 1; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    const auto it = values_.find(field);
    if (it == values_.end())
      return false;
    text = it->second;
    return true;
  }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override
  {
    out = geometry_;
    return geometry_ != nullptr;
  }

private:
  std::map<std::uint32_t, std::wstring> values_;
  std::shared_ptr<Geometry::Geometry> geometry_;
};

// Reads the bound record; counts binds and remembers the last property set.
class Counting_row final : public Virtual_row, public Database_record {
public:
  std::uint32_t get_data_fields_count() const override { return 0; }
  Data_field_base* get_data_field(std::uint32_t) const override { return nullptr; }
  void set_data(std::shared_ptr<Database_record> record, Property_set* properties) override
  {
    if (record)
      ++binds;
    bound = std::move(record);
    properties_ = properties;
  }
  bool get_geometry2(std::shared_ptr<Geometry::Geometry>& out) override
  {
    return get_geometry(out);
  }
  void set_reverse_geometry(std::shared_ptr<Geometry::Geometry>) override {}
  std::uint32_t get_id() override { return 0; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    return bound && bound->get_value(field, text);
  }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override
  {
    return bound && bound->get_geometry(out);
  }
  Property_set* properties() const { return properties_; }

  int binds = 0;
  std::shared_ptr<Database_record> bound;

private:
  Property_set* properties_ = nullptr;
};

inline std::shared_ptr<Geometry::Point> point(double x, double y)
{
  return std::make_shared<Geometry::Point>(x, y);
}

inline std::shared_ptr<Geometry::Polyline> line(double x0, double y0, double x1, double y1)
{
  auto l = std::make_shared<Geometry::Polyline>();
  l->start_path(x0, y0);
  l->line_to(x1, y1);
  return l;
}

// A candidate as the parser leaves it: the row is its record and reads the
// original record while bound.
inline std::shared_ptr<Candidate> candidate(double score,
                                            std::map<std::uint32_t, std::wstring> values,
                                            std::shared_ptr<Geometry::Geometry> geometry,
                                            std::shared_ptr<Counting_row> row = nullptr)
{
  auto c = std::make_shared<Candidate>();
  c->set_score(score);
  auto record = std::make_shared<Scripted_record>(std::move(values), std::move(geometry));
  if (!row)
    row = std::make_shared<Counting_row>();
  c->set_original_record(record);
  c->set_record(row);
  c->set_virtual_row(row);
  return c;
}

} // namespace candidate_test
