// The two lists of edits a synchronisation rejected.
#include "qt_api/geodatabase_feature_table_edit_errors.h"

#include "geodatabase_edit_error_impl.h"

namespace Gavlin {

// Collects the rejected edits in two separate lists, one for features and one for attachments,
// both held by the implementation object. The append methods drop empty errors, and the getters
// and the text form read what was kept, in the order it arrived.
GeodatabaseFeatureTableEditErrors::GeodatabaseFeatureTableEditErrors(QObject* parent)
    : Object(parent), impl_(new Geodatabase_feature_table_edit_errors_impl(this))
{
}

GeodatabaseFeatureTableEditErrors::~GeodatabaseFeatureTableEditErrors() = default;

// Returned by value: changing the result does not alter the list kept here.
QList<GeodatabaseEditError> GeodatabaseFeatureTableEditErrors::featureEditErrors() const
{
  return impl_->feature_edit_errors;
}

QList<GeodatabaseEditError> GeodatabaseFeatureTableEditErrors::attachmentEditErrors() const
{
  return impl_->attachment_edit_errors;
}

void GeodatabaseFeatureTableEditErrors::fromJson(const QString&) {}

// Entries follow their label with no separator added, so two empty lists give
// "FeatureEditErrors=AttachmentEditErrors=".
QString GeodatabaseFeatureTableEditErrors::toString() const
{
  QString text = QStringLiteral("FeatureEditErrors=");
  for (const GeodatabaseEditError& error : impl_->feature_edit_errors)
    text += error.toString();
  text += QStringLiteral("AttachmentEditErrors=");
  for (const GeodatabaseEditError& error : impl_->attachment_edit_errors)
    text += error.toString();
  return text;
}

void GeodatabaseFeatureTableEditErrors::appendFeatureEditError(const GeodatabaseEditError& error)
{
  if (!error.isEmpty())
    impl_->feature_edit_errors.append(error);
}

void GeodatabaseFeatureTableEditErrors::appendAttachmentEditError(const GeodatabaseEditError& error)
{
  // An empty error is skipped silently, so the list may hold fewer entries than there were calls.
  if (!error.isEmpty())
    impl_->attachment_edit_errors.append(error);
}

} // namespace Gavlin
