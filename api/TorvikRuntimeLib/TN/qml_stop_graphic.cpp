// The stop's own properties go straight to the public stop; everything a
// graphic has is the graphic wrapper's, over the same object.
#include "qml_stop_graphic.h"

#include <TorvikRuntimeUtilityLib/Utility/utility.h>

namespace {

// Makes a stop with an empty geometry, to be placed later.
Gavlin::StopGraphic* new_stop(QObject* parent) { return new Gavlin::StopGraphic(Gavlin::Geometry(), parent); }

} // namespace

QmlStopGraphic::QmlStopGraphic(QObject* parent) : QmlGraphic(static_cast<Gavlin::Graphic*>(new_stop(nullptr)), parent)
{
  // The stop is made without a parent because this object is not yet built when the base needs it.
  // The base holds it as a graphic, so it is fetched back by a cast, and setParent then ties its
  // lifetime to this wrapper.
  stop_ = qobject_cast<Gavlin::StopGraphic*>(rtGraphic());
  stop_->setParent(this);
  setupNewRtPtr(stop_);
}

// The stop is not given a new parent here, so code that wants the wrapper to own it must do that
// itself, as clone does.
QmlStopGraphic::QmlStopGraphic(Gavlin::StopGraphic* stop, QObject* parent)
    : QmlGraphic(static_cast<Gavlin::Graphic*>(stop), parent), stop_(stop)
{
}

QmlStopGraphic::QmlStopGraphic(Gavlin::Feature* feature, QObject* parent)
    : QmlStopGraphic(qobject_cast<Gavlin::StopGraphic*>(feature), parent)
{
}

void QmlStopGraphic::setJson(const QVariantMap& json)
{
  if (!stop_)
    return;
  // The base writes the whole graphic, the stop's own values included, without using the setters
  // below.
  QmlGraphic::setJson(json);
  // Outside a layer the graphic wrapper announced everything through
  // emitAllChanged, which includes the stop's own signals.
  if (inLayer())
    emitStopChanged();
}

void QmlStopGraphic::emitAllChanged()
{
  QmlGraphic::emitAllChanged();
  emitStopChanged();
}

void QmlStopGraphic::emitStopChanged()
{
  emit nameChanged();
  emit routeNameChanged();
  emit sequenceChanged();
  emit timeWindowStartChanged();
  emit timeWindowEndChanged();
}

QmlGraphic* QmlStopGraphic::clone() const
{
  if (!stop_)
    return nullptr;
  Gavlin::StopGraphic* copy = stop_->clone(nullptr);
  QmlStopGraphic* wrapper = createNewWrapper<Gavlin::StopGraphic, QmlStopGraphic>(copy, nullptr);
  // The wrapper's constructor takes no ownership, so without this line nothing would delete the
  // copy along with its wrapper.
  copy->setParent(wrapper);
  return wrapper;
}

QString QmlStopGraphic::name() const { return stop_ ? stop_->name() : QString(); }

void QmlStopGraphic::setName(const QString& name)
{
  if (!stop_)
    return;
  // Written and signalled without comparing, as in the other setters here, so a handler that
  // assigns the same name again would signal again.
  stop_->setName(name);
  emit nameChanged();
}

QString QmlStopGraphic::routeName() const { return stop_ ? stop_->routeName() : QString(); }

void QmlStopGraphic::setRouteName(const QString& routeName)
{
  if (!stop_)
    return;
  stop_->setRouteName(routeName);
  emit routeNameChanged();
}

int QmlStopGraphic::sequence() const { return stop_ ? stop_->sequence() : 0; }

void QmlStopGraphic::setSequence(int sequence)
{
  if (!stop_)
    return;
  stop_->setSequence(sequence);
  emit sequenceChanged();
}

QString QmlStopGraphic::timeWindowStart() const
{
  // Empty without a stop, whereas a stored zero reads as "0".
  return stop_ ? QString::number(stop_->timeWindowStart()) : QString();
}

void QmlStopGraphic::setTimeWindowStart(const QString& start)
{
  if (!stop_)
    return;
  // Assigning "abc" stores 0, and the next read returns "0" rather than the assigned text.
  stop_->setTimeWindowStart(Utility::fromQString(start));
  emit timeWindowStartChanged();
}

QString QmlStopGraphic::timeWindowEnd() const { return stop_ ? QString::number(stop_->timeWindowEnd()) : QString(); }

void QmlStopGraphic::setTimeWindowEnd(const QString& end)
{
  if (!stop_)
    return;
  // Converted like the start, but stored and announced separately, so changing a whole window
  // takes two assignments and emits two signals.
  stop_->setTimeWindowEnd(Utility::fromQString(end));
  emit timeWindowEndChanged();
}
