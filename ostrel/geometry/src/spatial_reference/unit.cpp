// Units over the projection engine's unit database. The metre of a local
// spatial reference must not start the engine, so Unit::create(9001) before
// the engine's caches exist makes a metre without an engine object and
// borrows the texts of the shared engine metre only when they are asked for.
#include "spatial_reference/unit_impl.h"

#include "geometry/geometry_exception.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_wrappers.h"

#include <cstdint>
#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {
// Wraps the engine's linear, angular and area units as shared Unit objects, each holding its
// factor to the base unit. The factories fetch or borrow an engine unit, make_from clones it and
// reads the factor, and Auto_PE_unit guards release what was fetched. Conversion, equality and
// hashing then need only the unit kind and the stored factor, while names and abbreviations are
// read from the engine object. A metre made before the caches exist has no such object and falls
// back to one process-wide metre.
constexpr int pe_type_linunit = 256;
constexpr int pe_type_angunit = 512;
constexpr int metre_code = 9001;

// The unit-kind accessors refuse area units, which have their own.
bool is_area(PeUnit* u)
{
  // A type with neither bit set counts as area; there is no separate test for the area type.
  return (u->PeObject::getType() & (pe_type_linunit | pe_type_angunit)) == 0;
}

std::string text_or_empty(const char* s)
{
  // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
  // one.
  return s ? std::string(s) : std::string();
}

// The generic clone serves every unit kind (the unit-kind clone refuses area
// units).
template <class Impl>
std::shared_ptr<Unit> make_from(PeUnit* u)
{
  PeUnit* clone = static_cast<PeUnit*>(u->PeObject::clone());
  if (!clone)
    throw std::bad_alloc();
  double factor =
      is_area(clone) ? static_cast<PeAreaunit*>(clone)->getUnitFactor() : clone->getUnitFactor();
  return std::make_shared<Impl>(factor, clone);
}
} // namespace

Auto_PE_unit::~Auto_PE_unit()
{
  if (unit_)
    unit_->PeObject::Delete();
  unit_ = nullptr;
}

std::string Unit_texts::name(PeUnit* u)
{
  // The text is copied into the returned string while buf is still alive, so no pointer into buf
  // escapes.
  char buf[PE_NAME_LEN * 2] = {};
  return u ? text_or_empty(u->PeObject::getName(buf)) : std::string();
}
std::string Unit_texts::display(PeUnit* u)
{
  char buf[PE_NAME_LEN * 2] = {};
  if (!u)
    return std::string();
  return text_or_empty(is_area(u) ? static_cast<PeAreaunit*>(u)->getDisplay(buf)
                                  : u->getDisplay(buf));
}
std::string Unit_texts::plural(PeUnit* u)
{
  char buf[PE_NAME_LEN * 2] = {};
  if (!u)
    return std::string();
  return text_or_empty(is_area(u) ? static_cast<PeAreaunit*>(u)->getPlural(buf)
                                  : u->getPlural(buf));
}
std::string Unit_texts::abbreviation(PeUnit* u)
{
  char buf[PE_NAME_LEN * 2] = {};
  if (!u)
    return std::string();
  return text_or_empty(is_area(u) ? static_cast<PeAreaunit*>(u)->getAbbr(buf) : u->getAbbr(buf));
}

template <class Base>
int Unit_impl_base<Base>::get_ID() const
{
  // Answers for the early metre without starting the engine.
  return engine_.get() ? engine_.get()->PeObject::getCode() : metre_code;
}

template <class Base>
PeUnit* Unit_impl_base<Base>::texts_unit_() const
{
  // For the early metre this call starts the caches. The borrowed object stays owned by
  // get_meters_once_, and engine_ stays null, so later calls take the same path.
  return engine_.get() ? engine_.get() : Linear_unit_impl::get_meters_();
}

template <class Base>
double Unit_impl_base<Base>::get_conversion_factor(const Unit& destination) const
{
  if (destination.get_unit_type() != this->get_unit_type())
    throw_invalid_argument_exception("dstUnit");
  // Both factors are base units per unit: from a unit of 1000 m to one of 0.5 m the result is 1000
  // / 0.5 = 2000.
  return factor_ / unit_factor_of(destination);
}

// The member templates are defined in this source file, so other translation units link against
// these instantiations; a new Base needs its own line.
template class Unit_impl_base<Linear_unit>;
template class Unit_impl_base<Angular_unit>;
template class Unit_impl_base<Area_unit>;

PeUnit* Linear_unit_impl::get_meters_once_()
{
  // Built once, even when threads race, and kept until process exit. The first call fixes the
  // result, so the caches must exist by then, which get_meters_ ensures.
  static Auto_PE_unit metre(PeFactory::unit(metre_code));
  return metre.get();
}

PeUnit* Linear_unit_impl::get_meters_()
{
  Spatial_reference_impl::initialize_caches();
  return get_meters_once_();
}

double unit_factor_of(const Unit& unit)
{
  switch (unit.get_unit_type()) {
  case Unit::linear:
    return static_cast<const Linear_unit_impl&>(unit).get_factor();
  case Unit::angular:
    return static_cast<const Angular_unit_impl&>(unit).get_factor();
  default:
    return static_cast<const Area_unit_impl&>(unit).get_factor();
  }
}

bool Unit::equals(const Unit& other) const
{
  // Codes are not compared: units of one kind with different codes are equal when their factors
  // match exactly, without a tolerance.
  return get_unit_type() == other.get_unit_type() && base_factor_() == other.base_factor_();
}

int Unit::get_hash_code() const
{
  double f = base_factor_();
  std::uint64_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  std::uint32_t lo = static_cast<std::uint32_t>(bits);
  std::uint32_t hi = static_cast<std::uint32_t>(bits >> 32);
  // Equal units share a factor and so a hash. For 1.0 the halves are 0 and 0x3FF00000, giving
  // 0x3FF01505; the mask keeps the result non-negative.
  return static_cast<int>((lo ^ 5381u ^ hi) & 0x7FFFFFFFu);
}

std::shared_ptr<Unit> Unit::create(int code)
{
  if (code == metre_code &&
      !Spatial_reference_impl::st_caches_initialized.load(std::memory_order_acquire))
    return std::make_shared<Linear_unit_impl>(1.0, nullptr);
  Spatial_reference_impl::initialize_caches();
  if (PeUnit* u = PeFactory::unit(code)) {
    // The factory clones u, so the fetched object is released here, also when the factory throws.
    Auto_PE_unit guard(u);
    return Unit_factory_impl::create(u);
  }
  PeAreaunit* a = PeFactory::areaunit(code);
  if (!a)
    throw_invalid_argument_exception("peAreaUnit");
  Auto_PE_unit guard(a);
  return Unit_factory_impl::create_area(a);
}

double Unit::convert_units(double value, const Unit& from, const Unit& to)
{
  return value * from.get_conversion_factor(to);
}

void Unit::convert_units(const double* values, int count, const Unit& from, const Unit& to,
                         double* out)
{
  // Computed once, so mismatched kinds throw before anything is written. Passing the same array as
  // values and out works, as each element is read before it is overwritten.
  const double factor = from.get_conversion_factor(to);
  for (int i = 0; i < count; i++)
    out[i] = factor * values[i];
}

std::shared_ptr<Linear_unit> Linear_unit::create_from_area_unit(const Area_unit& area)
{
  const auto& impl = static_cast<const Area_unit_impl&>(area);
  PeLinunit* lin = PeFactory::areaunitToLinunit(static_cast<PeAreaunit*>(impl.get_pe_unit()));
  if (!lin)
    return nullptr;
  Auto_PE_unit guard(lin);
  return std::static_pointer_cast<Linear_unit_impl>(make_from<Linear_unit_impl>(lin));
}

std::shared_ptr<Area_unit> Area_unit::create_from_linear_unit(const Linear_unit& linear)
{
  const auto& impl = static_cast<const Linear_unit_impl&>(linear);
  // The early metre has no engine unit, so the shared one stands in; it is borrowed and must not
  // be put in a guard.
  PeUnit* engine = impl.get_pe_unit() ? impl.get_pe_unit() : Linear_unit_impl::get_meters_();
  PeAreaunit* a = PeFactory::linunitToAreaunit(static_cast<PeLinunit*>(engine));
  if (!a)
    throw_internal_error_exception("");
  Auto_PE_unit guard(a);
  return Unit_factory_impl::create_area(a);
}

std::shared_ptr<Unit> Unit_factory_impl::create(PeUnit* u)
{
  switch (PeFactory::getType(u)) {
  case pe_type_linunit:
    return make_from<Linear_unit_impl>(u);
  case pe_type_angunit:
    return make_from<Angular_unit_impl>(u);
  default:
    throw_invalid_argument_exception("peUnit");
  }
}

std::shared_ptr<Area_unit> Unit_factory_impl::create_area(PeAreaunit* a)
{
  return std::static_pointer_cast<Area_unit_impl>(make_from<Area_unit_impl>(a));
}

std::shared_ptr<Unit> Unit_factory_impl::create(PeCoordsys* cs)
{
  constexpr int projected = 2;
  PeUnit* clone = nullptr;
  if (cs->getType() == projected)
    clone = static_cast<PeProjcs*>(cs)->getUnit()->clone();
  else
    clone = static_cast<PeGeogcs*>(cs)->getUnit()->clone();
  if (!clone)
    throw std::bad_alloc();
  // The create call below clones again for the new unit, so this first clone is only temporary.
  Auto_PE_unit guard(clone);
  return create(clone);
}

std::shared_ptr<Unit> Unit_factory_impl::create(PeVertcs* vcs)
{
  PeUnit* clone = vcs->getUnit()->clone();
  if (!clone)
    throw std::bad_alloc();
  Auto_PE_unit guard(clone);
  return create(clone);
}

} // namespace Geometry
} // namespace Wexo_ostrel
