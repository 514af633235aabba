// Units of measure of coordinate systems and measurements: linear (base unit
// the metre), angular (the radian) and area (the square metre). Units are
// immutable shared objects made by Unit::create from a code of the projection
// engine's unit database; values convert between units of one kind.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

// Units are made only as shared objects (one allocation with their count) and
// destroyed as their implementation class, so the base needs no virtual
// destructor.
class Unit {
public:
  enum Unit_type : int { linear = 0, angular = 1, area = 2 };

  virtual int get_unit_type() const = 0;
  virtual std::string get_name() const = 0;
  virtual int get_ID() const = 0;
  virtual std::string get_display_name() const = 0;
  virtual std::string get_plural_display_name() const = 0;
  virtual std::string get_abbreviation() const = 0;
  // The factor turning a value in this unit into one in the destination;
  // Invalid_argument_exception "dstUnit" between kinds.
  virtual double get_conversion_factor(const Unit& destination) const = 0;
  // Same kind and the same factor to the base unit (codes and names ignored).
  virtual bool equals(const Unit& other) const;
  virtual int get_hash_code() const;

  // Invalid_argument_exception "peUnit" or "peAreaUnit" for unknown codes.
  static std::shared_ptr<Unit> create(int code);
  static double convert_units(double value, const Unit& from, const Unit& to);
  // out may be values itself.
  static void convert_units(const double* values, int count, const Unit& from, const Unit& to,
                            double* out);

protected:
  Unit() = default;
  ~Unit() = default;
  // Base units per unit: metres, radians or square metres.
  virtual double base_factor_() const = 0;
};

class Area_unit;

class Linear_unit : public Unit {
public:
  int get_unit_type() const override { return linear; }
  // The linear unit paired with an area unit; empty when there is none.
  static std::shared_ptr<Linear_unit> create_from_area_unit(const Area_unit& area);

protected:
  ~Linear_unit() = default;
};

class Angular_unit : public Unit {
public:
  int get_unit_type() const override { return angular; }

protected:
  ~Angular_unit() = default;
};

class Area_unit : public Unit {
public:
  int get_unit_type() const override { return area; }
  // The area unit paired with a linear unit; Internal_error_exception when none.
  static std::shared_ptr<Area_unit> create_from_linear_unit(const Linear_unit& linear);

protected:
  ~Area_unit() = default;
};

} // namespace Geometry
} // namespace Wexo_ostrel
