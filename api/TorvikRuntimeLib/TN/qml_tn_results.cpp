// A result QML makes is owned by its share alone, not by the wrapper as Qt
// parent: a feature set handed out may keep it past the wrapper.
#include "qml_tn_results.h"

#include "qml_route_values.h"
#include "qml_value_lists.h"

#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Wraps the results of finished solves for QML, with one base for the barriers and messages and
// one class per kind of solve. Feature sets are fetched from the result at each read and wrapped
// here: the shared_ptr points at the set but counts for the whole result, so the last wrapper to
// go may be what frees the result. Routes and messages are instead kept as value lists in the
// wrapper, and a json write clears them after the result has read the new content.
QmlFeatureSet* QmlTNResult::featureSet(Gavlin::FeatureSet* set) const
{
  if (!set)
    return nullptr;
  // Shares the result's count: the set lives as long as its result.
  return engineOwned(new QmlFeatureSet(
      std::shared_ptr<Gavlin::FeatureSet>(std::const_pointer_cast<Gavlin::TNResult>(sharedResult()), set), nullptr));
}

// The result is used without a null check because the constructors of all three result classes put
// an empty result in place of a null one.
QmlFeatureSet* QmlTNResult::barriers() const { return featureSet(rtTNResult()->barriers()); }

QmlFeatureSet* QmlTNResult::pointBarriers() const { return featureSet(rtTNResult()->pointBarriers()); }

QmlFeatureSet* QmlTNResult::polylineBarriers() const { return featureSet(rtTNResult()->polylineBarriers()); }

QmlFeatureSet* QmlTNResult::polygonBarriers() const { return featureSet(rtTNResult()->polygonBarriers()); }

QQmlListProperty<QmlTNMessage> QmlTNResult::messages()
{
  // rtTNResult is virtual, so this one getter serves every kind of result; messages_ keeps the
  // values until forgetMessages clears it.
  return QmlValueLists::over<QmlTNMessage>(
      this, QmlValueLists::cached(messages_, [this] { return rtTNResult()->messages(); }));
}

QmlRoutingResult::QmlRoutingResult(QObject* parent)
    : QmlRoutingResult(std::make_shared<Gavlin::RoutingResult>(), parent)
{
}

// A null share becomes a new empty result, so result_ can be dereferenced everywhere in this
// class. The test is made before the move empties the argument.
QmlRoutingResult::QmlRoutingResult(std::shared_ptr<Gavlin::RoutingResult> result, QObject* parent)
    : QmlTNResult(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::RoutingResult>())
{
}

void QmlRoutingResult::setJson(const QVariantMap& json)
{
  // Written into the shared result itself, so every other holder of the same share sees the new
  // content too.
  result_->fromJson(JsonUtility::toString(json));
  // Without this the routes read before the write would go on being shown. The messages are
  // private to the base and are cleared through its own method.
  routes_.clear();
  forgetMessages();
}

QQmlListProperty<QmlRoute> QmlRoutingResult::routes()
{
  return QmlValueLists::over<QmlRoute>(this, QmlValueLists::cached(routes_, [this] { return result_->routes(); }));
}

QmlFeatureSet* QmlRoutingResult::stops() const { return featureSet(result_->stops()); }

QmlClosestFacilityResult::QmlClosestFacilityResult(QObject* parent)
    : QmlClosestFacilityResult(std::make_shared<Gavlin::ClosestFacilityResult>(), parent)
{
}

QmlClosestFacilityResult::QmlClosestFacilityResult(std::shared_ptr<Gavlin::ClosestFacilityResult> result,
                                                   QObject* parent)
    : QmlTNResult(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::ClosestFacilityResult>())
{
}

void QmlClosestFacilityResult::setJson(const QVariantMap& json)
{
  result_->fromJSON(JsonUtility::toString(json));
  // Both lists were filled from the old content, so both go once the new content is in.
  routes_.clear();
  forgetMessages();
}

QQmlListProperty<QmlRoute> QmlClosestFacilityResult::routes()
{
  return QmlValueLists::over<QmlRoute>(this, QmlValueLists::cached(routes_, [this] { return result_->routes(); }));
}

QmlFeatureSet* QmlClosestFacilityResult::facilities() const { return featureSet(result_->facilities()); }

QmlFeatureSet* QmlClosestFacilityResult::incidents() const { return featureSet(result_->incidents()); }

QmlServiceAreaResult::QmlServiceAreaResult(QObject* parent)
    : QmlServiceAreaResult(std::make_shared<Gavlin::ServiceAreaResult>(), parent)
{
}

QmlServiceAreaResult::QmlServiceAreaResult(std::shared_ptr<Gavlin::ServiceAreaResult> result, QObject* parent)
    : QmlTNResult(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::ServiceAreaResult>())
{
}

void QmlServiceAreaResult::setJson(const QVariantMap& json)
{
  result_->fromJSON(JsonUtility::toString(json));
  // The messages are the only list kept here; the areas and facilities are asked of the result at
  // each read.
  forgetMessages();
}

// Two reads give two wrappers, each holding its own share of the same result.
QmlFeatureSet* QmlServiceAreaResult::serviceAreaPolygons() const { return featureSet(result_->serviceAreaPolygons()); }

QmlFeatureSet* QmlServiceAreaResult::serviceAreaPolylines() const
{
  return featureSet(result_->serviceAreaPolylines());
}

QmlFeatureSet* QmlServiceAreaResult::facilities() const { return featureSet(result_->facilities()); }
