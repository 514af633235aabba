// Edit outcomes read from a service's "applyEdits" answer.
#include "qt_api/feature_edit_result.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

// Holds the outcome of one feature edit, with its ids, success flag and nested error, as read from
// a service's JSON. FeatureEditResult::fromJson hands the "error" object on to
// FeatureEditError::fromJson, and the text and emptiness checks of the result likewise build on
// those of the error. A code of -1 together with an empty description is what marks an error as
// absent.
struct Feature_edit_error_impl {
  int code = -1;
  QString description;
};

struct Feature_edit_result_impl {
  qint64 object_id = 0;
  QString global_id;
  // Starts as false, so an edit counts as failed until an answer says otherwise.
  bool success = false;
  FeatureEditError error;
};

// --- FeatureEditError ---

FeatureEditError::FeatureEditError() = default;
FeatureEditError::FeatureEditError(const int& code, const QString& description)
{
  impl_.write().code = code;
  impl_.write().description = description;
}
FeatureEditError::FeatureEditError(const FeatureEditError& other) = default;
FeatureEditError::FeatureEditError(FeatureEditError&& other) noexcept = default;
FeatureEditError& FeatureEditError::operator=(const FeatureEditError& other) = default;
FeatureEditError& FeatureEditError::operator=(FeatureEditError&& other) noexcept = default;
FeatureEditError::~FeatureEditError() = default;

void FeatureEditError::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Feature_edit_error_impl& d = impl_.write();
  d.code = variant_to_int(map.value(QStringLiteral("code")));
  d.description = map.value(QStringLiteral("description")).toString();
}

int FeatureEditError::code() const { return impl_.read().code; }
QString FeatureEditError::description() const { return impl_.read().description; }
// Both parts must be unset: code -1 with a description is still an error, and so is code 0 without
// one.
bool FeatureEditError::isEmpty() const { return code() == -1 && description().isEmpty(); }
void FeatureEditError::clear() { impl_.write() = Feature_edit_error_impl(); }

QString FeatureEditError::toString() const
{
  return QStringLiteral("FeatureEditError [code=") + QString::number(code()) + QStringLiteral(", description=") +
         description() + QLatin1Char(']');
}

// --- FeatureEditResult ---

FeatureEditResult::FeatureEditResult() = default;
FeatureEditResult::FeatureEditResult(const FeatureEditResult& other) = default;
FeatureEditResult::FeatureEditResult(FeatureEditResult&& other) noexcept = default;
FeatureEditResult& FeatureEditResult::operator=(const FeatureEditResult& other) = default;
FeatureEditResult& FeatureEditResult::operator=(FeatureEditResult&& other) noexcept = default;
FeatureEditResult::~FeatureEditResult() = default;

void FeatureEditResult::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Feature_edit_result_impl& d = impl_.write();
  d.object_id = variant_to_qint64(map.value(QStringLiteral("objectId")));
  d.global_id = map.value(QStringLiteral("globalId")).toString();
  // An answer without "success" converts to false and so reads as a failed edit.
  d.success = map.value(QStringLiteral("success")).toBool();
  // The nested object is turned back into text because FeatureEditError::fromJson takes a JSON
  // string. An absent or empty "error" is not passed on, so the error of a fresh result keeps its
  // code of -1 and stays empty.
  const QVariantMap error = map.value(QStringLiteral("error")).toMap();
  if (!error.isEmpty())
    d.error.fromJson(variant_map_to_json(error));
}

qint64 FeatureEditResult::objectId() const { return impl_.read().object_id; }
QString FeatureEditResult::globalId() const { return impl_.read().global_id; }
bool FeatureEditResult::isSuccess() const { return impl_.read().success; }
FeatureEditError FeatureEditResult::error() const { return impl_.read().error; }
bool FeatureEditResult::isEmpty() const { return impl_.read().error.isEmpty() && globalId().isEmpty(); }

void FeatureEditResult::clear()
{
  Feature_edit_result_impl& d = impl_.write();
  d.error.clear();
  d.global_id.clear();
}

// The error is printed even when it is empty; a default result gives "FeatureEditResult
// [objectId=0, globalId=, success=false, error=FeatureEditError [code=-1, description=]]".
QString FeatureEditResult::toString() const
{
  const Feature_edit_result_impl& d = impl_.read();
  return QStringLiteral("FeatureEditResult [objectId=") + QString::number(d.object_id) + QStringLiteral(", globalId=") +
         d.global_id + QStringLiteral(", success=") + (d.success ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", error=") + d.error.toString() + QLatin1Char(']');
}

} // namespace Gavlin
