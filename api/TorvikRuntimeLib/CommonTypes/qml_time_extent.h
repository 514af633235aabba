// QML's copy of a span of time, as the map element, layers and queries
// take and give it. The wrapper owns its extent: nothing it is made from or
// handed to can leave it pointing at a deleted one.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/time_info.h>

#include <QDateTime>

class QmlTimeExtent : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QDateTime endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
  Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)

public:
  explicit QmlTimeExtent(QObject* parent = nullptr);
  // A copy of extent (an empty span for null).
  QmlTimeExtent(const Gavlin::TimeExtent* extent, QObject* parent);

  Gavlin::TimeExtent* rtTimeExtent() const { return extent_; }
  const QObject* rtObject() const override { return extent_; }
  QObject* rtObject() override { return extent_; }
  QString toText() const override { return extent_->toString(); }

  QDateTime endDate() const { return extent_->endDate(); }
  void setEndDate(const QDateTime& date);
  QDateTime startDate() const { return extent_->startDate(); }
  void setStartDate(const QDateTime& date);

  Q_INVOKABLE bool intersects(const QDateTime& dateTime) const { return extent_->intersects(dateTime); }
  // False for null.
  Q_INVOKABLE bool intersects(QmlTimeExtent* timeExtent) const;
  // New extents owned by the QML engine; this one stays as it is.
  Q_INVOKABLE QmlTimeExtent* offset(int years, int months, int days) const;
  Q_INVOKABLE QmlTimeExtent* offset(int hours, int minutes, int seconds, int milliseconds) const;
  Q_INVOKABLE QmlTimeExtent* offset(int years, int months, int days, int hours, int minutes, int seconds,
                                    int milliseconds) const;

signals:
  void endDateChanged();
  void startDateChanged();

private:
  QmlTimeExtent* shifted_(Gavlin::TimeExtent* made) const;

  Gavlin::TimeExtent* extent_;
};
