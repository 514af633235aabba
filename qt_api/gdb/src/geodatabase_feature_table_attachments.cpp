// The attachments of a local table's features: their descriptions, one
// stored attachment with its bytes, and adding, replacing and deleting
// them through a cursor on the feature's row. Edits never fail with a
// signal of their own: the outcome is inside the AttachmentEditResult.
#include "qt_api/geodatabase_feature_table.h"

#include "geodatabase_attachment_impl.h"
#include "geodatabase_edit_error_impl.h"
#include "geodatabase_feature_table_impl.h"
#include "geodatabase_helpers.h"
#include "geodatabase_impl.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/utf8_text.h"

#include "geodatabase/table_schema.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QtConcurrent>

#include <exception>
#include <string>
#include <vector>

namespace Gavlin {

namespace {

const QString table_not_initialized = QStringLiteral("GeodatabaseFeatureTable not initialized");

// A cursor before the feature's row: one step reaches it when it exists.
// The caller holds the connection lock for as long as it uses the cursor.
gdb::Cursor query_row(Data_source& source, qint64 feature_id)
{
  gdb::Query_filter filter;
  filter.set_where_clause(source.get_oid_field_name() + " = " + std::to_string(feature_id));
  gdb::Cursor cursor = source.query(filter);
  cursor.reset();
  return cursor;
}

// The first attachment of the row with the id, or the end.
std::vector<gdb::Attachment>::iterator find_by_id(std::vector<gdb::Attachment>& attachments, qint64 id)
{
  return std::find_if(attachments.begin(), attachments.end(),
                      [id](const gdb::Attachment& attachment) { return attachment.get_id() == id; });
}

// Gives null both for a null attachment and for one with no implementation object among its direct
// children, so callers can treat the two cases as one invalid argument.
Geodatabase_attachment_impl* attachment_impl(GeodatabaseAttachment* attachment)
{
  return attachment ? attachment->findChild<Geodatabase_attachment_impl*>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

// Fills in what is known before any work begins, so even an edit that stops at its first check
// reports its layer, feature and operation. The result starts out as not successful, and only
// succeed() changes that.
AttachmentEditResult start_result(int layer_id, qint64 feature_id, EditOperation operation)
{
  AttachmentEditResult result;
  Attachment_edit_result_impl& impl = Geodatabase_edit_error_access::impl(result);
  impl.set_attachment(true);
  impl.set_layer_id(layer_id);
  impl.set_edit_operation(operation);
  impl.set_object_id(feature_id);
  impl.success = false;
  return result;
}

// Overrides any earlier success and leaves the ids already set in place, so the receiver can still
// tell which feature and attachment the failure concerns.
void fail(AttachmentEditResult& result, const QString& message)
{
  Attachment_edit_result_impl& impl = Geodatabase_edit_error_access::impl(result);
  impl.set_error(FeatureEditError(-1, message));
  impl.success = false;
}

// Only flips the flag and does not clear an error, so it must be the last step of a path on which
// fail() has not run.
void succeed(AttachmentEditResult& result) { Geodatabase_edit_error_access::impl(result).success = true; }

// The signals are emitted from worker threads, and Qt can queue an argument to another thread only
// when its type is registered under a name it can look up.
void register_attachment_types()
{
  // A function-local static is initialised once, even if several threads arrive together, so
  // repeated calls cost nothing.
  static const bool registered = [] {
    qRegisterMetaType<QList<AttachmentInfo>>("QList<Gavlin::AttachmentInfo>");
    qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
    qRegisterMetaType<AttachmentEditResult>("Gavlin::AttachmentEditResult");
    qRegisterMetaType<GeodatabaseAttachment*>("Gavlin::GeodatabaseAttachment*");
    return true;
  }();
  (void)registered;
}

} // namespace

// An empty list has two meanings that only the error flag separates: false means no such feature
// or no attachments, true means failure. In the failing case the error signal has already been
// emitted here, so the caller must not report completion as well.
QList<AttachmentInfo> Geodatabase_feature_table_impl::attachment_infos(qint64 feature_id, bool& error) const
{
  // The cast is there to emit signals from a const method; no member is changed through it.
  auto* self = const_cast<Geodatabase_feature_table_impl*>(this);
  error = false;
  // The local shared pointer keeps the data source alive until the method returns, even if the
  // member is replaced meanwhile.
  const std::shared_ptr<Data_source> source = data_source_;
  if (!source) {
    error = true;
    emit self->query_attachment_infos_error(ServiceError(-1, table_not_initialized, QString()));
    return {};
  }
  QList<AttachmentInfo> infos;
  try {
    // Declared before the cursor, so the cursor is destroyed first, while the connection is still
    // locked. The lock ends with the try block, which means the error signal in the handler is
    // emitted without it.
    const auto connection = source->lock_connection();
    gdb::Cursor cursor = query_row(*source, feature_id);
    if (!cursor.next())
      return {};
    for (const gdb::Attachment& attachment : cursor.get_attachments()) {
      // The description reaches AttachmentInfo as compact JSON text, for example
      // {"contentType":"image/png","id":7,"name":"a.png","size":2048}. The key names are therefore
      // part of the contract with fromJson and can't be renamed here alone.
      QJsonObject object;
      object.insert(QStringLiteral("id"), static_cast<qint64>(attachment.get_id()));
      object.insert(QStringLiteral("contentType"), utf8_text(attachment.get_type()));
      object.insert(QStringLiteral("size"), static_cast<int>(attachment.get_size()));
      object.insert(QStringLiteral("name"), utf8_text(attachment.get_name()));
      AttachmentInfo info;
      info.fromJson(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
      infos.append(info);
    }
  } catch (...) {
    // Descriptions collected before the exception are dropped, so the receiver gets either the
    // whole list or an error, not a part of the list.
    error = true;
    emit self->query_attachment_infos_error(ServiceError(
        -1, QStringLiteral("Error querying attachments for featureId: ") + QString::number(feature_id), QString()));
    return {};
  }
  return infos;
}

// Has three outcomes: a new object that the caller must take over, null with error false when the
// feature or attachment is not found, and null with error true after the error signal has been
// emitted.
GeodatabaseAttachment* Geodatabase_feature_table_impl::find_attachment(qint64 feature_id, qint64 attachment_id,
                                                                       bool& error) const
{
  auto* self = const_cast<Geodatabase_feature_table_impl*>(this);
  error = false;
  const std::shared_ptr<Data_source> source = data_source_;
  if (!source) {
    error = true;
    emit self->retrieve_attachment_error(ServiceError(-1, table_not_initialized, QString()), attachment_id);
    return nullptr;
  }
  try {
    const auto connection = source->lock_connection();
    gdb::Cursor cursor = query_row(*source, feature_id);
    if (!cursor.next())
      return nullptr;
    // An attachment whose id matches but which holds no data counts as not found, so a returned
    // object comes from a stored attachment that has its bytes.
    for (const gdb::Attachment& attachment : cursor.get_attachments())
      if (attachment.get_id() == attachment_id && attachment.has_data())
        return new GeodatabaseAttachment(new Geodatabase_attachment_impl(attachment), nullptr);
    return nullptr;
  } catch (...) {
    error = true;
    emit self->retrieve_attachment_error(
        ServiceError(-1, QStringLiteral("Error retrieving attachmentId: ") + QString::number(attachment_id), QString()),
        attachment_id);
    return nullptr;
  }
}

void Geodatabase_feature_table_impl::query_attachment_infos_and_wait(qint64 feature_id)
{
  bool error = false;
  const QList<AttachmentInfo> infos = attachment_infos(feature_id, error);
  if (!error)
    emit query_attachment_infos_complete(infos);
}

// Emits one signal per call: the error signal from find_attachment, or the completion signal here.
// A completion with a null attachment means that nothing was found.
void Geodatabase_feature_table_impl::retrieve_attachment_and_wait(qint64 feature_id, qint64 attachment_id)
{
  bool error = false;
  GeodatabaseAttachment* attachment = find_attachment(feature_id, attachment_id, error);
  if (error)
    return;
  // The object was created on the thread running this method, usually a pool thread. Qt lets an
  // object be pushed only from the thread it lives in, so the move to this table's thread has to
  // happen here, before the receiver gets it.
  if (attachment)
    attachment->moveToThread(thread());
  emit retrieve_attachment_complete(attachment, attachment_id);
}

// Each outcome, including an exception, falls through to the single emit at the end, so the
// receiver gets one completion per call. The checks are nested so that the first failing one
// decides the message.
void Geodatabase_feature_table_impl::add_attachment_and_wait(qint64 feature_id, GeodatabaseAttachment* attachment)
{
  // A table without layer information reports layer id -1.
  const int layer_id = layer_info ? layer_info->featureLayerId() : -1;
  AttachmentEditResult result = start_result(layer_id, feature_id, EditOperation::Add);
  // This refers into result, so ids set through it later are part of what the final signal
  // carries.
  Attachment_edit_result_impl& impl = Geodatabase_edit_error_access::impl(result);
  const std::shared_ptr<Data_source> source = data_source_;
  Geodatabase_attachment_impl* given = attachment_impl(attachment);
  if (!attachment || !given) {
    fail(result, QStringLiteral("No attachment specified."));
  } else if (!source) {
    fail(result, QStringLiteral("Unable to add attachment."));
  } else {
    try {
      // Held over the count, the insertion and the second read, so that no other holder of this
      // lock can change the attachment list between them.
      const auto connection = source->lock_connection();
      gdb::Cursor cursor = query_row(*source, feature_id);
      if (!cursor.next()) {
        fail(result, QStringLiteral("Unable to add attachment."));
      } else {
        // The feature's global id is read only if the table has a column of that type; otherwise
        // it is left unset. It is filled in before the attachment is checked, so a rejected
        // attachment still reports it.
        for (const gdb::Field_definition& definition : cursor.describe())
          if (definition.get_type() == gdb::Value_type::globalID)
            impl.set_global_id(uuid_to_text(cursor.get_global_id()));
        if (!attachment->isDataLocal()) {
          fail(result, QStringLiteral("Cannot add a zero-byte attachment."));
        } else if (attachment->name().isEmpty()) {
          fail(result, QStringLiteral("Cannot add an attachment with no name."));
        } else if (attachment->contentType().isEmpty()) {
          fail(result, QStringLiteral("Cannot add an attachment with no content type."));
        } else {
          // Success is judged by growth of the list: with 2 attachments before and 3 after, the
          // last one is taken as the new one and supplies the ids for the result. If the count
          // stays at 2, the add is reported as failed.
          const std::size_t before = cursor.get_attachments().size();
          // The cursor is given a separate object, not the one held by the caller's attachment.
          gdb::Attachment stored = *given->attachment;
          cursor.add_attachment(stored);
          const std::vector<gdb::Attachment> after = cursor.get_attachments();
          if (after.size() > before) {
            impl.set_attachment_global_id(uuid_to_text(after.back().get_global_id()));
            impl.set_attachment_object_id(after.back().get_id());
            succeed(result);
          } else {
            fail(result, QStringLiteral("There was an unknown error adding the attachment."));
          }
        }
      }
    } catch (...) {
      fail(result, QStringLiteral("There was an unknown error adding the attachment."));
    }
  }
  emit add_attachment_complete(result);
}

// Merges instead of replacing outright: data, name and content type are each taken over only if
// the given attachment has them, and what it lacks keeps its stored value.
void Geodatabase_feature_table_impl::update_attachment_and_wait(qint64 feature_id, qint64 attachment_id,
                                                                GeodatabaseAttachment* attachment)
{
  const int layer_id = layer_info ? layer_info->featureLayerId() : -1;
  AttachmentEditResult result = start_result(layer_id, feature_id, EditOperation::Update);
  Attachment_edit_result_impl& impl = Geodatabase_edit_error_access::impl(result);
  // Set before any check, so a failure also names the attachment that was asked for.
  impl.set_attachment_object_id(attachment_id);
  const std::shared_ptr<Data_source> source = data_source_;
  Geodatabase_attachment_impl* given = attachment_impl(attachment);
  if (!source) {
    fail(result, QStringLiteral("Unable to update attachment."));
  } else if (!attachment || !given) {
    fail(result, QStringLiteral("The GeodatabaseAttachment argument is invalid so there is nothing to update."));
  } else {
    try {
      const auto connection = source->lock_connection();
      gdb::Cursor cursor = query_row(*source, feature_id);
      if (!cursor.next()) {
        fail(result, QStringLiteral("An error occurred while locating the feature to update."));
      } else {
        // This is a local copy of the list. Changes made through the iterator reach the database
        // only by way of update_attachment below.
        std::vector<gdb::Attachment> attachments = cursor.get_attachments();
        const auto stored = find_by_id(attachments, attachment_id);
        if (stored == attachments.end()) {
          fail(result, QStringLiteral("The specified attachment to update was not found."));
        } else {
          impl.set_global_id(uuid_to_text(stored->get_parent_global_id()));
          impl.set_attachment_global_id(uuid_to_text(stored->get_global_id()));
          const gdb::Attachment& replacement = *given->attachment;
          bool replaced = false;
          // Empty data means "keep the stored bytes", so an attachment can't be emptied through
          // this method.
          if (replacement.get_size() >= 1) {
            stored->set_data(replacement.get_data());
            replaced = true;
          }
          if (!replacement.get_name().empty()) {
            stored->set_name(replacement.get_name());
            replaced = true;
          }
          if (!replacement.get_type().empty())
            stored->set_type(replacement.get_type());
          // A new content type does not set replaced, so it is tested separately. With no data, no
          // name and type "image/png" the update goes ahead; with all three empty nothing would
          // change, and that is reported as a failure.
          if (replacement.get_type().empty() && !replaced) {
            fail(result,
                 QStringLiteral("The attachment to update was located but no valid attributes were found to update."));
          } else {
            cursor.update_attachment(*stored);
            succeed(result);
          }
        }
      }
    } catch (...) {
      fail(result, QStringLiteral("An unspecified error occurred."));
    }
  }
  emit update_attachment_complete(result);
}

// Follows the same course as an update: find the row, find the attachment by id, act through the
// cursor, then emit one completion whatever happened.
void Geodatabase_feature_table_impl::delete_attachment_and_wait(qint64 feature_id, qint64 attachment_id)
{
  const int layer_id = layer_info ? layer_info->featureLayerId() : -1;
  AttachmentEditResult result = start_result(layer_id, feature_id, EditOperation::Delete);
  Attachment_edit_result_impl& impl = Geodatabase_edit_error_access::impl(result);
  impl.set_attachment_object_id(attachment_id);
  const std::shared_ptr<Data_source> source = data_source_;
  if (!source) {
    fail(result, QStringLiteral("An unspecified error occurred."));
  } else {
    try {
      const auto connection = source->lock_connection();
      gdb::Cursor cursor = query_row(*source, feature_id);
      if (!cursor.next()) {
        fail(result, QStringLiteral("An error occurred while locating the feature to update."));
      } else {
        std::vector<gdb::Attachment> attachments = cursor.get_attachments();
        const auto stored = find_by_id(attachments, attachment_id);
        // Deleting what is not there is no success: the caller would
        // believe a row gone that never existed.
        if (stored == attachments.end()) {
          fail(result, QStringLiteral("The specified attachment to delete was not found."));
        } else {
          // Both global ids are copied into the result before the deletion, so the receiver can
          // still identify what was removed.
          impl.set_global_id(uuid_to_text(stored->get_parent_global_id()));
          impl.set_attachment_global_id(uuid_to_text(stored->get_global_id()));
          cursor.delete_attachment(*stored);
          succeed(result);
        }
      }
    } catch (...) {
      fail(result, QStringLiteral("An unspecified error occurred."));
    }
  }
  emit delete_attachment_complete(result);
}

// Attachments live in a table of their own, so their edits are read as row differences of that
// table, one map per row. A missing source, geodatabase or feature cache gives an empty list, the
// same answer as no edits.
QList<QVariantMap>
Geodatabase_feature_table_impl::edited_attachments(gdb::Difference_cursor::Difference_type type) const
{
  const std::shared_ptr<Data_source> source = data_source_;
  // The order matters, since each pointer is tested before the next is reached through it.
  if (!source || !geodatabase || !geodatabase->getImpl() || !geodatabase->getImpl()->feature_cache)
    return {};
  QList<QVariantMap> edits;
  {
    // The inner block limits the lock to the reading; the difference cursor is declared later and
    // so is destroyed before the lock is released.
    const auto connection = source->lock_connection();
    // An empty name means there is no attachment table to open, hence no edits.
    const std::string name = source->get_table()->get_attachment_table_name();
    if (name.empty())
      return {};
    std::shared_ptr<gdb::Database> database = geodatabase->getImpl()->feature_cache->get_database();
    const std::shared_ptr<gdb::Table> attachments = gdb::Details::Table_schema::open(database, name);
    using Type = gdb::Difference_cursor::Difference_type;
    const auto from = gdb::Difference_from::default_moment;
    // Anything other than inserts or updates is read as deletes, so a new kind of difference needs
    // its own branch here.
    gdb::Difference_cursor rows = type == Type::inserts   ? attachments->get_inserted_rows(from, boost::none, true)
                                  : type == Type::updates ? attachments->get_changed_rows(from, boost::none, true)
                                                          : attachments->get_deleted_rows(from, boost::none, true);
    // Captures the cursor by reference, so each call reads the row the cursor stands on at that
    // moment. A null column becomes a null string instead of being converted.
    const auto text = [&rows](const char* column) {
      const gdb::Bound_row_value& value = rows[column];
      return value.is_null() ? QString() : utf8_text(static_cast<std::string>(value));
    };
    while (rows.next()) {
      QVariantMap edit;
      edit.insert(QStringLiteral("ATTACHMENTID"), static_cast<qint64>(static_cast<long long>(rows["ATTACHMENTID"])));
      edit.insert(QStringLiteral("REL_OBJECTID"), static_cast<qint64>(static_cast<long long>(rows["REL_OBJECTID"])));
      edit.insert(QStringLiteral("CONTENT_TYPE"), text("CONTENT_TYPE"));
      edit.insert(QStringLiteral("ATT_NAME"), text("ATT_NAME"));
      edit.insert(QStringLiteral("REL_GLOBALID"), uuid_to_text(static_cast<boost::uuids::uuid>(rows["REL_GLOBALID"])));
      edits.append(edit);
    }
  }
  return edits;
}

QList<QVariantMap> Geodatabase_feature_table_impl::added_attachments() const
{
  return edited_attachments(gdb::Difference_cursor::Difference_type::inserts);
}

QList<QVariantMap> Geodatabase_feature_table_impl::updated_attachments() const
{
  return edited_attachments(gdb::Difference_cursor::Difference_type::updates);
}

QList<QVariantMap> Geodatabase_feature_table_impl::deleted_attachments() const
{
  return edited_attachments(gdb::Difference_cursor::Difference_type::deletes);
}

// Passes the implementation's signals on as the public ones. With Qt's default connection type, a
// signal emitted on a worker thread is queued to the thread this table lives in. Calling this
// twice for the same implementation would deliver each result twice.
void GeodatabaseFeatureTable::connect_attachment_signals_()
{
  // Comes first so the types are known before any connected signal can be queued.
  register_attachment_types();
  Geodatabase_feature_table_impl* impl = table_impl_();
  if (!impl)
    return;
  connect(impl, &Feature_table_impl::query_attachment_infos_complete, this,
          &GeodatabaseFeatureTable::queryAttachmentInfosComplete);
  connect(impl, &Feature_table_impl::query_attachment_infos_error, this,
          &GeodatabaseFeatureTable::queryAttachmentInfosError);
  connect(impl, &Geodatabase_feature_table_impl::retrieve_attachment_complete, this,
          &GeodatabaseFeatureTable::retrieveAttachmentComplete);
  connect(impl, &Geodatabase_feature_table_impl::retrieve_attachment_error, this,
          &GeodatabaseFeatureTable::retrieveAttachmentError);
  connect(impl, &Geodatabase_feature_table_impl::add_attachment_complete, this,
          &GeodatabaseFeatureTable::addAttachmentComplete);
  connect(impl, &Geodatabase_feature_table_impl::update_attachment_complete, this,
          &GeodatabaseFeatureTable::updateAttachmentComplete);
  connect(impl, &Geodatabase_feature_table_impl::delete_attachment_complete, this,
          &GeodatabaseFeatureTable::deleteAttachmentComplete);
}

// Returns at once; the answer arrives as queryAttachmentInfosComplete or
// queryAttachmentInfosError. The id is captured by value because the reference may no longer be
// valid when the worker runs. The implementation is captured as a bare pointer and must outlive
// the task, whose future is handed to workers.
void GeodatabaseFeatureTable::queryAttachmentInfos(const qint64& featureId)
{
  Geodatabase_feature_table_impl* impl = table_impl_();
  impl->workers.add_future(QtConcurrent::run([impl, featureId] { impl->query_attachment_infos_and_wait(featureId); }));
}

// A result that was not found arrives through retrieveAttachmentComplete with a null attachment,
// so receivers must test the pointer.
void GeodatabaseFeatureTable::retrieveAttachment(const qint64& featureId, const qint64& attachmentId)
{
  Geodatabase_feature_table_impl* impl = table_impl_();
  impl->workers.add_future(QtConcurrent::run(
      [impl, featureId, attachmentId] { impl->retrieve_attachment_and_wait(featureId, attachmentId); }));
}

// Only the pointer is captured, so the attachment must stay alive and unchanged until
// addAttachmentComplete arrives.
void GeodatabaseFeatureTable::addAttachment(const qint64& featureId, GeodatabaseAttachment* attachment)
{
  Geodatabase_feature_table_impl* impl = table_impl_();
  impl->workers.add_future(
      QtConcurrent::run([impl, featureId, attachment] { impl->add_attachment_and_wait(featureId, attachment); }));
}

// As with adding, the given attachment is read later on the worker thread and must be left alone
// until updateAttachmentComplete.
void GeodatabaseFeatureTable::updateAttachment(const qint64& featureId, const qint64& attachmentId,
                                               GeodatabaseAttachment* attachment)
{
  Geodatabase_feature_table_impl* impl = table_impl_();
  impl->workers.add_future(QtConcurrent::run([impl, featureId, attachmentId, attachment] {
    impl->update_attachment_and_wait(featureId, attachmentId, attachment);
  }));
}

// Success or failure is read from the result carried by deleteAttachmentComplete; there is no
// separate error signal to listen for.
void GeodatabaseFeatureTable::deleteAttachment(const qint64& featureId, const qint64& attachmentId)
{
  Geodatabase_feature_table_impl* impl = table_impl_();
  impl->workers.add_future(QtConcurrent::run(
      [impl, featureId, attachmentId] { impl->delete_attachment_and_wait(featureId, attachmentId); }));
}

} // namespace Gavlin
