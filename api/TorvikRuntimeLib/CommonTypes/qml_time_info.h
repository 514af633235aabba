// A layer's or service's time description: its time fields, extent,
// interval, time zone and export options. QML's own owns its description;
// one handed out by a layer or service refers to the holder's.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/time_info.h>

#include <QPointer>

class QmlTimeExtent;
class QmlTimeOptions;
class QmlTimeReference;

class QmlTimeInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString startTimeField READ startTimeField CONSTANT)
  Q_PROPERTY(QString endTimeField READ endTimeField CONSTANT)
  Q_PROPERTY(QString trackIdField READ trackIdField CONSTANT)
  Q_PROPERTY(int timeInterval READ timeInterval CONSTANT)
  Q_PROPERTY(QmlEnums::TimeOptionsUnits timeIntervalUnits READ timeIntervalUnits CONSTANT)
  Q_PROPERTY(QmlTimeExtent* timeExtent READ timeExtent CONSTANT)
  Q_PROPERTY(QmlTimeReference* timeReference READ timeReference CONSTANT)
  Q_PROPERTY(QmlTimeOptions* exportOptions READ exportOptions CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlTimeInfo(QObject* parent = nullptr);
  QmlTimeInfo(Gavlin::TimeInfo* info, QObject* parent);

  Gavlin::TimeInfo* rtTimeInfo() const { return info_.data(); }
  const QObject* rtObject() const override { return info_.data(); }
  QObject* rtObject() override { return info_.data(); }
  QString toText() const override;
  void setJson(const QVariantMap& json) override;

  QString startTimeField() const { return info_ ? info_->startTimeField() : QString(); }
  QString endTimeField() const { return info_ ? info_->endTimeField() : QString(); }
  QString trackIdField() const { return info_ ? info_->trackIdField() : QString(); }
  int timeInterval() const { return info_ ? info_->timeInterval() : 0; }
  QmlEnums::TimeOptionsUnits timeIntervalUnits() const;
  // New wrappers owned by the QML engine; the extent is a copy.
  QmlTimeExtent* timeExtent() const;
  QmlTimeReference* timeReference() const;
  QmlTimeOptions* exportOptions() const;

private:
  QPointer<Gavlin::TimeInfo> info_;
};
