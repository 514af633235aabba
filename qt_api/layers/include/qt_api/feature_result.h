// The answer of a feature query: its fields, display and object-id field
// names, and an iterator over what the query found.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/field.h"
#include "qt_api/object.h"

namespace Gavlin {

class FeatureIterator;
class Feature_result_impl;

enum class FeatureResultType {
  NoType = 0,
  FeatureQuery = 1,
  GeodatabaseFeatureTableQuery = 2,
  AggregateFeatureQuery = 3
};

class FeatureResult : public Object {
  Q_OBJECT
public:
  explicit FeatureResult(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  FeatureResult(Feature_result_impl* impl, QObject* parent);
  ~FeatureResult() override;

  // Follows the iterator's kind; NoType without one.
  FeatureResultType featureResultType() const;
  qint64 featureCount() const;
  // Null when there is none; the result owns it.
  FeatureIterator* iterator() const;
  QList<Field> fields() const;
  QString displayFieldName() const;
  QString objectIdFieldName() const;

  Feature_result_impl* resultImpl() const { return impl_; }

private:
  Feature_result_impl* impl_;
};

} // namespace Gavlin
