// The extent is a Qt child of its wrapper and goes with it; shifted
// extents are copied into their own wrappers and freed at once.
#include "qml_time_extent.h"

#include <memory>

// Owns one time extent for QML, either new or cloned from a given one, so changes made here never
// reach the source. Every constructor leaves a non-null extent, and the methods use it without
// checking.
QmlTimeExtent::QmlTimeExtent(QObject* parent) : QmlObject(parent), extent_(new Gavlin::TimeExtent(this)) {}

QmlTimeExtent::QmlTimeExtent(const Gavlin::TimeExtent* extent, QObject* parent)
    : QmlObject(parent), extent_(extent ? extent->clone(this) : new Gavlin::TimeExtent(this))
{
}

void QmlTimeExtent::setEndDate(const QDateTime& date)
{
  if (endDate() == date)
    return;
  extent_->setEndDate(date);
  emit endDateChanged();
}

void QmlTimeExtent::setStartDate(const QDateTime& date)
{
  if (startDate() == date)
    return;
  extent_->setStartDate(date);
  emit startDateChanged();
}

bool QmlTimeExtent::intersects(QmlTimeExtent* timeExtent) const
{
  // A null argument intersects nothing and gives false.
  return timeExtent && extent_->intersects(timeExtent->rtTimeExtent());
}

// Takes ownership of the extent that offset made. The wrapper clones it in its constructor, so it
// can be freed on return; the clone lives as long as the new wrapper.
QmlTimeExtent* QmlTimeExtent::shifted_(Gavlin::TimeExtent* made) const
{
  const std::unique_ptr<Gavlin::TimeExtent> shifted(made);
  return engineOwned(new QmlTimeExtent(shifted.get(), nullptr));
}

QmlTimeExtent* QmlTimeExtent::offset(int years, int months, int days) const
{
  return shifted_(extent_->offset(years, months, days));
}

QmlTimeExtent* QmlTimeExtent::offset(int hours, int minutes, int seconds, int milliseconds) const
{
  return shifted_(extent_->offset(hours, minutes, seconds, milliseconds));
}

QmlTimeExtent* QmlTimeExtent::offset(int years, int months, int days, int hours, int minutes, int seconds,
                                     int milliseconds) const
{
  return shifted_(extent_->offset(years, months, days, hours, minutes, seconds, milliseconds));
}
