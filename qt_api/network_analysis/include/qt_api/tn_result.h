// What every network-analysis solve returns besides its own results: the
// barriers the service sent back and the solver's messages. The feature
// sets belong to the result.
#pragma once

#include "qt_api/object.h"
#include "qt_api/tn_message.h"

#include <QList>

namespace Gavlin {

class FeatureSet;
class TN_result_impl;

class TNResult : public Object {
  Q_OBJECT
public:
  explicit TNResult(QObject* parent = nullptr);
  ~TNResult() override;

  // The three sets' graphics in one set, built on the first call that
  // finds any (the graphics stay those of the three sets); null before.
  virtual FeatureSet* barriers() const;
  virtual FeatureSet* pointBarriers() const;
  virtual FeatureSet* polylineBarriers() const;
  virtual FeatureSet* polygonBarriers() const;
  virtual QList<TNMessage> messages() const;

protected:
  // Adopts impl as a Qt child.
  TNResult(TN_result_impl* impl, QObject* parent);
  TN_result_impl* impl_;
};

} // namespace Gavlin
