// The outcome of one add, update or delete: the entries of a service's
// "applyEdits" answer and of local edits. An edit that failed carries the
// service's error code and text as sent; no table of codes is kept.
#pragma once

#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

struct Feature_edit_error_impl;
struct Feature_edit_result_impl;

class FeatureEditError {
public:
  FeatureEditError();
  FeatureEditError(const int& code, const QString& description);
  FeatureEditError(const FeatureEditError& other);
  FeatureEditError(FeatureEditError&& other) noexcept;
  FeatureEditError& operator=(const FeatureEditError& other);
  FeatureEditError& operator=(FeatureEditError&& other) noexcept;
  ~FeatureEditError();

  // {"code": ..., "description": ...}
  void fromJson(const QString& json);
  // −1 when unset.
  int code() const;
  QString description() const;
  bool isEmpty() const;
  void clear();
  QString toString() const;

private:
  Value_record<Feature_edit_error_impl> impl_;
};

class FeatureEditResult {
public:
  FeatureEditResult();
  FeatureEditResult(const FeatureEditResult& other);
  FeatureEditResult(FeatureEditResult&& other) noexcept;
  FeatureEditResult& operator=(const FeatureEditResult& other);
  FeatureEditResult& operator=(FeatureEditResult&& other) noexcept;
  ~FeatureEditResult();

  // One element of "addResults", "updateResults" or "deleteResults".
  void fromJson(const QString& json);
  qint64 objectId() const;
  QString globalId() const;
  bool isSuccess() const;
  FeatureEditError error() const;
  // Only the global id and the error count: a result known by its object
  // id alone is empty, however it went.
  bool isEmpty() const;
  // Object id and success stay.
  void clear();
  QString toString() const;

private:
  Value_record<Feature_edit_result_impl> impl_;
};

} // namespace Gavlin
