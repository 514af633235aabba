// Plain settings under the change rule; the symbol always set. Scales are
// NaN until the service gives one, so two NaNs count as equal.
#include "qml_labeling_info.h"

#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <cmath>
#include <limits>

namespace {

// Lets QML read and edit one label class through a guarded pointer to its record. The plain
// setters leave early when the record is gone or the value is unchanged, so their signals mean a
// real change. The symbol and JSON writes signal regardless. Scales need the comparison below
// because NaN == NaN is false: with plain ==, writing NaN over NaN would signal each time, while
// NaN against 5000 still counts as a change.
bool same_scale(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

QmlLabelingInfo::QmlLabelingInfo(QObject* parent) : QmlObject(parent), info_(new Gavlin::LabelingInfo(this)) {}

// The record is not reparented, so it stays with its owner; the QPointer turns null when it is
// destroyed.
QmlLabelingInfo::QmlLabelingInfo(Gavlin::LabelingInfo* info, QObject* parent) : QmlObject(parent), info_(info) {}

QString QmlLabelingInfo::toJsonString() const { return info_ ? info_->toJson() : QString(); }

void QmlLabelingInfo::setJson(const QVariantMap& json)
{
  // A missing record only skips the write; the signals below are emitted all the same.
  if (info_)
    info_->fromJson(JsonUtility::toString(json));
  emit labelPlacementChanged();
  emit labelExpressionChanged();
  emit useCodedValuesChanged();
  emit symbolChanged();
  emit minScaleChanged();
  emit maxScaleChanged();
  emit whereChanged();
}

QmlEnums::LabelPlacement QmlLabelingInfo::labelPlacement() const
{
  // The casts between the two enums carry the number over, so both must give each placement the
  // same value.
  return static_cast<QmlEnums::LabelPlacement>(info_ ? info_->labelPlacement() : Gavlin::LabelPlacementUnknown);
}

void QmlLabelingInfo::setLabelPlacement(QmlEnums::LabelPlacement placement)
{
  if (!info_ || labelPlacement() == placement)
    return;
  info_->setLabelPlacement(static_cast<Gavlin::LabelPlacement>(placement));
  emit labelPlacementChanged();
}

QString QmlLabelingInfo::labelPlacementString() const
{
  // The conversion is static, so it also answers without a record, with the keyword for the
  // unknown placement.
  return Gavlin::LabelingInfo::labelPlacementToString(static_cast<Gavlin::LabelPlacement>(labelPlacement()));
}

void QmlLabelingInfo::setLabelExpression(const QString& expression)
{
  if (!info_ || labelExpression() == expression)
    return;
  info_->setLabelExpression(expression);
  emit labelExpressionChanged();
}

void QmlLabelingInfo::setUseCodedValues(bool use)
{
  if (!info_ || useCodedValues() == use)
    return;
  info_->setUseCodedValues(use);
  emit useCodedValuesChanged();
}

QmlSymbol* QmlLabelingInfo::symbol() const
{
  // Each read makes another wrapper, so two reads never give the same object to compare.
  return info_ ? QmlSymbolFactory::create(info_->symbol(), nullptr) : nullptr;
}

void QmlLabelingInfo::setSymbol(QmlSymbol* symbol)
{
  // Null only warns and does not return: the write goes on and replaces the old symbol with an
  // empty one.
  if (!symbol)
    setPropertyNullWarning(QStringLiteral("symbol"));
  if (info_)
    info_->setSymbol(symbol ? symbol->rtSymbol() : Gavlin::Symbol());
  emit symbolChanged();
}

double QmlLabelingInfo::minScale() const
{
  return info_ ? info_->minScale() : std::numeric_limits<double>::quiet_NaN();
}

void QmlLabelingInfo::setMinScale(double scale)
{
  if (!info_ || same_scale(minScale(), scale))
    return;
  info_->setMinScale(scale);
  emit minScaleChanged();
}

double QmlLabelingInfo::maxScale() const
{
  return info_ ? info_->maxScale() : std::numeric_limits<double>::quiet_NaN();
}

void QmlLabelingInfo::setMaxScale(double scale)
{
  if (!info_ || same_scale(maxScale(), scale))
    return;
  info_->setMaxScale(scale);
  emit maxScaleChanged();
}

void QmlLabelingInfo::setWhere(const QString& where)
{
  // The parameter hides the getter of the same name, hence this->.
  if (!info_ || this->where() == where)
    return;
  info_->setWhere(where);
  emit whereChanged();
}
