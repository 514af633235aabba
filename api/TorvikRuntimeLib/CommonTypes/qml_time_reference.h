// The time zone a service's dates are recorded in, held by value.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/time_info.h>

// Holds its own Gavlin::TimeReference as a member, so it does not depend on the lifetime of the
// time info it came from and its getters need no null test. Both properties share one signal,
// because setJson, the one writer here, reads the whole value again.
class QmlTimeReference : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString timeZone READ timeZone NOTIFY timeReferenceChanged)
  Q_PROPERTY(bool respectsDaylightSaving READ respectsDaylightSaving NOTIFY timeReferenceChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlTimeReference(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlTimeReference(const Gavlin::TimeReference& value, QObject* parent) : QmlObject(parent), value_(value) {}

  const Gavlin::TimeReference& rtTimeReference() const { return value_; }
  QString toText() const override { return value_.toString(); }
  void setJson(const QVariantMap& json) override;
  QString timeZone() const { return value_.timeZone(); }
  bool respectsDaylightSaving() const { return value_.respectsDaylightSaving(); }

signals:
  void timeReferenceChanged();

private:
  Gavlin::TimeReference value_;
};
