// The record behind every network-analysis result and the reader of the
// parts all "/solve" answers share (barriers and messages). The feature
// sets are Qt children of the record.
#pragma once

#include "qt_api/tn_result.h"

#include <QVariantMap>

namespace Gavlin {

struct Solve_answer;

class TN_result_impl : public Object_impl {
public:
  explicit TN_result_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  ~TN_result_impl() override = default;

  // A new feature set, child of the record, read from a non-empty object
  // of the answer; null for a missing or empty one.
  FeatureSet* read_feature_set(const QVariant& object);
  // The same for the answer's member of that name.
  FeatureSet* read_feature_set(const Solve_answer& answer, const QString& name);
  // "barriers", "polylineBarriers" and "polygonBarriers".
  void read_barriers(const Solve_answer& answer);
  // Each element of "messages" that is a non-empty object, appended.
  void read_messages(const Solve_answer& answer);

  FeatureSet* barriers = nullptr;
  FeatureSet* point_barriers = nullptr;
  FeatureSet* polyline_barriers = nullptr;
  FeatureSet* polygon_barriers = nullptr;
  QList<TNMessage> messages;
};

} // namespace Gavlin
