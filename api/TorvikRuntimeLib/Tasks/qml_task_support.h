// What every task wrapper shares: the line that refuses an operation while
// the same one still runs, the error object QML reads, and the one rule by
// which a QML value becomes an operation's parameters.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/user_credentials.h>

#include <QJSValue>
#include <QMap>

#include <functional>
#include <QVariant>

namespace QmlTaskSupport {

// The debug line of a refused start: the signature, then "There is a
// <operation> operation currently in progress. Please try again after the
// current operation completes."
void logRefused(const char* signature, const char* operation);

// A new error object for QML, owned by the QML engine.
QmlServiceError* errorObject(const Gavlin::ServiceError& error);

// A script value as the variant it stands for (a plain object as a map).
QVariant plainVariant(const QVariant& value);

// The parameters a QML value stands for: a copy of those of a parameters
// wrapper W, those a map gives through its JSON text, or else the defaults.
template <typename W, typename V>
V parametersFrom(const QVariant& value, const V& (W::*held)() const)
{
  if (auto* wrapper = qobject_cast<W*>(value.value<QObject*>()))
    return (wrapper->*held)();
  V parameters;
  const QVariant plain = plainVariant(value);
  if (plain.type() == QVariant::Map)
    parameters.fromJson(JsonUtility::toString(plain.toMap()));
  return parameters;
}

// The setter rule of the parameter wrappers.
using ::setChanged;

// A task made for the url and credentials with `owner` as its parent, in
// place of `old`: the old task is disconnected from the owner and, when the
// owner is its parent, deleted once control returns to the event loop.
template <typename T>
T* replaceTask(QObject* owner, T* old, const QString& url, Gavlin::UserCredentials* credentials)
{
  if (old) {
    QObject::disconnect(old, nullptr, owner, nullptr);
    if (old->parent() == owner)
      old->deleteLater();
  }
  return new T(url, credentials, owner);
}

// The task's credentials, made the owner's child so that they outlive the
// task that is about to be replaced.
template <typename T>
Gavlin::UserCredentials* keepCredentials(QObject* owner, T* task)
{
  Gavlin::UserCredentials* credentials = task ? task->credentials() : nullptr;
  if (credentials)
    credentials->setParent(owner);
  return credentials;
}

// Deletes the owner's tasks of type T, replaced ones still waiting for
// deletion too, for the owner's destructor: a task's destruction waits for
// its workers, which may still send with the credentials keepCredentials
// made the owner's children, and Qt would delete those first.
template <typename T>
void deleteTasksBeforeCredentials(QObject* owner)
{
  const auto tasks = owner->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
  for (T* task : tasks)
    delete task;
}

// Tasks keep the credentials they are given by plain pointer, and QML may
// destroy a credentials object while a task still refers to it: `gone`
// runs (in the owner's context) when the watched credentials go, so that
// the owner can give its task others. A new watch replaces the old one.
void watchCredentials(QMetaObject::Connection& watch, QObject* owner, Gavlin::UserCredentials* credentials,
                      std::function<void()> gone);

// Layer definitions as QML writes them, a map from definition expression to
// layer id: a later expression for the same layer replaces the earlier.
QMap<int, QString> layerDefinitionsFromMap(const QVariantMap& map);
// And back; two layers with one expression leave the higher layer id.
QVariantMap layerDefinitionsToMap(const QMap<int, QString>& definitions);

} // namespace QmlTaskSupport
