// Settings under the change rule; every access goes through rtTimeOptions,
// so a wrapper over nothing answers the defaults.
#include "qml_time_options.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Reads and writes a Gavlin::TimeOptions for QML through the virtual rtTimeOptions, so a subclass
// can redirect the getters and setters by overriding it. Each single-value setter returns without
// a signal when there are no options or the value is unchanged; otherwise it writes first and
// emits afterwards, so a directly connected handler reads the new value. setJson makes no such
// comparison.
QmlTimeOptions::QmlTimeOptions(QObject* parent) : QmlObject(parent), options_(new Gavlin::TimeOptions(this)) {}

QmlTimeOptions::QmlTimeOptions(Gavlin::TimeOptions* options, QObject* parent) : QmlObject(parent), options_(options) {}

QString QmlTimeOptions::toJsonString() const
{
  const Gavlin::TimeOptions* options = rtTimeOptions();
  return options ? options->toJson() : QString();
}

void QmlTimeOptions::setJson(const QVariantMap& json)
{
  if (Gavlin::TimeOptions* options = rtTimeOptions())
    options->fromJson(JsonUtility::toString(json));
  // These go out even when there were no options to write to.
  emit timeOffsetChanged();
  emit timeOffsetUnitsChanged();
  emit timeDataCumulativeChanged();
  emit useTimeChanged();
}

int QmlTimeOptions::timeOffset() const { return rtTimeOptions() ? rtTimeOptions()->timeOffset() : 0; }

void QmlTimeOptions::setTimeOffset(int offset)
{
  // The null test picks the non-const rtTimeOptions, while timeOffset() reads through the const
  // one, so a subclass has to override both and return the same object from each.
  if (!rtTimeOptions() || timeOffset() == offset)
    return;
  rtTimeOptions()->setTimeOffset(offset);
  emit timeOffsetChanged();
}

QmlEnums::TimeOptionsUnits QmlTimeOptions::timeOffsetUnits() const
{
  return rtTimeOptions() ? static_cast<QmlEnums::TimeOptionsUnits>(rtTimeOptions()->timeOffsetUnits())
                         : QmlEnums::TimeOptionsUnitsUnknown;
}

void QmlTimeOptions::setTimeOffsetUnits(QmlEnums::TimeOptionsUnits units)
{
  if (!rtTimeOptions() || timeOffsetUnits() == units)
    return;
  rtTimeOptions()->setTimeOffsetUnits(static_cast<Gavlin::TimeOptionsUnits>(units));
  emit timeOffsetUnitsChanged();
}

bool QmlTimeOptions::timeDataCumulative() const { return rtTimeOptions() && rtTimeOptions()->isTimeDataCumulative(); }

void QmlTimeOptions::setTimeDataCumulative(bool cumulative)
{
  if (!rtTimeOptions() || timeDataCumulative() == cumulative)
    return;
  rtTimeOptions()->setTimeDataCumulative(cumulative);
  emit timeDataCumulativeChanged();
}

bool QmlTimeOptions::useTime() const { return rtTimeOptions() && rtTimeOptions()->isUseTime(); }

void QmlTimeOptions::setUseTime(bool use)
{
  if (!rtTimeOptions() || useTime() == use)
    return;
  rtTimeOptions()->setUseTime(use);
  emit useTimeChanged();
}
