// Ellipse parameters as copy-on-write data; the centre point shares its
// geometry with the point it was given until either changes.
#include "qt_api/geometry/geodesic_ellipse_parameters.h"

#include "geodesic_parameters_data.h"

#include <QSharedData>

#include <cmath>
#include <limits>

namespace Gavlin {

namespace {
// Holds the inputs of a geodesic ellipse and does no geometry itself. Setters write through d_,
// which gives a handle sharing its data a copy of its own first, while the const readers look at
// the shared block. NaN marks a length or direction not yet given, and both isEmpty() and clear()
// rest on that mark. The unit follows pointer rules of its own, kept by Parameter_unit.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

// A detach copy-constructs this block: the numbers are copied, but Parameter_unit clones the unit,
// so unit() may return another pointer after a setter ran on a shared handle.
class GeodesicEllipseParameters::Data : public QSharedData {
public:
  explicit Data(LinearUnit* given = nullptr) : unit(given) {}

  Point center;
  double semi_axis_1 = nan;
  double semi_axis_2 = nan;
  double axis_direction = nan;
  double max_segment_length = nan;
  GeometryType geometry_type = GeometryType::Polygon;
  Parameter_unit unit;
};

GeodesicEllipseParameters::GeodesicEllipseParameters() : d_(new Data) {}

// Lengths and directions are stored unchecked. A null unit becomes an own meter unit here, whereas
// setUnit(nullptr) leaves no unit at all.
GeodesicEllipseParameters::GeodesicEllipseParameters(const Point& center, const double& semiAxis1Length,
                                                     const double& semiAxis2Length, const double& axisDirection,
                                                     const double& maxSegmentLength, const GeometryType& geometryType,
                                                     LinearUnit* unit)
    : d_(new Data(unit))
{
  d_->center = center;
  d_->semi_axis_1 = semiAxis1Length;
  d_->semi_axis_2 = semiAxis2Length;
  d_->axis_direction = axisDirection;
  d_->max_segment_length = maxSegmentLength;
  d_->geometry_type = geometryType;
}

GeodesicEllipseParameters::GeodesicEllipseParameters(const GeodesicEllipseParameters& other) = default;
GeodesicEllipseParameters& GeodesicEllipseParameters::operator=(const GeodesicEllipseParameters& other) = default;
GeodesicEllipseParameters::~GeodesicEllipseParameters() = default;

Point GeodesicEllipseParameters::center() const { return d_->center; }
GeometryType GeodesicEllipseParameters::geometryType() const { return d_->geometry_type; }
double GeodesicEllipseParameters::semiAxis1Length() const { return d_->semi_axis_1; }
double GeodesicEllipseParameters::semiAxis2Length() const { return d_->semi_axis_2; }
double GeodesicEllipseParameters::axisDirection() const { return d_->axis_direction; }
double GeodesicEllipseParameters::maxSegmentLength() const { return d_->max_segment_length; }
LinearUnit* GeodesicEllipseParameters::unit() const { return d_->unit.get(); }

void GeodesicEllipseParameters::setCenter(const Point& center) { d_->center = center; }
void GeodesicEllipseParameters::setGeometryType(const GeometryType& type) { d_->geometry_type = type; }
void GeodesicEllipseParameters::setSemiAxis1Length(const double& length) { d_->semi_axis_1 = length; }
void GeodesicEllipseParameters::setSemiAxis2Length(const double& length) { d_->semi_axis_2 = length; }
void GeodesicEllipseParameters::setAxisDirection(const double& degrees) { d_->axis_direction = degrees; }
void GeodesicEllipseParameters::setMaxSegmentLength(const double& length) { d_->max_segment_length = length; }
// The pointer is not owned, so the caller must keep the unit alive while this data refers to it.
void GeodesicEllipseParameters::setUnit(LinearUnit* unit) { d_->unit.set(unit); }

// Segment length, geometry type and unit do not count: setting only max_segment_length keeps this
// true, while a semi-axis of 500 makes it false.
bool GeodesicEllipseParameters::isEmpty() const
{
  return d_->center.isEmpty() && std::isnan(d_->semi_axis_1) && std::isnan(d_->semi_axis_2) &&
         std::isnan(d_->axis_direction);
}

void GeodesicEllipseParameters::clear()
{
  // One detach serves the writes below, which then go straight to the private block. Segment
  // length, geometry type and unit keep their values.
  Data* d = d_.data(); // detaches
  // Clearing detaches the point first: the point handed to setCenter stays.
  d->center.clear();
  d->semi_axis_1 = nan;
  d->semi_axis_2 = nan;
  d->axis_direction = nan;
}

} // namespace Gavlin
