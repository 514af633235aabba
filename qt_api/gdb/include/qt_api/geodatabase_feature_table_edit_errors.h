// The edits a synchronisation rejected, as two lists: feature edits and
// attachment edits.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/object.h"

namespace Gavlin {

class Geodatabase_feature_table_edit_errors_impl;

class GeodatabaseFeatureTableEditErrors : public Object {
  Q_OBJECT
public:
  explicit GeodatabaseFeatureTableEditErrors(QObject* parent = nullptr);
  ~GeodatabaseFeatureTableEditErrors() override;

  QList<GeodatabaseEditError> featureEditErrors() const;
  QList<GeodatabaseEditError> attachmentEditErrors() const;
  // The lists are only filled by a synchronisation: reading JSON changes
  // nothing.
  void fromJson(const QString& json);
  QString toString() const;

private:
  friend class Geodatabase_feature_table_edit_errors_access;
  Geodatabase_feature_table_edit_errors_impl* getImpl() const { return impl_; }
  // Empty errors are not kept.
  void appendFeatureEditError(const GeodatabaseEditError& error);
  void appendAttachmentEditError(const GeodatabaseEditError& error);

  Geodatabase_feature_table_edit_errors_impl* impl_;
};

} // namespace Gavlin
