// Public units over the core unit database: an id the database does not
// know leaves the unit without a core, answering -1, empty names and a
// factor of 0.
#include "qt_api/geometry/unit.h"

#include "qt_api/spatial_reference.h"

#include "geometry/unit.h"

#include <array>
#include <utility>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

// Looks units up by id and converts values between units of one kind. The kind is decided in two
// places: a fixed table of id ranges picks the class that create() builds, while unitType() asks
// the core unit. Conversion goes through a base unit per kind: each unit's factor to its base is
// found, the two are divided, and the values are multiplied by the quotient. A factor of 0 stands
// for a conversion that cannot be made.
constexpr int meter_ = 9001;
constexpr int radian_ = 9101;
constexpr int square_meter_ = 109404;

enum class Kind { none, linear, angular, area };

// The wkid ranges of each unit class, decided before any unit is built.
Kind kind_of_wkid(int wkid)
{
  // Both ends of a range belong to it, and gaps are deliberate misses: 9002 is linear through the
  // first pair, while 9004 falls between two pairs and ends as Kind::none.
  static const std::pair<int, int> linear[] = {
      {9001, 9003}, {9005, 9005}, {9014, 9014}, {9030, 9031}, {9033, 9043},     {9050, 9053},     {9060, 9063},
      {9070, 9070}, {9080, 9087}, {9093, 9099}, {9300, 9302}, {109002, 109002}, {109005, 109013}, {109030, 109031}};
  static const std::pair<int, int> angular[] = {{9101, 9106}, {9109, 9109}, {9112, 9114}};
  for (const auto& r : linear)
    if (wkid >= r.first && wkid <= r.second)
      return Kind::linear;
  for (const auto& r : angular)
    if (wkid >= r.first && wkid <= r.second)
      return Kind::angular;
  if (wkid >= 109401 && wkid <= 109461)
    return Kind::area;
  return Kind::none;
}

QString text_of(const std::shared_ptr<core::Unit>& u, std::string (core::Unit::*reader)() const)
{
  return u ? QString::fromStdString(((*u).*reader)()) : QString();
}

// The position of a name is the numeric value of its WexoUnit, and both lookups below cast between
// the two. Inserting or moving a name therefore changes what existing values mean.
const std::array<const char*, 13> wexo_unit_names_ = {
    "wexoUnknownUnits", "wexoInches",         "wexoPoints",      "wexoFeet",        "wexoYards",
    "wexoMiles",        "wexoNauticalMiles",  "wexoMillimeters", "wexoCentimeters", "wexoMeters",
    "wexoKilometers",   "wexoDecimalDegrees", "wexoDecimeters"};

} // namespace

Unit::Unit(int wkid, QObject* parent) : Object(parent)
{
  try {
    core_ = core::Unit::create(wkid);
  } catch (...) {
    // An exception from the lookup does not leave the constructor; the null core is what the other
    // methods test for.
    core_.reset();
  }
}

namespace {

int unit_wkid_of(const SpatialReference& sr)
{
  // An empty reference is not asked for its unit. The -1 goes on to the constructor that takes an
  // id.
  const Unit* unit = sr.isEmpty() ? nullptr : sr.unit();
  return unit ? unit->wkid() : -1;
}

} // namespace

Unit::Unit(const SpatialReference& sr, QObject* parent) : Unit(unit_wkid_of(sr), parent) {}

Unit::~Unit() = default;

int Unit::wkid() const { return core_ ? core_->get_ID() : -1; }

QString Unit::name() const { return text_of(core_, &core::Unit::get_name); }

QString Unit::displayName() const { return text_of(core_, &core::Unit::get_display_name); }

QString Unit::pluralDisplayName() const { return text_of(core_, &core::Unit::get_plural_display_name); }

QString Unit::abbreviation() const { return text_of(core_, &core::Unit::get_abbreviation); }

double Unit::unitToBaseFactor() const
{
  if (!core_)
    return 0.0;
  // Any type other than angular or area is measured against the meter. For the foot, 9002, the
  // factor is 0.3048.
  const int base = core_->get_unit_type() == core::Unit::angular ? radian_
                   : core_->get_unit_type() == core::Unit::area  ? square_meter_
                                                                 : meter_;
  return core_->get_conversion_factor(*core::Unit::create(base));
}

UnitType Unit::unitType() const
{
  if (!core_)
    return UnitTypeNoType;
  switch (core_->get_unit_type()) {
  case core::Unit::linear:
    return UnitTypeLinear;
  case core::Unit::angular:
    return UnitTypeAngular;
  case core::Unit::area:
    return UnitTypeArea;
  default:
    return UnitTypeNoType;
  }
}

// Both units must have a core and be of the same kind, or the answer is 0. From kilometers (9036)
// to feet (9002) it is 1000 / 0.3048, about 3280.84.
double Unit::conversionFactor(Unit* target) const
{
  if (!target || !core_ || !target->core_ || target->unitType() != unitType())
    return 0.0;
  return unitToBaseFactor() / target->unitToBaseFactor();
}

// The copy is looked up again by id and is a plain Unit, not one of the classes that create()
// chooses.
Unit* Unit::clone(QObject* parent) const { return new Unit(wkid(), parent); }

Unit* Unit::create(int wkid, QObject* parent)
{
  switch (kind_of_wkid(wkid)) {
  case Kind::linear:
    return new LinearUnit(wkid, parent);
  case Kind::angular:
    return new AngularUnit(wkid, parent);
  case Kind::area:
    return new AreaUnit(wkid, parent);
  case Kind::none:
    break;
  }
  // Ids outside the ranges give null rather than a unit without a core, so the caller has to test
  // the result.
  return nullptr;
}

double Unit::convertUnits(double value, Unit* from, Unit* to)
{
  return from && to ? value * from->conversionFactor(to) : 0.0;
}

QList<double> Unit::convertUnits(const QList<double>& values, Unit* from, Unit* to)
{
  QList<double> out;
  if (!from || !to)
    return out;
  // The factor is found once for the whole list. Units of different kinds give a list of the same
  // length filled with products of 0, whereas a null unit gives an empty list.
  const double factor = from->conversionFactor(to);
  out.reserve(values.size());
  for (double v : values)
    out.append(v * factor);
  return out;
}

QString Unit::WexoUnitToString(const WexoUnit& unit)
{
  const int i = static_cast<int>(unit);
  // The range test keeps a value cast from an arbitrary integer from reading past the table.
  return i >= 0 && i < static_cast<int>(wexo_unit_names_.size()) ? QString::fromLatin1(wexo_unit_names_[i]) : QString();
}

WexoUnit Unit::StringToWexoUnit(const QString& name)
{
  // The match is exact, including case; a name not in the table ends as WexoUnitUnknown.
  for (std::size_t i = 0; i < wexo_unit_names_.size(); ++i)
    if (name == QLatin1String(wexo_unit_names_[i]))
      return static_cast<WexoUnit>(i);
  return WexoUnitUnknown;
}

} // namespace Gavlin
