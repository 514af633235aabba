// The shared result: lazily combined barriers and the readers of the
// answer's barrier sets and messages.
#include "tn_result_impl.h"

#include "solve_answer.h"

#include "qt_api/feature_set.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

// Hands out the barrier sets and messages from a record that the read methods fill out of a
// Solve_answer. Each set read is a child of the record, and the record a child of the result, so
// they are deleted with the result. barriers() joins the three sets at the first call that finds a
// graphic and keeps that outcome, so the reading has to come before it.
TNResult::TNResult(QObject* parent) : TNResult(new TN_result_impl(), parent) {}

TNResult::TNResult(TN_result_impl* impl, QObject* parent) : Object(parent), impl_(impl) { impl_->setParent(this); }

TNResult::~TNResult() = default;

FeatureSet* TNResult::barriers() const
{
  if (impl_->barriers)
    return impl_->barriers;
  QList<Graphic*> graphics;
  SpatialReference sr;
  for (const FeatureSet* set : {impl_->point_barriers, impl_->polyline_barriers, impl_->polygon_barriers}) {
    if (!set)
      continue;
    // The last set present decides, even one without graphics: with point and polygon sets it is
    // the polygon set's reference.
    sr = set->spatialReference();
    for (Graphic* graphic : set->graphics())
      if (graphic)
        graphics.append(graphic);
  }
  // Nothing is stored in this case, so the next call looks through the sets again.
  if (graphics.isEmpty())
    return nullptr;
  // The combined set only lists the graphics: they stay the three sets'.
  auto* combined = new FeatureSet(impl_);
  combined->setGraphics(graphics);
  combined->setSpatialReference(sr);
  impl_->barriers = combined;
  return combined;
}

FeatureSet* TNResult::pointBarriers() const { return impl_->point_barriers; }
FeatureSet* TNResult::polylineBarriers() const { return impl_->polyline_barriers; }
FeatureSet* TNResult::polygonBarriers() const { return impl_->polygon_barriers; }
QList<TNMessage> TNResult::messages() const { return impl_->messages; }

namespace {

// The set of an object as variant_map_to_json writes it; "{}" (an empty
// object) gives none.
FeatureSet* feature_set_of(const QString& text, QObject* parent)
{
  if (text == QLatin1String("{}"))
    return nullptr;
  auto* set = new FeatureSet(parent);
  set->fromJson(text, -1);
  return set;
}

} // namespace

FeatureSet* TN_result_impl::read_feature_set(const QVariant& object)
{
  // A missing value turns into an empty map, written as "{}", which yields null.
  return feature_set_of(variant_map_to_json(object.toMap()), this);
}

FeatureSet* TN_result_impl::read_feature_set(const Solve_answer& answer, const QString& name)
{
  // A text kept under the name wins, even "{}", which gives null without a look at the members.
  const auto text = answer.feature_sets.constFind(name);
  if (text == answer.feature_sets.constEnd())
    return read_feature_set(answer.members.value(name));
  return feature_set_of(*text, this);
}

void TN_result_impl::read_barriers(const Solve_answer& answer)
{
  // A null leaves the field as it was.
  if (FeatureSet* set = read_feature_set(answer, QStringLiteral("barriers")))
    point_barriers = set;
  if (FeatureSet* set = read_feature_set(answer, QStringLiteral("polylineBarriers")))
    polyline_barriers = set;
  if (FeatureSet* set = read_feature_set(answer, QStringLiteral("polygonBarriers")))
    polygon_barriers = set;
}

void TN_result_impl::read_messages(const Solve_answer& answer)
{
  // Elements that are no objects give an empty map and are skipped. A second call would append to
  // the messages of the first.
  for (const QVariant& element : answer.members.value(QStringLiteral("messages")).toList()) {
    const QVariantMap map = element.toMap();
    if (map.isEmpty())
      continue;
    TNMessage message;
    message.fromJson(variant_map_to_json(map));
    messages.append(message);
  }
}

} // namespace Gavlin
