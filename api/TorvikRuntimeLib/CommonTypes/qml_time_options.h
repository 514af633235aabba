// How a layer applies time: an offset, whether data accumulates and
// whether time is used at all. QML's own owns its options; one handed out
// by a layer or time info refers to the holder's and answers neutrally
// once that is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/time_info.h>

#include <QPointer>

class QmlTimeOptions : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int timeOffset READ timeOffset WRITE setTimeOffset NOTIFY timeOffsetChanged)
  Q_PROPERTY(QmlEnums::TimeOptionsUnits timeOffsetUnits READ timeOffsetUnits WRITE setTimeOffsetUnits NOTIFY
                 timeOffsetUnitsChanged)
  Q_PROPERTY(
      bool timeDataCumulative READ timeDataCumulative WRITE setTimeDataCumulative NOTIFY timeDataCumulativeChanged)
  Q_PROPERTY(bool useTime READ useTime WRITE setUseTime NOTIFY useTimeChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlTimeOptions(QObject* parent = nullptr);
  QmlTimeOptions(Gavlin::TimeOptions* options, QObject* parent);

  virtual const Gavlin::TimeOptions* rtTimeOptions() const { return options_.data(); }
  virtual Gavlin::TimeOptions* rtTimeOptions() { return options_.data(); }
  const QObject* rtObject() const override { return rtTimeOptions(); }
  QObject* rtObject() override { return rtTimeOptions(); }
  QString toJsonString() const override;
  // Emits all four signals, changed or not.
  void setJson(const QVariantMap& json) override;

  int timeOffset() const;
  void setTimeOffset(int offset);
  QmlEnums::TimeOptionsUnits timeOffsetUnits() const;
  void setTimeOffsetUnits(QmlEnums::TimeOptionsUnits units);
  bool timeDataCumulative() const;
  void setTimeDataCumulative(bool cumulative);
  bool useTime() const;
  void setUseTime(bool use);

signals:
  void timeOffsetChanged();
  void timeOffsetUnitsChanged();
  void timeDataCumulativeChanged();
  void useTimeChanged();

private:
  QPointer<Gavlin::TimeOptions> options_;
};
