// The edit error values, their debug text, and errors made from the rows
// a synchronisation rejected.
#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/internal/utf8_text.h"

#include "geodatabase_edit_error_impl.h"
#include "geodatabase_helpers.h"

namespace Gavlin {

namespace {

bool is_present(const boost::uuids::uuid& guid) { return !guid.is_nil(); }

} // namespace

bool Geodatabase_edit_error_impl::is_empty() const
{
  return object_id == -1 && global_id.isEmpty() && attachment_object_id == -1 && attachment_global_id.isEmpty() &&
         error.isEmpty() && edit_operation == EditOperation::NoType && !is_attachment && layer_id == -1;
}

void Geodatabase_edit_error_impl::fill_from_sync_error(const Wexo_ostrel::Geodatabase::Sync_error& record)
{
  if (record.is_attachment) {
    is_attachment = true;
    attachment_object_id = record.object_id;
    object_id = record.parent_object_id;
    attachment_global_id = is_present(record.global_id) ? uuid_to_text(record.global_id) : QString();
    global_id =
        object_id >= 0 && is_present(record.parent_global_id) ? uuid_to_text(record.parent_global_id) : QString();
  } else {
    is_attachment = false;
    attachment_object_id = -1;
    attachment_global_id.clear();
    object_id = record.object_id;
    global_id = is_present(record.global_id) ? uuid_to_text(record.global_id) : QString();
  }
  error = FeatureEditError(static_cast<int>(record.error_code), utf8_text(record.description));
  edit_operation = record.edit_type >= 1 && record.edit_type <= 3 ? static_cast<EditOperation>(record.edit_type)
                                                                  : EditOperation::NoType;
}

GeodatabaseEditError Geodatabase_edit_error_access::from_sync_error(const Wexo_ostrel::Geodatabase::Sync_error& record)
{
  GeodatabaseEditError error;
  error.getImpl().fill_from_sync_error(record);
  return error;
}

Attachment_edit_result_impl& Geodatabase_edit_error_access::impl(AttachmentEditResult& result)
{
  auto* record = dynamic_cast<Attachment_edit_result_impl*>(result.impl_.get());
  if (!record) {
    auto made = std::make_shared<Attachment_edit_result_impl>();
    record = made.get();
    result.impl_ = std::move(made);
  }
  return *record;
}

GeodatabaseEditError::GeodatabaseEditError() : impl_(std::make_shared<Geodatabase_edit_error_impl>()) {}

GeodatabaseEditError::GeodatabaseEditError(std::shared_ptr<Geodatabase_edit_error_impl> impl) : impl_(std::move(impl))
{
}

GeodatabaseEditError::GeodatabaseEditError(const GeodatabaseEditError& other)
    : impl_(other.impl_ ? other.impl_->clone() : nullptr)
{
}

GeodatabaseEditError::GeodatabaseEditError(GeodatabaseEditError&& other) noexcept = default;

GeodatabaseEditError& GeodatabaseEditError::operator=(const GeodatabaseEditError& other)
{
  if (this != &other)
    impl_ = other.impl_ ? other.impl_->clone() : nullptr;
  return *this;
}

GeodatabaseEditError& GeodatabaseEditError::operator=(GeodatabaseEditError&& other) noexcept = default;
GeodatabaseEditError::~GeodatabaseEditError() = default;

Geodatabase_edit_error_impl& GeodatabaseEditError::getImpl()
{
  if (!impl_)
    impl_ = std::make_shared<Geodatabase_edit_error_impl>();
  return *impl_;
}

namespace {

const Geodatabase_edit_error_impl& unset()
{
  static const Geodatabase_edit_error_impl record;
  return record;
}

} // namespace

int GeodatabaseEditError::layerId() const { return (impl_ ? *impl_ : unset()).layer_id; }
qint64 GeodatabaseEditError::objectId() const { return (impl_ ? *impl_ : unset()).object_id; }
QString GeodatabaseEditError::globalId() const { return (impl_ ? *impl_ : unset()).global_id; }
qint64 GeodatabaseEditError::attachmentObjectId() const { return (impl_ ? *impl_ : unset()).attachment_object_id; }
QString GeodatabaseEditError::attachmentGlobalId() const { return (impl_ ? *impl_ : unset()).attachment_global_id; }
FeatureEditError GeodatabaseEditError::error() const { return (impl_ ? *impl_ : unset()).error; }
EditOperation GeodatabaseEditError::editOperation() const { return (impl_ ? *impl_ : unset()).edit_operation; }
bool GeodatabaseEditError::isAttachment() const { return (impl_ ? *impl_ : unset()).is_attachment; }

bool GeodatabaseEditError::isEmpty() const { return !impl_ || impl_->is_empty(); }

void GeodatabaseEditError::clear() { getImpl().clear(); }

QString GeodatabaseEditError::toString() const
{
  return QStringLiteral("GeodatabaseEditError [objectId=") + QString::number(objectId()) +
         QStringLiteral(", globalId=") + globalId() + QStringLiteral(" , attachmentObjectId=") +
         QString::number(attachmentObjectId()) + QStringLiteral(" , attachmentGlobalId=") + attachmentGlobalId() +
         QStringLiteral(", FeatureEditError [") + error().toString() + QStringLiteral("], editType=") +
         editOperationToString(editOperation()) + QStringLiteral("]");
}

QString GeodatabaseEditError::editOperationToString(const EditOperation& operation)
{
  switch (operation) {
  case EditOperation::Add:
    return QStringLiteral("Add");
  case EditOperation::Update:
    return QStringLiteral("Update");
  case EditOperation::Delete:
    return QStringLiteral("Delete");
  default:
    return QStringLiteral("NoType");
  }
}

AttachmentEditResult::AttachmentEditResult() : GeodatabaseEditError(std::make_shared<Attachment_edit_result_impl>()) {}

AttachmentEditResult::~AttachmentEditResult() = default;

bool AttachmentEditResult::isSuccess() const
{
  const auto* record = dynamic_cast<const Attachment_edit_result_impl*>(readImpl());
  return record && record->success;
}

bool AttachmentEditResult::isEmpty() const { return GeodatabaseEditError::isEmpty(); }
void AttachmentEditResult::clear() { GeodatabaseEditError::clear(); }

} // namespace Gavlin
