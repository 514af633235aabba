// Plain fields under the change rule; a JSON write replaces the level
// without signals.
#include "qml_lod.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <cmath>

namespace {

// An unset level reads NaN: writing it back is no change.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

QmlLOD::QmlLOD(QObject* parent) : QmlObject(parent) {}

QmlLOD::QmlLOD(const Gavlin::LOD& value, QObject* parent) : QmlObject(parent), value_(value) {}

void QmlLOD::setJson(const QVariantMap& json) { value_.fromJson(JsonUtility::toString(json)); }

void QmlLOD::setLevel(int level)
{
  if (this->level() == level)
    return;
  value_.setLevel(level);
  emit levelChanged();
}

void QmlLOD::setResolution(double resolution)
{
  if (same(this->resolution(), resolution))
    return;
  value_.setResolution(resolution);
  emit resolutionChanged();
}

void QmlLOD::setScale(double scale)
{
  if (same(this->scale(), scale))
    return;
  value_.setScale(scale);
  emit scaleChanged();
}
