// Distance results as copy-on-write data, so that clearing one copy leaves
// the others as they were.
#include "qt_api/geometry/geodesic_distance_result.h"

#include <QSharedData>

#include <cmath>
#include <limits>

namespace Gavlin {

namespace {
// Marks a missing number. NaN is unequal even to itself, so tests for it need std::isnan, not a
// comparison.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

// The defaults describe an empty result. A detached copy duplicates the unit pointer, not the
// unit, so copies refer to the same object.
class GeodesicDistanceResult::Data : public QSharedData {
public:
  double distance = nan;
  Unit* unit = nullptr;
  double azimuth_1_to_2 = nan;
  double azimuth_2_to_1 = nan;
};

GeodesicDistanceResult::GeodesicDistanceResult() : d_(new Data) {}

GeodesicDistanceResult::GeodesicDistanceResult(const double& distance, Unit* unit, const double& azimuthFrom1To2,
                                               const double& azimuthFrom2To1)
    : d_(new Data)
{
  d_->distance = distance;
  d_->unit = unit;
  d_->azimuth_1_to_2 = azimuthFrom1To2;
  d_->azimuth_2_to_1 = azimuthFrom2To1;
}

// Defaulted here and not in the class, since copying and releasing the data needs the complete
// Data type.
GeodesicDistanceResult::GeodesicDistanceResult(const GeodesicDistanceResult& other) = default;
GeodesicDistanceResult& GeodesicDistanceResult::operator=(const GeodesicDistanceResult& other) = default;
GeodesicDistanceResult::~GeodesicDistanceResult() = default;

double GeodesicDistanceResult::distance() const { return d_->distance; }
// Nothing in this class deletes the unit, so it must outlive its use through any copy.
Unit* GeodesicDistanceResult::unit() const { return d_->unit; }
double GeodesicDistanceResult::azimuthFrom1To2() const { return d_->azimuth_1_to_2; }
double GeodesicDistanceResult::azimuthFrom2To1() const { return d_->azimuth_2_to_1; }

// All four must be missing: a NaN distance with a unit set is not empty.
bool GeodesicDistanceResult::isEmpty() const
{
  return std::isnan(d_->distance) && std::isnan(d_->azimuth_1_to_2) && std::isnan(d_->azimuth_2_to_1) && !d_->unit;
}

void GeodesicDistanceResult::clear()
{
  // Detaching once up front lets the writes below go through a plain pointer to data no other copy
  // shares.
  Data* d = d_.data(); // detaches
  d->distance = nan;
  d->unit = nullptr;
  d->azimuth_1_to_2 = nan;
  d->azimuth_2_to_1 = nan;
}

} // namespace Gavlin
