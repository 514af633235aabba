// The errors object is shared with the synchronisation result that made it.
#include "qml_geodatabase_feature_table_edit_errors.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Wraps one shared Gavlin edit-errors object for QML and serves its two lists from copies held in
// this wrapper. The getters and setJson() use errors_ without a check, so both constructors leave
// it non-null.
QmlGeodatabaseFeatureTableEditErrors::QmlGeodatabaseFeatureTableEditErrors(QObject* parent)
    : QmlObject(parent), errors_(std::make_shared<Gavlin::GeodatabaseFeatureTableEditErrors>())
{
}

QmlGeodatabaseFeatureTableEditErrors::QmlGeodatabaseFeatureTableEditErrors(
    std::shared_ptr<Gavlin::GeodatabaseFeatureTableEditErrors> errors, QObject* parent)
    : QmlObject(parent), errors_(std::move(errors))
{
  // A null result becomes an empty object, so QML reads two empty lists instead of dereferencing
  // null.
  if (!errors_)
    errors_ = std::make_shared<Gavlin::GeodatabaseFeatureTableEditErrors>();
}

QQmlListProperty<QmlGeodatabaseEditError> QmlGeodatabaseFeatureTableEditErrors::featureEditErrors()
{
  // The list property stores a pointer to this list, so it must be a member; a local would be gone
  // before QML reads it.
  if (featureErrors_.isEmpty())
    featureErrors_ = errors_->featureEditErrors();
  return QQmlListProperty<QmlGeodatabaseEditError>(this, &featureErrors_, &QmlGeodatabaseEditError::listCount,
                                                   &QmlGeodatabaseEditError::listAt);
}

QQmlListProperty<QmlGeodatabaseEditError> QmlGeodatabaseFeatureTableEditErrors::attachmentEditErrors()
{
  if (attachmentErrors_.isEmpty())
    attachmentErrors_ = errors_->attachmentEditErrors();
  return QQmlListProperty<QmlGeodatabaseEditError>(this, &attachmentErrors_, &QmlGeodatabaseEditError::listCount,
                                                   &QmlGeodatabaseEditError::listAt);
}

void QmlGeodatabaseFeatureTableEditErrors::setJson(const QVariantMap& json)
{
  // Writes into the shared object, so other holders of the same result see the change too.
  errors_->fromJson(JsonUtility::toString(json));
}
