// The error of a failed service operation, as tasks, layers and the portal
// hand it to QML.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/service_error.h>

// Keeps its own copy of a service error and reads code, message and details from it on request;
// only a JSON write changes that copy after construction.
class QmlServiceError : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int code READ code CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString details READ details CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlServiceError(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlServiceError(const Gavlin::ServiceError& value, QObject* parent) : QmlObject(parent), value_(value) {}

  const Gavlin::ServiceError& rtServiceError() const { return value_; }
  // The map is turned into JSON text because fromJson parses a string. Nothing is emitted, and the
  // three fields are declared CONSTANT, so QML bindings do not follow a later write.
  void setJson(const QVariantMap& json) override { value_.fromJson(JsonUtility::toString(json)); }
  int code() const { return value_.code(); }
  QString message() const { return value_.message(); }
  QString details() const { return value_.details(); }

private:
  Gavlin::ServiceError value_;
};
