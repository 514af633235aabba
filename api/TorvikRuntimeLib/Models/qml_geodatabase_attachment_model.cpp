// Each kind of operation has its own flag; a refresh clears them all, so
// completions of operations sent before it are not taken for new ones.
// Deletions and retrievals go one at a time: each completion sends the next.
#include "qml_geodatabase_attachment_model.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_attachment.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>

#include <qt_api/attachment_info.h>
#include <qt_api/geodatabase_attachment.h>
#include <qt_api/geodatabase_edit_error.h>
#include <qt_api/geodatabase_feature.h>
#include <qt_api/geodatabase_feature_service_table.h>
#include <qt_api/geodatabase_feature_table.h>
#include <qt_api/service_error.h>

namespace {

const char try_again[] = "Please try again after the current operation completes.";

} // namespace

QmlGeodatabaseAttachmentModel::QmlGeodatabaseAttachmentModel(QObject* parent) : QAbstractListModel(parent) {}

QmlGeodatabaseAttachmentModel::QmlGeodatabaseAttachmentModel(QmlGeodatabaseFeature* feature, QObject* parent)
    : QAbstractListModel(parent), feature_(feature)
{
  // Connected before the first query goes out, so that its answer finds the slots in place.
  connectSignals();
  refreshAttachments();
}

// A feature of another kind casts to null. The model then has no table, and its operations do
// nothing.
QmlGeodatabaseAttachmentModel::QmlGeodatabaseAttachmentModel(QmlFeature* feature, QObject* parent)
    : QmlGeodatabaseAttachmentModel(qobject_cast<QmlGeodatabaseFeature*>(feature), parent)
{
}

QmlGeodatabaseAttachmentModel::~QmlGeodatabaseAttachmentModel() = default;

// Looked up through the feature at every call and null if any link of the chain is missing, so
// callers test the result before each use.
Gavlin::GeodatabaseFeatureTable* QmlGeodatabaseAttachmentModel::table() const
{
  QmlGeodatabaseFeatureTable* wrapper = feature_ ? feature_->table() : nullptr;
  return wrapper ? wrapper->rtGeodatabaseFeatureTable() : nullptr;
}

qint64 QmlGeodatabaseAttachmentModel::featureId() const
{
  const Gavlin::GeodatabaseFeature* feature = feature_ ? feature_->rtGeodatabaseFeature() : nullptr;
  return feature ? feature->uniqueId() : -1;
}

// The table reports edits for all its features, so a result counts only if its object id is this
// model's feature.
bool QmlGeodatabaseAttachmentModel::isForFeature(const Gavlin::AttachmentEditResult& result) const
{
  return result.objectId() == featureId();
}

void QmlGeodatabaseAttachmentModel::connectSignals()
{
  // Only the table found at construction is connected. Without one, the model still announces its
  // own row changes.
  if (Gavlin::GeodatabaseFeatureTable* t = table()) {
    using T = Gavlin::GeodatabaseFeatureTable;
    using M = QmlGeodatabaseAttachmentModel;
    connect(t, &T::addAttachmentComplete, this, &M::onAddAttachmentComplete);
    connect(t, &T::deleteAttachmentComplete, this, &M::onDeleteAttachmentComplete);
    connect(t, &T::updateAttachmentComplete, this, &M::onUpdateAttachmentComplete);
    connect(t, &T::retrieveAttachmentComplete, this, &M::onRetrieveAttachmentComplete);
    connect(t, &T::retrieveAttachmentError, this, &M::onRetrieveAttachmentError);
    connect(t, &T::queryAttachmentInfosComplete, this, &M::onQueryAttachmentInfosComplete);
    connect(t, &T::queryAttachmentInfosError, this, &M::onQueryAttachmentInfosError);
  }
  // The count has no signal of its own in the row methods: each begin/end pair of inserting or
  // removing rows leads here.
  connect(this, &QAbstractItemModel::rowsInserted, this, &QmlGeodatabaseAttachmentModel::countChanged);
  connect(this, &QAbstractItemModel::rowsRemoved, this, &QmlGeodatabaseAttachmentModel::countChanged);
}

// The model.

int QmlGeodatabaseAttachmentModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : infos_.size();
}

QHash<int, QByteArray> QmlGeodatabaseAttachmentModel::roleNames() const
{
  return {{NameRole, "name"},
          {ContentTypeRole, "contentType"},
          {SizeRole, "size"},
          {IsDataLocalRole, "isDataLocal"},
          {AttachmentIdRole, "attachmentId"},
          {AttachmentUrlRole, "attachmentUrl"}};
}

QVariant QmlGeodatabaseAttachmentModel::data(const QModelIndex& index, int role) const
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "index: " << index.row() << ", get data role: " << role;
  const int row = index.row();
  if (row < 0 || row >= infos_.size())
    return QVariant();
  const QVariantMap info = infos_.at(row).toMap();
  // A row made by insertRows has an empty map until something fills it, and answers no role.
  if (info.isEmpty())
    return QVariant();
  // attachments_ runs parallel to infos_, row by row. An entry is null until its attachment has
  // been retrieved, so the roles read from it need the null checks below.
  QmlGeodatabaseAttachment* attachment = attachments_.at(row);
  switch (role) {
  case NameRole:
    return info.value(QStringLiteral("name"));
  case ContentTypeRole:
    return info.value(QStringLiteral("contentType"));
  case SizeRole:
    return info.value(QStringLiteral("size"));
  case AttachmentIdRole:
    return info.value(QStringLiteral("attachmentId"));
  case IsDataLocalRole:
    return attachment && attachment->rtAttachment() && attachment->rtAttachment()->isDataLocal();
  case AttachmentUrlRole:
    return attachment ? attachment->attachmentUrl() : QUrl();
  default:
    return QVariant();
  }
}

Qt::ItemFlags QmlGeodatabaseAttachmentModel::flags(const QModelIndex& index) const
{
  // The root has no flags, as views and Qt's model checks expect of a list.
  if (!index.isValid())
    return Qt::NoItemFlags;
  return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

// Takes a QmlGeodatabaseAttachment passed as an object pointer, for the edit role only. True means
// that the operation was sent, not that it succeeded.
bool QmlGeodatabaseAttachmentModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "set data value: " << value;
  auto* attachment = qobject_cast<QmlGeodatabaseAttachment*>(value.value<QObject*>());
  Gavlin::GeodatabaseFeatureTable* t = table();
  const int row = index.row();
  if (!t || !attachment || !attachment->rtAttachment() || !index.isValid() || row >= infos_.size() ||
      role != Qt::EditRole)
    return false;
  if (!attachments_.at(row))
    return startAdd(attachment);
  if (updating_) {
    qCDebug(QML_MODEL) << Q_FUNC_INFO << "Updating attachment operation currently in progress." << try_again;
    return false;
  }
  // No row follows this update: the view shows the row's attachment as it
  // was until the rows are refreshed.
  updating_ = true;
  pendingUpdateInfo_ = pendingInfo(attachment);
  // updateRow_ stays -1 here, so onUpdateAttachmentComplete only clears the flag and leaves the
  // rows alone.
  t->updateAttachment(featureId(), attachments_.at(row)->attachmentId().toLongLong(), attachment->rtAttachment());
  return true;
}

bool QmlGeodatabaseAttachmentModel::insertRows(int row, int count, const QModelIndex&)
{
  if (count < 1 || row < 0 || row > infos_.size())
    return false;
  // Qt wants the first and last row, both inclusive: row 2 with count 3 announces 2 to 4.
  beginInsertRows(QModelIndex(), row, row + count - 1);
  for (int i = 0; i < count; ++i) {
    infos_.insert(row, QVariantMap());
    attachments_.insert(row, nullptr);
  }
  // A replacement under way at row 4 moves to row 6 when two rows are inserted at row 3.
  if (updateRow_ >= row)
    updateRow_ += count;
  endInsertRows();
  return true;
}

// Takes the rows out at once and queues their ids for deletion in the table. With rows 2 and 3
// removed, a replacement running at row 5 moves to 3, and one at row 2 or 3 gets -1.
bool QmlGeodatabaseAttachmentModel::removeRows(int row, int count, const QModelIndex&)
{
  if (count < 1 || row < 0 || row + count > infos_.size())
    return false;
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  for (int i = 0; i < count; ++i) {
    // The id is read as the row is taken out, since nothing else keeps it. Taking from the same
    // index each time works because the later rows close up.
    pendingDeletes_ << infos_.takeAt(row).toMap().value(QStringLiteral("attachmentId")).toLongLong();
    delete attachments_.takeAt(row);
  }
  // The replacement in progress belongs to its attachment, not to a row
  // number: it follows its row up, or, with the row gone, lands on none.
  if (updateRow_ >= row + count)
    updateRow_ -= count;
  else if (updateRow_ >= row)
    updateRow_ = -1;
  endRemoveRows();
  // Sent after endRemoveRows, so the model is consistent if the table answers at once. A deletion
  // that fails does not bring its row back; a refresh reads the table's state anew.
  deleteNextAttachment();
  return true;
}

// Invokable methods.

void QmlGeodatabaseAttachmentModel::releaseRowAttachments()
{
  // Leaves attachments_ empty, so the caller must empty infos_ in the same step: both lists have
  // to keep the same length.
  qDeleteAll(attachments_);
  attachments_.clear();
}

void QmlGeodatabaseAttachmentModel::clear()
{
  // An empty list would announce the range 0 to -1, which Qt does not accept.
  if (infos_.isEmpty())
    return;
  beginRemoveRows(QModelIndex(), 0, infos_.size() - 1);
  infos_.clear();
  releaseRowAttachments();
  endRemoveRows();
}

QVariantMap QmlGeodatabaseAttachmentModel::getInfo(int index) const
{
  // An empty map stands both for an index out of range and for a row without data; fetchData
  // relies on this as its only check.
  return index >= 0 && index < infos_.size() ? infos_.at(index).toMap() : QVariantMap();
}

QmlGeodatabaseAttachment* QmlGeodatabaseAttachmentModel::get(int index) const
{
  return index >= 0 && index < attachments_.size() ? attachments_.at(index) : nullptr;
}

bool QmlGeodatabaseAttachmentModel::isDataLocal(int index) const
{
  const QmlGeodatabaseAttachment* attachment = get(index);
  return attachment && attachment->rtAttachment() && attachment->rtAttachment()->isDataLocal();
}

void QmlGeodatabaseAttachmentModel::remove(int index, int count)
{
  // The table is required here because the removed rows are to be deleted there too; removeRows
  // alone would take them out of the model without it.
  if (!table() || count < 1 || index < 0 || index + count > infos_.size())
    return;
  removeRows(index, count);
}

void QmlGeodatabaseAttachmentModel::refresh()
{
  if (table())
    refreshAttachments();
}

void QmlGeodatabaseAttachmentModel::fetchData(int index)
{
  const QVariantMap info = getInfo(index);
  if (info.isEmpty())
    return;
  // The id goes out at once, even while other retrievals are still unanswered.
  pendingRetrieves_ << info.value(QStringLiteral("attachmentId")).toLongLong();
  retrieveNextAttachment();
}

// Keeps the values a row will show, to be used once the table confirms the edit. The id is -1
// until the completion handler puts in the one from the result. The attachment and its API object
// must not be null.
QVariantMap QmlGeodatabaseAttachmentModel::pendingInfo(const QmlGeodatabaseAttachment* attachment)
{
  const Gavlin::GeodatabaseAttachment* api = attachment->rtAttachment();
  return {{QStringLiteral("attachmentId"), -1},
          {QStringLiteral("name"), api->name()},
          {QStringLiteral("contentType"), api->contentType()},
          {QStringLiteral("size"), api->size()}};
}

// Refreshing.

void QmlGeodatabaseAttachmentModel::refreshAttachments()
{
  // The rows go before the checks, so a model without a table ends up empty. While a query is out
  // no second one is sent; the answer to the first fills the rows.
  clear();
  Gavlin::GeodatabaseFeatureTable* t = table();
  if (!t || querying_)
    return;
  deleting_ = retrieving_ = adding_ = updating_ = false;
  pendingDeletes_.clear();
  deletesInFlight_.clear();
  pendingRetrieves_.clear();
  // Ids still in flight are moved, not forgotten. If id 7 was asked for before the refresh, its
  // late arrival is recognised in onRetrieveAttachmentComplete and the attachment is deleted
  // there.
  abandonedRetrieves_ << retrievesInFlight_;
  retrievesInFlight_.clear();
  pendingAddInfo_.clear();
  pendingUpdateInfo_.clear();
  updateRow_ = -1;
  // Set before the call, since the completion handler ignores infos that arrive without it.
  querying_ = true;
  t->queryAttachmentInfos(featureId());
}

void QmlGeodatabaseAttachmentModel::onQueryAttachmentInfosComplete(const QList<Gavlin::AttachmentInfo>& infos)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "attachmentInfos: " << infos.size();
  if (!table())
    return;
  if (querying_ && !infos.isEmpty()) {
    // The rows already there (made while the query was out) stay, each
    // with its place in both lists, but without an attachment.
    if (infos.size() != attachments_.size())
      for (QmlGeodatabaseAttachment*& attachment : attachments_) {
        delete attachment;
        attachment = nullptr;
      }
    // New rows go behind those already there: with two rows present and three infos the range is 2
    // to 4.
    beginInsertRows(QModelIndex(), infos_.size(), infos_.size() + infos.size() - 1);
    for (const Gavlin::AttachmentInfo& info : infos) {
      infos_ << QVariantMap{{QStringLiteral("attachmentId"), QVariant::fromValue(info.attachmentId())},
                            {QStringLiteral("name"), info.name()},
                            {QStringLiteral("contentType"), info.contentType()},
                            {QStringLiteral("size"), QVariant::fromValue(info.size())}};
      // Only the description is known so far; the null keeps the lists in step until the data is
      // fetched.
      attachments_ << nullptr;
    }
    endInsertRows();
  }
  // Cleared for an empty answer too, otherwise no later refresh could query again.
  querying_ = false;
}

void QmlGeodatabaseAttachmentModel::onQueryAttachmentInfosError(const Gavlin::ServiceError& error)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "error: " << error.message();
  // The rows stay as they are, and the next refresh may query again.
  querying_ = false;
}

// Adding and replacing.

bool QmlGeodatabaseAttachmentModel::startAdd(QmlGeodatabaseAttachment* attachment)
{
  // One addition at a time, because pendingAddInfo_ has room for one. The caller has already
  // checked the table and the attachment.
  if (adding_) {
    qCDebug(QML_MODEL) << Q_FUNC_INFO << "Adding attachment operation currently in progress." << try_again;
    return false;
  }
  adding_ = true;
  pendingAddInfo_ = pendingInfo(attachment);
  table()->addAttachment(featureId(), attachment->rtAttachment());
  return true;
}

void QmlGeodatabaseAttachmentModel::append(QmlGeodatabaseAttachment* attachment)
{
  if (!table() || !attachment || !attachment->rtAttachment())
    return;
  // Compares ids only with rows whose attachment is loaded. While an addition is running the
  // search is skipped, as startAdd refuses the call anyway.
  if (!adding_) {
    const QString id = attachment->attachmentId();
    for (const QmlGeodatabaseAttachment* row : qAsConst(attachments_))
      if (row && row->attachmentId() == id) {
        qCDebug(QML_MODEL) << Q_FUNC_INFO << "attachment already in model, id: " << id;
        return;
      }
  }
  startAdd(attachment);
}

void QmlGeodatabaseAttachmentModel::onAddAttachmentComplete(const Gavlin::AttachmentEditResult& result)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "success: " << result.isSuccess()
                     << ", attachmentId: " << result.attachmentObjectId();
  // Without the flag the completion belongs to another user of the table or to an addition sent
  // before a refresh.
  if (!adding_)
    return;
  // Reset before the other checks, so a failed addition does not block the next one.
  adding_ = false;
  if (!table() || !result.isSuccess() || !isForFeature(result))
    return;
  pendingAddInfo_.insert(QStringLiteral("attachmentId"), QVariant::fromValue(result.attachmentObjectId()));
  beginInsertRows(QModelIndex(), infos_.size(), infos_.size());
  infos_ << pendingAddInfo_;
  attachments_ << nullptr;
  endInsertRows();
  pendingAddInfo_.clear();
  // The row is visible from its description already; the attachment itself arrives through the
  // retrieval queue, addressed by the new id.
  pendingRetrieves_ << result.attachmentObjectId();
  retrieveNextAttachment();
}

// Replaces the attachment of one row and remembers that row in updateRow_. As long as a
// replacement is tracked there, further calls are ignored.
void QmlGeodatabaseAttachmentModel::set(int index, QmlGeodatabaseAttachment* attachment)
{
  Gavlin::GeodatabaseFeatureTable* t = table();
  if (!t || !attachment || !attachment->rtAttachment() || index < 0 || index >= infos_.size() || updateRow_ != -1)
    return;
  const QVariantMap info = infos_.at(index).toMap();
  // An empty row has no attachment id to update, so the attachment is added instead.
  if (info.isEmpty()) {
    startAdd(attachment);
    return;
  }
  // Reached when the running update came from setData, which leaves updateRow_ at -1.
  if (updating_) {
    qCDebug(QML_MODEL) << Q_FUNC_INFO << "Updating attachment operation currently in progress." << try_again;
    return;
  }
  updateRow_ = index;
  updating_ = true;
  pendingUpdateInfo_ = pendingInfo(attachment);
  t->updateAttachment(featureId(), info.value(QStringLiteral("attachmentId")).toLongLong(), attachment->rtAttachment());
}

void QmlGeodatabaseAttachmentModel::onUpdateAttachmentComplete(const Gavlin::AttachmentEditResult& result)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "success: " << result.isSuccess()
                     << "attachmentId: " << result.attachmentObjectId();
  if (!updating_)
    return;
  updating_ = false;
  const int row = updateRow_;
  // Forgotten before any early return, so that a failed replacement lets set work again. A row of
  // -1 means that it was removed meanwhile or that setData sent the update.
  updateRow_ = -1;
  if (!table() || !result.isSuccess() || !isForFeature(result) || row < 0 || row >= infos_.size())
    return;
  pendingUpdateInfo_.insert(QStringLiteral("attachmentId"), QVariant::fromValue(result.attachmentObjectId()));
  infos_[row] = pendingUpdateInfo_;
  // The old attachment no longer matches the row's data. The entry stays null until the retrieval
  // queued below delivers the new one.
  delete attachments_[row];
  attachments_[row] = nullptr;
  emit dataChanged(index(row), index(row));
  pendingUpdateInfo_.clear();
  pendingRetrieves_ << result.attachmentObjectId();
  retrieveNextAttachment();
}

// The queues.

namespace {

// Sends the next queued id through send; false once both lists are empty.
template <typename Send>
bool send_next(QList<qint64>& pending, QList<qint64>& in_flight, bool& working, Send send)
{
  // Each call sends at most one id. With 5 and 6 pending, the first call sends 5, the completion
  // of 5 sends 6, and the completion of 6 finds both lists empty and gets false.
  if (!pending.isEmpty()) {
    const qint64 id = pending.takeFirst();
    // The flag and the in-flight entry are set before sending, so an answer that arrives during
    // the call is already recognised.
    working = true;
    in_flight << id;
    send(id);
    return true;
  }
  // Nothing is left to send, but answers are still awaited. True holds the caller back from
  // applying the edits too early.
  if (!in_flight.isEmpty())
    return true;
  working = false;
  return false;
}

// A worked-off queue leaves a service table with attachment edits to
// upload; a local table keeps them in its file.
void apply_service_attachment_edits(Gavlin::GeodatabaseFeatureTable* table)
{
  if (table->featureTableType() != Gavlin::FeatureTableType::GeodatabaseFeatureServiceTable)
    return;
  if (auto* service = qobject_cast<Gavlin::GeodatabaseFeatureServiceTable*>(table))
    service->applyAttachmentEdits();
}

} // namespace

void QmlGeodatabaseAttachmentModel::deleteNextAttachment()
{
  Gavlin::GeodatabaseFeatureTable* t = table();
  if (!t)
    return;
  if (!send_next(pendingDeletes_, deletesInFlight_, deleting_,
                 [&](qint64 id) { t->deleteAttachment(featureId(), id); }))
    apply_service_attachment_edits(t);
}

// Additions and replacements also end here: both queue a retrieval when they complete, so their
// edits are applied once that queue has run empty.
void QmlGeodatabaseAttachmentModel::retrieveNextAttachment()
{
  Gavlin::GeodatabaseFeatureTable* t = table();
  if (!t)
    return;
  if (!send_next(pendingRetrieves_, retrievesInFlight_, retrieving_,
                 [&](qint64 id) { t->retrieveAttachment(featureId(), id); }))
    apply_service_attachment_edits(t);
}

void QmlGeodatabaseAttachmentModel::onDeleteAttachmentComplete(const Gavlin::AttachmentEditResult& result)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "success: " << result.isSuccess()
                     << "attachmentId: " << result.attachmentObjectId();
  if (!table() || !deleting_ || !isForFeature(result))
    return;
  // Dropped whether or not the deletion succeeded, so a failure is not retried and does not hold
  // up the queue.
  deletesInFlight_.removeAll(result.attachmentObjectId());
  deleteNextAttachment();
}

void QmlGeodatabaseAttachmentModel::onRetrieveAttachmentComplete(Gavlin::GeodatabaseAttachment* attachment,
                                                                 const qint64& attachmentId)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "attachmentId: " << attachmentId;
  // Only ids the model asked for: the table wrapper's own retrievals
  // reach it too, and what they deliver is the wrapper's.
  if (!table() || !retrieving_ || !retrievesInFlight_.contains(attachmentId)) {
    // Asked for before a refresh, or before the feature went: nobody else
    // takes it.
    if ((abandonedRetrieves_.removeOne(attachmentId) || retrievesInFlight_.removeOne(attachmentId)) &&
        QmlGeodatabaseAttachment::claimRetrieved(attachment))
      delete attachment;
    return;
  }
  retrievesInFlight_.removeAll(attachmentId);
  if (QmlGeodatabaseAttachment::claimRetrieved(attachment)) {
    // The row is searched by id, not remembered from the request, because rows may have moved or
    // gone in the meantime.
    int row = -1;
    for (int i = 0; i < infos_.size() && row < 0; ++i)
      if (infos_.at(i).toMap().value(QStringLiteral("attachmentId")).toLongLong() == attachmentId)
        row = i;
    if (row < 0) {
      // The row was removed while the retrieval ran, so no entry is left to hold the claimed
      // attachment.
      delete attachment;
    } else {
      delete attachments_[row];
      // The wrapper gets the model as its parent, so it goes with the model if no row change
      // deletes it first.
      attachments_[row] = new QmlGeodatabaseAttachment(attachment, this);
      // Only these two roles are read from the attachment; the others come from infos_ and have
      // not changed.
      emit dataChanged(index(row), index(row), {IsDataLocalRole, AttachmentUrlRole});
    }
  } else if (!attachment) {
    qCDebug(QML_MODEL) << Q_FUNC_INFO << "attachment is null";
  }
  // Runs after a null or unclaimed delivery as well, so one bad answer does not stop the remaining
  // ids.
  retrieveNextAttachment();
}

void QmlGeodatabaseAttachmentModel::onRetrieveAttachmentError(const Gavlin::ServiceError&, const qint64& attachmentId)
{
  qCDebug(QML_MODEL) << Q_FUNC_INFO << "attachmentId: " << attachmentId;
  // An error also settles a retrieval given up by a refresh. If the same id has been asked for
  // again since, the error counts for the newer request and the abandoned entry stays.
  if (!retrievesInFlight_.contains(attachmentId))
    abandonedRetrieves_.removeOne(attachmentId);
  if (!retrieving_)
    return;
  retrievesInFlight_.removeAll(attachmentId);
  // The failed id is not tried again; the queue goes on with the next one, or applies the edits if
  // this was the last.
  retrieveNextAttachment();
}
