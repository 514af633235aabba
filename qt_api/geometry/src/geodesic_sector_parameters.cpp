// Sector parameters as copy-on-write data; the centre point shares its
// geometry with the point it was given until either changes.
#include "qt_api/geometry/geodesic_sector_parameters.h"

#include "geodesic_parameters_data.h"

#include <QSharedData>

#include <cmath>
#include <limits>

namespace Gavlin {

namespace {
// Holds the inputs of a geodesic sector: an ellipse's values plus a start direction and a sector
// angle. Copies of a handle share one Data block until a setter or clear() writes through d_,
// which detaches first. Unset numbers are NaN, and values are stored without range checks. What
// counts as empty here is the centre, the two semi-axes, the segment length and the unit, and
// clear() resets just those.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

// Copying this block on a detach clones the unit, or keeps it null if none was set, so a cleared
// object stays without a unit through later copies.
class GeodesicSectorParameters::Data : public QSharedData {
public:
  explicit Data(LinearUnit* given = nullptr) : unit(given) {}

  Point center;
  double semi_axis_1 = nan;
  double semi_axis_2 = nan;
  double axis_direction = nan;
  double start_direction = nan;
  double sector_angle = nan;
  double max_segment_length = nan;
  GeometryType geometry_type = GeometryType::Polygon;
  Parameter_unit unit;
};

GeodesicSectorParameters::GeodesicSectorParameters() : d_(new Data) {}

// Going through Data(unit) lets Parameter_unit settle the null case: without a unit given, the
// sector starts with a meter unit that its data owns.
GeodesicSectorParameters::GeodesicSectorParameters(const Point& center, const double& semiAxis1Length,
                                                   const double& semiAxis2Length, const double& axisDirection,
                                                   const double& startDirection, const double& sectorAngle,
                                                   const double& maxSegmentLength, const GeometryType& geometryType,
                                                   LinearUnit* unit)
    : d_(new Data(unit))
{
  d_->center = center;
  d_->semi_axis_1 = semiAxis1Length;
  d_->semi_axis_2 = semiAxis2Length;
  d_->axis_direction = axisDirection;
  d_->start_direction = startDirection;
  d_->sector_angle = sectorAngle;
  d_->max_segment_length = maxSegmentLength;
  d_->geometry_type = geometryType;
}

GeodesicSectorParameters::GeodesicSectorParameters(const GeodesicSectorParameters& other) = default;
GeodesicSectorParameters& GeodesicSectorParameters::operator=(const GeodesicSectorParameters& other) = default;
GeodesicSectorParameters::~GeodesicSectorParameters() = default;

Point GeodesicSectorParameters::center() const { return d_->center; }
GeometryType GeodesicSectorParameters::geometryType() const { return d_->geometry_type; }
double GeodesicSectorParameters::semiAxis1Length() const { return d_->semi_axis_1; }
double GeodesicSectorParameters::semiAxis2Length() const { return d_->semi_axis_2; }
double GeodesicSectorParameters::axisDirection() const { return d_->axis_direction; }
double GeodesicSectorParameters::startDirection() const { return d_->start_direction; }
double GeodesicSectorParameters::sectorAngle() const { return d_->sector_angle; }
double GeodesicSectorParameters::maxSegmentLength() const { return d_->max_segment_length; }
// A borrowed pointer: it may belong to this data and die with it, and it is null after clear().
LinearUnit* GeodesicSectorParameters::unit() const { return d_->unit.get(); }

void GeodesicSectorParameters::setCenter(const Point& center) { d_->center = center; }
void GeodesicSectorParameters::setGeometryType(const GeometryType& type) { d_->geometry_type = type; }
void GeodesicSectorParameters::setSemiAxis1Length(const double& length) { d_->semi_axis_1 = length; }
void GeodesicSectorParameters::setSemiAxis2Length(const double& length) { d_->semi_axis_2 = length; }
void GeodesicSectorParameters::setAxisDirection(const double& degrees) { d_->axis_direction = degrees; }
void GeodesicSectorParameters::setStartDirection(const double& degrees) { d_->start_direction = degrees; }
void GeodesicSectorParameters::setSectorAngle(const double& degrees) { d_->sector_angle = degrees; }
void GeodesicSectorParameters::setMaxSegmentLength(const double& length) { d_->max_segment_length = length; }
void GeodesicSectorParameters::setUnit(LinearUnit* unit) { d_->unit.set(unit); }

// The unit takes part, and a default-built sector already holds its own meter unit, so this stays
// false until clear() or setUnit(nullptr) takes the pointer away. The three directions and angles
// are not looked at.
bool GeodesicSectorParameters::isEmpty() const
{
  return d_->center.isEmpty() && std::isnan(d_->semi_axis_1) && std::isnan(d_->semi_axis_2) &&
         std::isnan(d_->max_segment_length) && !d_->unit.get();
}

// Axis direction, start direction, sector angle and geometry type keep their values.
void GeodesicSectorParameters::clear()
{
  Data* d = d_.data(); // detaches
  d->center.clear();
  d->semi_axis_1 = nan;
  d->semi_axis_2 = nan;
  d->max_segment_length = nan;
  // Drops only the pointer in use; a meter unit or clone owned by this data lives on until the
  // data is destroyed.
  d->unit.set(nullptr);
}

} // namespace Gavlin
