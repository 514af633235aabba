// QML's searches of a portal's users, groups and items: one page per
// request, paged forward from the answer's next start and back by its page
// size. Every method sets the request InProgress first, also when paging
// past either end sends nothing (the state then stays InProgress). The
// paging state is the shared base's; each search adds its result list.
#pragma once

#include "qml_portal_parameters.h"
#include "qml_portal_task.h"
#include "qml_portal_values.h"

#include <qt_api/portal_search.h>

#include <QQmlListProperty>

// Gives QML three portal searches that share one paging base. The base reads and writes paging
// state through the pure virtual searchTask(), while each search owns its operation and returns
// that one object from every accessor. A call passes through run(), which marks the request
// InProgress, sends it and announces the results; the answer arrives later through the slots of
// QmlPortalTask. Each wrapper has a single operation, so a new search on it works on the same
// paging state and result list as the one before.
class QmlPortalSearchTask : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(int nextStart READ nextStart WRITE setNextStart NOTIFY nextStartChanged)
  Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(int start READ start WRITE setStart NOTIFY startChanged)
  Q_PROPERTY(int totalResults READ totalResults WRITE setTotalResults NOTIFY totalResultsChanged)

public:
  explicit QmlPortalSearchTask(QObject* parent = nullptr) : QmlPortalTask(parent) {}

  void emitAllChanged() override;

  // Read from the operation at each call, so the number follows the latest answer without any
  // copying in the wrapper.
  int nextStart() const { return searchTask()->nextStart(); }
  void setNextStart(int value);
  int limit() const { return searchTask()->limit(); }
  void setLimit(int value);
  QString query() const { return searchTask()->query(); }
  void setQuery(const QString& value);
  int start() const { return searchTask()->start(); }
  void setStart(int value);
  int totalResults() const { return searchTask()->totalResults(); }
  void setTotalResults(int value);

signals:
  void nextStartChanged();
  void limitChanged();
  void queryChanged();
  void startChanged();
  void totalResultsChanged();

protected:
  // Must return the same object as rtPortalTask(), or paging values and results would come from
  // different operations. It cannot be called from this class's constructor, where no subclass
  // exists yet.
  virtual Gavlin::PortalSearchTask* searchTask() const = 0;
  // Marks the request InProgress, sends (or not, past either end) and
  // announces every result.
  template <typename Send>
  void run(Send send)
  {
    // Set before sending: if the operation reports an error while send() is still running, Errored
    // stays. The other order would overwrite it with InProgress.
    startRequest();
    send();
    // Runs after sending, so handlers see whatever send() changed in the operation. The call is
    // virtual and reaches the subclass, which adds resultsChanged.
    emitAllChanged();
  }
  // A search without parameters sends nothing and changes nothing.
  static bool refused(const QmlPortalSearchParameters* parameters);
};

// Searches groups. The plain task made by the base constructor still exists beside operation_, but
// the overrides below lead the inherited properties to operation_ instead.
class QmlPortalSearchGroups : public QmlPortalSearchTask {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlPortalGroupInfo> results READ results NOTIFY resultsChanged)

public:
  explicit QmlPortalSearchGroups(QObject* parent = nullptr);
  ~QmlPortalSearchGroups() override;

  // The result list casts this pointer to Gavlin::PortalSearchGroups, so it must never return
  // another kind of task.
  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  // Hands out the operation without giving it away: the wrapper stays its parent. Changes made
  // directly on it do not pass through the setters here.
  Gavlin::PortalSearchGroups* rtPortalSearchGroups() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void searchGroups(QmlPortalSearchParameters* searchParameters);
  Q_INVOKABLE void searchNextGroups();
  Q_INVOKABLE void searchPreviousGroups();

  // Every element read creates a new wrapper, so reading the same index twice gives two different
  // objects.
  QQmlListProperty<QmlPortalGroupInfo> results();

signals:
  void resultsChanged();
  // Declared for QML code written against it; never emitted.
  void requestComplete();

protected:
  Gavlin::PortalSearchTask* searchTask() const override { return operation_; }

private:
  // Created in the constructor with this wrapper as its parent, so QObject frees it and no delete
  // belongs here.
  Gavlin::PortalSearchGroups* operation_;
};

// Searches items. It has its own operation, so paging through items leaves a group or user search
// in another wrapper untouched.
class QmlPortalSearchItems : public QmlPortalSearchTask {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlPortalItemInfo> results READ results NOTIFY resultsChanged)

public:
  explicit QmlPortalSearchItems(QObject* parent = nullptr);
  ~QmlPortalSearchItems() override;

  // Inherited properties such as responseText and requestPath go through this override, so they
  // describe the item request.
  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalSearchItems* rtPortalSearchItems() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void searchItems(QmlPortalSearchParameters* searchParameters);
  Q_INVOKABLE void searchNextItems();
  Q_INVOKABLE void searchPreviousItems();

  QQmlListProperty<QmlPortalItemInfo> results();

signals:
  void resultsChanged();

protected:
  Gavlin::PortalSearchTask* searchTask() const override { return operation_; }

private:
  // Set once in the constructor and used without null checks by the accessors and the searches.
  Gavlin::PortalSearchItems* operation_;
};

class QmlPortalSearchUsers : public QmlPortalSearchTask {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QmlPortalUserInfo> results READ results NOTIFY resultsChanged)

public:
  explicit QmlPortalSearchUsers(QObject* parent = nullptr);
  ~QmlPortalSearchUsers() override;

  // Both forms, const and not, have to be overridden: the inherited getters use the const one and
  // the setters the other.
  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalSearchUsers* rtPortalSearchUsers() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void searchUsers(QmlPortalSearchParameters* searchParameters);
  Q_INVOKABLE void searchNextUsers();
  Q_INVOKABLE void searchPreviousUsers();

  QQmlListProperty<QmlPortalUserInfo> results();

signals:
  void resultsChanged();

protected:
  Gavlin::PortalSearchTask* searchTask() const override { return operation_; }

private:
  // A child of the wrapper, so it lives as long as the wrapper's QObject part.
  Gavlin::PortalSearchUsers* operation_;
};
