// The list model over the attachments of one local feature: a row per
// attachment with its name, type, size, id, whether its data is on the
// device and a file URL of it. Adds, replacements, removals and data
// fetches become the feature table's attachment operations; deletions and
// retrievals are sent one after another from queues, and rows follow the
// table's completions. The model owns the attachment wrappers of its rows
// (their Qt parent), so QML never frees one the model still shows.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

class QmlFeature;
class QmlGeodatabaseAttachment;
class QmlGeodatabaseFeature;

namespace Gavlin {
class AttachmentEditResult;
class AttachmentInfo;
class GeodatabaseAttachment;
class GeodatabaseFeatureTable;
class ServiceError;
} // namespace Gavlin

class QmlGeodatabaseAttachmentModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
  enum Roles {
    NameRole = Qt::UserRole + 1,
    ContentTypeRole,
    SizeRole,
    IsDataLocalRole,
    AttachmentIdRole,
    AttachmentUrlRole,
  };

  explicit QmlGeodatabaseAttachmentModel(QObject* parent = nullptr);
  // Lists the feature's attachments at once.
  QmlGeodatabaseAttachmentModel(QmlGeodatabaseFeature* feature, QObject* parent);
  // No feature for a plain feature wrapper.
  QmlGeodatabaseAttachmentModel(QmlFeature* feature, QObject* parent);
  ~QmlGeodatabaseAttachmentModel() override;

  int count() const { return rowCount(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QHash<int, QByteArray> roleNames() const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Replaces the row's attachment with the one the value holds (edit role
  // only); a row without attachment adds it instead.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Empty rows, for a view that adds through setData.
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  // Removes the rows and deletes their attachments from the table.
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  Q_INVOKABLE void append(QmlGeodatabaseAttachment* attachment);
  // The rows only: queued operations go on.
  Q_INVOKABLE void clear();
  Q_INVOKABLE QVariantMap getInfo(int index) const;
  // Owned by the model; null until the row's data was fetched.
  Q_INVOKABLE QmlGeodatabaseAttachment* get(int index) const;
  Q_INVOKABLE void remove(int index, int count);
  Q_INVOKABLE void remove(int index) { remove(index, 1); }
  // One replacement at a time.
  Q_INVOKABLE void set(int index, QmlGeodatabaseAttachment* attachment);
  Q_INVOKABLE void refresh();
  Q_INVOKABLE bool isDataLocal(int index) const;
  Q_INVOKABLE void fetchData(int index);

signals:
  void countChanged();

private slots:
  void onAddAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void onDeleteAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void onUpdateAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void onRetrieveAttachmentComplete(Gavlin::GeodatabaseAttachment* attachment, const qint64& attachmentId);
  void onRetrieveAttachmentError(const Gavlin::ServiceError& error, const qint64& attachmentId);
  void onQueryAttachmentInfosComplete(const QList<Gavlin::AttachmentInfo>& infos);
  void onQueryAttachmentInfosError(const Gavlin::ServiceError& error);

private:
  void connectSignals();
  void refreshAttachments();
  void deleteNextAttachment();
  void retrieveNextAttachment();
  // The table of the feature; null without one.
  Gavlin::GeodatabaseFeatureTable* table() const;
  qint64 featureId() const;
  bool isForFeature(const Gavlin::AttachmentEditResult& result) const;
  // False, after the busy message, while an add runs.
  bool startAdd(QmlGeodatabaseAttachment* attachment);
  static QVariantMap pendingInfo(const QmlGeodatabaseAttachment* attachment);
  void releaseRowAttachments();

  QPointer<QmlGeodatabaseFeature> feature_;
  QVariantList infos_;
  QList<QmlGeodatabaseAttachment*> attachments_;
  bool querying_ = false;
  QList<qint64> pendingDeletes_;
  QList<qint64> deletesInFlight_;
  bool deleting_ = false;
  QList<qint64> pendingRetrieves_;
  QList<qint64> retrievesInFlight_;
  // Retrievals sent before a refresh: the attachments they still deliver
  // were asked for by this model and are freed here.
  QList<qint64> abandonedRetrieves_;
  bool retrieving_ = false;
  bool adding_ = false;
  QVariantMap pendingAddInfo_;
  bool updating_ = false;
  QVariantMap pendingUpdateInfo_;
  int updateRow_ = -1;
};
