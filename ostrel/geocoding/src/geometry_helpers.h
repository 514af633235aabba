// Lengths, units and positions along streets for the house-number and
// offset plugins, the reverse search and the locator: converting a length
// between the locator's units, planar, approximate geographic and
// great-circle distances, walking a street to a fraction of its length
// with a sideways offset, spreading a range of house numbers along a
// street to find the one nearest a point, and splitting setting texts.
// Geographic streets are measured in degrees with the x axis scaled by the
// cosine of the latitude, which is exact enough for the length of a street
// segment.
// No state: any thread.
#pragma once

#include "geocoding/property_set.h"
#include "geocoding/variant.h"

#include "geometry/point.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Spatial_reference;
} // namespace Geometry

namespace Geocoding {

// Meters and the angle on the standard sphere (half meridian 20015077 m).
// Reference data units and unknown values keep the number as it is.
void to_std_units(double length, Unit_type unit, double& meters, double& radians);

// The length in the units of the spatial reference.
double get_distance_in_units(const std::shared_ptr<Geometry::Spatial_reference>& sr, Unit_type unit,
                             double distance);

// The unit a property names: leading blanks skipped, names in any case;
// numeric codes and other texts give reference data units, a missing
// property the default.
Unit_type read_unit_property(const Property_set& properties, const std::string& name,
                             Unit_type default_unit);

// The unit a text names in the same way.
Unit_type unit_from_text(const std::wstring& text);

// "ReferenceDataUnits" ... "Decimeters"; "Unknown" for other values.
const wchar_t* unit_name(Unit_type unit);

double dot(const Geometry::Point_2D& a, const Geometry::Point_2D& b);
double norm(const Geometry::Point_2D& p);
double dist(const Geometry::Point_2D& a, const Geometry::Point_2D& b);
// x differences scaled by x_scale, or by the cosine of the mean latitude.
// Close enough along a street segment, but it overstates a distance whose
// great circle bends towards a pole, by half again near one.
double approx_geo_dist(const Geometry::Point_2D& a, const Geometry::Point_2D& b);
// Inline: a reverse search measures both ends of every segment it is handed.
inline double approx_geo_dist(const Geometry::Point_2D& a, const Geometry::Point_2D& b,
                              double x_scale)
{
  const double dx = (a.x - b.x) * x_scale;
  const double dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The great-circle distance in degrees of arc between two points given in
// degrees of longitude (x) and latitude (y), on the sphere the locator's
// units are converted on (a degree is 1/180 of the half meridian): the
// short way round, across the antimeridian and over a pole alike.
double great_circle_dist(const Geometry::Point_2D& a, const Geometry::Point_2D& b);

// Summed length of the paths with x scaled; 0 for other geometries.
double arc_get_length(const Geometry::Geometry& geometry, double x_scale);

// The point at ratio of the street's length, moved side_offset to the left
// of the direction of digitising (negative: right), kept end_offset from
// both ends (a fraction of the length when end_offset_is_fraction, else a
// length). A point-like geometry comes back as it is.
std::shared_ptr<Geometry::Geometry>
arc_calc_along(const std::shared_ptr<Geometry::Geometry>& geometry, double side_offset,
               bool end_offset_is_fraction, double end_offset, double ratio, bool geographic);

struct Closest_house {
  double fraction = 0.0;
  Geometry::Point point;
  double distance = 0.0;
  int house = 0;
};

// Spreads the houses from..to evenly along the street (step 2 within one
// parity, 1 across parities) and keeps the first nearest the target. A
// street of zero length gives the house from at fraction 0.
// Internal error for a geometry that is not a polyline or polygon.
void range_arc_find_closest(int from, int to, const Geometry::Point_2D& target,
                            const Geometry::Geometry& geometry, double side_offset,
                            bool end_offset_is_fraction, double end_offset, bool geographic,
                            Closest_house& out);

// WGS 1984 geographic.
void create_default_spatial_reference(std::shared_ptr<Geometry::Spatial_reference>& out);

// The text without blanks (space, tab, newline, vertical tab, form feed,
// carriage return) at either end.
std::string trim_blanks(const std::string& text);

// Splits text at separator outside brackets, trimming every token and
// dropping empty ones; brackets stay in the tokens. When open and close are
// one character it opens at depth 0 and closes anywhere else. False when a
// bracket closes that was never opened (the tokens so far are kept) or one
// stays open.
bool tokenize(const std::string& text, std::vector<std::string>& out, char separator, char open,
              char close);

// The signed decimal number the text starts with (blanks skipped, at most
// 99 characters read), as its low 32 bits; 0 when there is none. consumed,
// when given, receives the characters read.
std::int32_t stol(const std::wstring& text, unsigned* consumed = nullptr);

std::wstring to_wstring(unsigned int value);

// The locator's spatial reference from "Locator.SpatialReference", or the
// default when the property is missing; "Variant casting issue" when it
// holds another kind.
std::shared_ptr<Geometry::Spatial_reference>
read_locator_spatial_reference(const Property_set& properties);

} // namespace Geocoding
} // namespace Wexo_ostrel
