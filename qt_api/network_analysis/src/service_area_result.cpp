// The reader of a "/solveServiceArea" answer.
#include "solve_answer.h"
#include "tn_result_impl.h"

#include "qt_api/feature_set.h"
#include "qt_api/service_area_result.h"

namespace Gavlin {

// Holds the three feature sets of a service area answer next to the barriers and messages of the
// shared base. fromJSON fills them and the public getters return the stored pointers, which are
// null before the first read.
class Service_area_result_impl : public TN_result_impl {
public:
  using TN_result_impl::TN_result_impl;

  FeatureSet* polygons = nullptr;
  FeatureSet* polylines = nullptr;
  FeatureSet* facilities = nullptr;
};

ServiceAreaResult::ServiceAreaResult(QObject* parent) : TNResult(new Service_area_result_impl(), parent) {}
ServiceAreaResult::~ServiceAreaResult() = default;

Service_area_result_impl* ServiceAreaResult::getImpl() const { return static_cast<Service_area_result_impl*>(impl_); }

FeatureSet* ServiceAreaResult::serviceAreaPolygons() const { return getImpl()->polygons; }
FeatureSet* ServiceAreaResult::serviceAreaPolylines() const { return getImpl()->polylines; }
FeatureSet* ServiceAreaResult::facilities() const { return getImpl()->facilities; }

void ServiceAreaResult::fromJSON(const QString& json)
{
  // Parsed once; the feature sets, barriers and messages below are all taken from this one object.
  const Solve_answer answer = read_solve_answer(json);
  Service_area_result_impl* d = getImpl();
  // The three sets are assigned as returned, even when null, so a second read doesn't keep a set
  // from the first.
  d->polygons = d->read_feature_set(answer, QStringLiteral("saPolygons"));
  d->polylines = d->read_feature_set(answer, QStringLiteral("saPolylines"));
  d->facilities = d->read_feature_set(answer, QStringLiteral("facilities"));
  d->read_barriers(answer);
  d->read_messages(answer);
}

QString ServiceAreaResult::toString() const
{
  // Without facilities the text is "ServiceAreaResult [Facilities=]".
  const FeatureSet* set = getImpl()->facilities;
  return QStringLiteral("ServiceAreaResult [Facilities=") + (set ? set->toString() : QString()) + QLatin1Char(']');
}

} // namespace Gavlin
