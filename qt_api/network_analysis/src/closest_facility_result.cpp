// The reader of a "/solveClosestFacility" answer.
#include "closest_facility_result_impl.h"

#include "solve_answer.h"

#include "qt_api/closest_facility_result.h"
#include "qt_api/feature_set.h"

namespace Gavlin {

// Presents a closest facility answer through a record that the base class holds as impl_. Both
// JSON text and an already parsed map end up in the same read(), which fills the routes, feature
// sets, barriers and messages that the getters hand out.
ClosestFacilityResult::ClosestFacilityResult(QObject* parent) : TNResult(new Closest_facility_result_impl(), parent) {}

ClosestFacilityResult::~ClosestFacilityResult() = default;

Closest_facility_result_impl* ClosestFacilityResult::getImpl() const
{
  // The unchecked cast holds because the constructor always passes this record type to TNResult.
  return static_cast<Closest_facility_result_impl*>(impl_);
}

QList<Route> ClosestFacilityResult::routes() const { return getImpl()->routes; }
FeatureSet* ClosestFacilityResult::facilities() const { return getImpl()->facilities; }
FeatureSet* ClosestFacilityResult::incidents() const { return getImpl()->incidents; }

// Only reads; the task calls apply_unit_factors() itself after its own read().
void ClosestFacilityResult::fromJSON(const QString& json) { getImpl()->read(read_solve_answer(json)); }

QString ClosestFacilityResult::toString() const
{
  const FeatureSet* set = getImpl()->facilities;
  // Without facilities the text is "ClosestFacilityResult [Facilities=]".
  return QStringLiteral("ClosestFacilityResult [Facilities=") + (set ? set->toString() : QString()) + QLatin1Char(']');
}

void Closest_facility_result_impl::read(const QVariantMap& answer) { read(Solve_answer(answer)); }

void Closest_facility_result_impl::read(const Solve_answer& answer)
{
  read_routes(answer);
  facilities = read_feature_set(answer, QStringLiteral("facilities"));
  incidents = read_feature_set(answer, QStringLiteral("incidents"));
  read_barriers(answer);
  read_messages(answer);
}

} // namespace Gavlin
