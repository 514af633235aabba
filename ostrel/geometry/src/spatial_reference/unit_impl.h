// The unit classes over projection-engine unit objects, and the factory that
// makes units from engine objects (coordinate systems, vertical systems,
// units). Each unit owns a clone of its engine unit.
#pragma once

#include "geometry/unit.h"

#include <memory>

namespace WEXO_Torvik_PE {
class PeUnit;
class PeLinunit;
class PeAreaunit;
class PeCoordsys;
class PeVertcs;
} // namespace WEXO_Torvik_PE

namespace Wexo_ostrel {
namespace Geometry {

// Owner of one engine unit object; deletes it when it goes.
class Auto_PE_unit {
public:
  explicit Auto_PE_unit(WEXO_Torvik_PE::PeUnit* unit = nullptr) : unit_(unit) {}
  ~Auto_PE_unit();
  Auto_PE_unit(const Auto_PE_unit&) = delete;
  Auto_PE_unit& operator=(const Auto_PE_unit&) = delete;
  WEXO_Torvik_PE::PeUnit* get() const { return unit_; }

private:
  WEXO_Torvik_PE::PeUnit* unit_;
};

// The texts every implementation reads from its engine unit.
struct Unit_texts {
  static std::string name(WEXO_Torvik_PE::PeUnit* u);
  static std::string display(WEXO_Torvik_PE::PeUnit* u);
  static std::string plural(WEXO_Torvik_PE::PeUnit* u);
  static std::string abbreviation(WEXO_Torvik_PE::PeUnit* u);
};

// Shared by the three implementations: factor and owned engine clone.
template <class Base>
class Unit_impl_base : public Base {
public:
  // Takes ownership of clone (may be null only for the engine-free metre).
  Unit_impl_base(double factor, WEXO_Torvik_PE::PeUnit* clone) : factor_(factor), engine_(clone) {}
  std::string get_name() const override { return Unit_texts::name(texts_unit_()); }
  int get_ID() const override;
  std::string get_display_name() const override { return Unit_texts::display(texts_unit_()); }
  std::string get_plural_display_name() const override { return Unit_texts::plural(texts_unit_()); }
  std::string get_abbreviation() const override { return Unit_texts::abbreviation(texts_unit_()); }
  double get_conversion_factor(const Unit& destination) const override;
  WEXO_Torvik_PE::PeUnit* get_pe_unit() const { return engine_.get(); }
  double get_factor() const { return factor_; }

protected:
  double base_factor_() const override { return factor_; }
  // The engine unit whose texts the unit shows; the shared metre object for
  // a metre made before the engine started.
  WEXO_Torvik_PE::PeUnit* texts_unit_() const;

private:
  double factor_;
  Auto_PE_unit engine_;
};

class Linear_unit_impl final : public Unit_impl_base<Linear_unit> {
public:
  using Unit_impl_base::Unit_impl_base;
  // The process-wide engine metre (not owned by the caller). get_meters_
  // starts the engine's caches first; get_meters_once_ only makes the object.
  static WEXO_Torvik_PE::PeUnit* get_meters_();
  static WEXO_Torvik_PE::PeUnit* get_meters_once_();
};

class Angular_unit_impl final : public Unit_impl_base<Angular_unit> {
public:
  using Unit_impl_base::Unit_impl_base;
};

class Area_unit_impl final : public Unit_impl_base<Area_unit> {
public:
  using Unit_impl_base::Unit_impl_base;
};

// Base units per unit (metres, radians, square metres) of any unit.
double unit_factor_of(const Unit& unit);

class Unit_factory_impl {
public:
  // A linear or angular engine unit; the caller keeps u. "peUnit" otherwise.
  static std::shared_ptr<Unit> create(WEXO_Torvik_PE::PeUnit* u);
  // The horizontal unit of a coordinate system.
  static std::shared_ptr<Unit> create(WEXO_Torvik_PE::PeCoordsys* cs);
  static std::shared_ptr<Unit> create(WEXO_Torvik_PE::PeVertcs* vcs);
  // An area unit over a clone of a; the caller keeps a.
  static std::shared_ptr<Area_unit> create_area(WEXO_Torvik_PE::PeAreaunit* a);
};

} // namespace Geometry
} // namespace Wexo_ostrel
