// Companion values cross as new wrappers owned by the QML engine.
#include "qml_time_info.h"

#include "qml_time_extent.h"
#include "qml_time_options.h"
#include "qml_time_reference.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Wraps a Gavlin::TimeInfo for QML: reads go through a guarded pointer and fall back to neutral
// values once it is null, while the extent and reference wrappers are built anew on each call, so
// two reads give two different objects.
QmlTimeInfo::QmlTimeInfo(QObject* parent) : QmlObject(parent), info_(new Gavlin::TimeInfo(this)) {}

QmlTimeInfo::QmlTimeInfo(Gavlin::TimeInfo* info, QObject* parent) : QmlObject(parent), info_(info) {}

QString QmlTimeInfo::toText() const { return info_ ? info_->toString() : QmlObject::toText(); }

void QmlTimeInfo::setJson(const QVariantMap& json)
{
  if (info_)
    info_->fromJson(JsonUtility::toString(json));
}

QmlEnums::TimeOptionsUnits QmlTimeInfo::timeIntervalUnits() const
{
  return info_ ? static_cast<QmlEnums::TimeOptionsUnits>(info_->timeIntervalUnits())
               : QmlEnums::TimeOptionsUnitsUnknown;
}

QmlTimeExtent* QmlTimeInfo::timeExtent() const
{
  // A description without an extent gives null, whereas timeReference below falls back to a
  // default-built reference, so a script has to test this result before using it.
  return info_ && info_->timeExtent() ? engineOwned(new QmlTimeExtent(info_->timeExtent(), nullptr)) : nullptr;
}

QmlTimeReference* QmlTimeInfo::timeReference() const
{
  return engineOwned(new QmlTimeReference(info_ ? info_->timeReference() : Gavlin::TimeReference(), nullptr));
}

QmlTimeOptions* QmlTimeInfo::exportOptions() const
{
  Gavlin::TimeOptions* options = info_ ? info_->exportOptions() : nullptr;
  return options ? getWrapper<Gavlin::TimeOptions, QmlTimeOptions>(options, nullptr) : nullptr;
}
