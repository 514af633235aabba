// QML's changes to a portal's content: items added, updated, deleted,
// shared, analysed and published, and the portal's own resources added,
// listed, downloaded and removed. File contents attached to an item or to
// resource parameters go out as multipart parts.
#pragma once

#include "qml_portal_parameters.h"
#include "qml_portal_task.h"
#include "qml_portal_values.h"

#include <qt_api/portal_item_operations.h>
#include <qt_api/portal_publish.h>
#include <qt_api/portal_resources.h>

#include <QQmlListProperty>

// Lets QML add an item through one Gavlin::PortalAddItem that lives as long as the wrapper. The
// wrapper holds no copy of folder, itemId or success: getters and setters go to the operation, so
// a read gives what it holds at that moment. A second addItem call uses the same operation, and
// the properties do not keep results per call.
class QmlPortalAddItem : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
  Q_PROPERTY(bool success READ success WRITE setSuccess NOTIFY successChanged)

public:
  explicit QmlPortalAddItem(QObject* parent = nullptr);
  ~QmlPortalAddItem() override;

  // These four overrides return the same pointer under its base types, so that the base class and
  // generic code can work on the operation without knowing its class. The conversion needs the
  // complete type, which is why the header includes the operation's definition instead of
  // declaring it forward.
  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  // The method is const but hands out a pointer through which the operation can be changed.
  // Ownership stays with the wrapper: a caller that deleted the object would leave operation_
  // dangling, and the getters use it without a check.
  Gavlin::PortalAddItem* rtPortalAddItem() const { return operation_; }
  void emitAllChanged() override;

  // A null from QML arrives as a null pointer; the call then ends with a debug line and without a
  // request.
  Q_INVOKABLE void addItem(QmlPortalItemInfo* itemInfo);

  QString folder() const { return operation_->folder(); }
  void setFolder(const QString& value);
  QString itemId() const { return operation_->itemId(); }
  void setItemId(const QString& value);
  bool success() const { return operation_->success(); }
  void setSuccess(bool value);

signals:
  // Sent from the setter's path and from emitAllChanged, so a handler must not take it as proof
  // that the folder differs from before.
  void folderChanged();
  void itemIdChanged();
  void successChanged();

private:
  // Set once in the constructor and not reassigned. It is a child of the wrapper, so no destructor
  // here deletes it.
  Gavlin::PortalAddItem* operation_;
};

// Adds a resource to the portal. Beyond what the base class offers, QML reads just success from
// it; the key and content of the resource belong to the parameters object.
class QmlPortalAddResource : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(bool success READ success WRITE setSuccess NOTIFY successChanged)

public:
  explicit QmlPortalAddResource(QObject* parent = nullptr);
  ~QmlPortalAddResource() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalAddResource* rtPortalAddResource() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void addResource(QmlPortalAddResourceParameters* parameters);

  bool success() const { return operation_->success(); }
  void setSuccess(bool value);

signals:
  void successChanged();

private:
  Gavlin::PortalAddResource* operation_;
};

// Has an item analysed and exposes publishParameters as a map, which a script sees as an object.
// Input and result are separate: analyze takes a parameters wrapper, while the map is read from
// the operation.
class QmlPortalAnalyze : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(
      QVariantMap publishParameters READ publishParameters WRITE setPublishParameters NOTIFY publishParametersChanged)

public:
  explicit QmlPortalAnalyze(QObject* parent = nullptr);
  ~QmlPortalAnalyze() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalAnalyze* rtPortalAnalyze() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void analyze(QmlPortalAnalyzeParameters* parameters);

  // Returned by value: editing the returned map does not touch the operation until it is given to
  // setPublishParameters.
  QVariantMap publishParameters() const { return operation_->publishParameters(); }
  void setPublishParameters(const QVariantMap& value);

signals:
  void publishParametersChanged();

private:
  Gavlin::PortalAnalyze* operation_;
};

// Deletes the item described by the argument of deleteItem. itemId and success are read from the
// operation, so they tell about the wrapper's latest state and not about an earlier deletion; a
// script that deletes several items should note each outcome before the next call.
class QmlPortalDeleteItem : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
  Q_PROPERTY(bool success READ success WRITE setSuccess NOTIFY successChanged)

public:
  explicit QmlPortalDeleteItem(QObject* parent = nullptr);
  ~QmlPortalDeleteItem() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDeleteItem* rtPortalDeleteItem() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void deleteItem(QmlPortalItemInfo* itemInfo);

  QString itemId() const { return operation_->itemId(); }
  void setItemId(const QString& value);
  bool success() const { return operation_->success(); }
  void setSuccess(bool value);

signals:
  void itemIdChanged();
  void successChanged();

private:
  Gavlin::PortalDeleteItem* operation_;
};

// Fetches the data of one resource by its key. It adds no property or signal and does not override
// emitAllChanged, so what QML learns about the request comes from the members it inherits.
class QmlPortalDownloadResourceData : public QmlPortalTask {
  Q_OBJECT

public:
  explicit QmlPortalDownloadResourceData(QObject* parent = nullptr);
  ~QmlPortalDownloadResourceData() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadResourceData* rtPortalDownloadResourceData() const { return operation_; }

  // Takes the key itself and not a resource wrapper, so there is no null case and any string
  // starts a request.
  Q_INVOKABLE void downloadResourceData(const QString& key);

signals:

private:
  Gavlin::PortalDownloadResourceData* operation_;
};

// Lists the portal's resources page by page. A script begins with one of the downloadResources
// overloads and then turns pages with the next and previous calls. The position, the counts and
// the list are all held by the operation, so two lists paged independently need two wrappers.
class QmlPortalDownloadResources : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
  Q_PROPERTY(int nextStart READ nextStart WRITE setNextStart NOTIFY nextStartChanged)
  Q_PROPERTY(QQmlListProperty<QmlPortalResourceInfo> resources READ resources NOTIFY resourcesChanged)
  Q_PROPERTY(int start READ start WRITE setStart NOTIFY startChanged)
  Q_PROPERTY(int total READ total WRITE setTotal NOTIFY totalChanged)

public:
  explicit QmlPortalDownloadResources(QObject* parent = nullptr);
  ~QmlPortalDownloadResources() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadResources* rtPortalDownloadResources() const { return operation_; }
  void emitAllChanged() override;

  // QML picks among the three overloads by the number of arguments. Left-out values are filled in
  // from PortalConstants, and the shorter forms call this one.
  Q_INVOKABLE void downloadResources(int start, int num);
  Q_INVOKABLE void downloadResources(int start);
  Q_INVOKABLE void downloadResources();
  Q_INVOKABLE void downloadNextResources();
  Q_INVOKABLE void downloadPreviousResources();

  int limit() const { return operation_->limit(); }
  void setLimit(int value);
  int nextStart() const { return operation_->nextStart(); }
  void setNextStart(int value);
  // Not const, unlike the number getters, because the list property it returns is made with a
  // non-const pointer to this wrapper. That list refers to the wrapper and must not be used after
  // it is gone.
  QQmlListProperty<QmlPortalResourceInfo> resources();
  int start() const { return operation_->start(); }
  void setStart(int value);
  int total() const { return operation_->total(); }
  void setTotal(int value);

signals:
  void limitChanged();
  void nextStartChanged();
  void resourcesChanged();
  void startChanged();
  void totalChanged();

private:
  Gavlin::PortalDownloadResources* operation_;
};

// Publishes an item and lists the services that came of it. The list has no setter, so it changes
// through the operation alone, and servicesChanged is sent from emitAllChanged, not from a setter.
class QmlPortalPublishItem : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlPortalServiceInfo> services READ services NOTIFY servicesChanged)

public:
  explicit QmlPortalPublishItem(QObject* parent = nullptr);
  ~QmlPortalPublishItem() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalPublishItem* rtPortalPublishItem() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void publishItem(QmlPortalPublishItemParameters* parameters);

  QQmlListProperty<QmlPortalServiceInfo> services();

signals:
  void servicesChanged();

private:
  Gavlin::PortalPublishItem* operation_;
};

// Removes one portal resource by key. The key is not kept as a property, so a handler that needs
// to know which resource a result belongs to has to remember it.
class QmlPortalRemoveResource : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(bool success READ success WRITE setSuccess NOTIFY successChanged)

public:
  explicit QmlPortalRemoveResource(QObject* parent = nullptr);
  ~QmlPortalRemoveResource() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalRemoveResource* rtPortalRemoveResource() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void removeResource(const QString& key);

  bool success() const { return operation_->success(); }
  void setSuccess(bool value);

signals:
  void successChanged();

private:
  Gavlin::PortalRemoveResource* operation_;
};

// Shares an item as its parameters say. It has itemId but no success property, unlike the wrappers
// that add, update and delete items.
class QmlPortalShareItem : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)

public:
  explicit QmlPortalShareItem(QObject* parent = nullptr);
  ~QmlPortalShareItem() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalShareItem* rtPortalShareItem() const { return operation_; }
  void emitAllChanged() override;

  // Needs both arguments; with either one null, nothing is sent and no signal follows.
  Q_INVOKABLE void shareItem(QmlPortalItemInfo* itemInfo, QmlPortalShareItemParameters* parameters);

  QString itemId() const { return operation_->itemId(); }
  void setItemId(const QString& value);

signals:
  void itemIdChanged();

private:
  Gavlin::PortalShareItem* operation_;
};

// Sends changed values of an item. The properties match those of the delete wrapper, but the
// operation differs, so a wrapper of one kind cannot stand in for the other.
class QmlPortalUpdateItem : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
  Q_PROPERTY(bool success READ success WRITE setSuccess NOTIFY successChanged)

public:
  explicit QmlPortalUpdateItem(QObject* parent = nullptr);
  ~QmlPortalUpdateItem() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalUpdateItem* rtPortalUpdateItem() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void updateItem(QmlPortalItemInfo* itemInfo);

  QString itemId() const { return operation_->itemId(); }
  void setItemId(const QString& value);
  bool success() const { return operation_->success(); }
  // Writable from QML like itemId, so a value read here may be one that a script set and not one
  // that a request delivered.
  void setSuccess(bool value);

signals:
  void itemIdChanged();
  void successChanged();

private:
  Gavlin::PortalUpdateItem* operation_;
};
