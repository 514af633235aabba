// Plain fields under the change rule; the symbol and JSON always set.
#include "qml_class_break_info.h"

#include "qml_symbol.h"
#include "qml_symbol_factory.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <exception>

QmlClassBreakInfo::QmlClassBreakInfo(QObject* parent) : QmlObject(parent) {}

QmlClassBreakInfo::QmlClassBreakInfo(const Gavlin::ClassBreakInfo& info, QObject* parent)
    : QmlObject(parent), info_(info)
{
}

void QmlClassBreakInfo::setMinimum(double value)
{
  if (minimum() == value)
    return;
  info_.setMinimum(value);
  emit minimumChanged();
}

void QmlClassBreakInfo::setMaximum(double value)
{
  if (maximum() == value)
    return;
  info_.setMaximum(value);
  emit maximumChanged();
}

void QmlClassBreakInfo::setLabel(const QString& value)
{
  if (label() == value)
    return;
  info_.setLabel(value);
  emit labelChanged();
}

void QmlClassBreakInfo::setDescription(const QString& value)
{
  if (description() == value)
    return;
  info_.setDescription(value);
  emit descriptionChanged();
}

QmlSymbol* QmlClassBreakInfo::symbol() const { return QmlSymbolFactory::create(info_.symbol(), nullptr); }

void QmlClassBreakInfo::setSymbol(QmlSymbol* symbol)
{
  info_.setSymbol(symbol ? symbol->rtSymbol() : Gavlin::Symbol());
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << info_.symbol().toJson();
  emit symbolChanged();
}

void QmlClassBreakInfo::setJson(const QVariantMap& json)
{
  try {
    info_.fromJson(JsonUtility::toString(json), info_.minimum());
  } catch (const std::exception& e) {
    qCWarning(QML_SYMBOLOGY) << Q_FUNC_INFO << "Class break JSON not read:" << e.what() << json;
  }
  emit minimumChanged();
  emit maximumChanged();
  emit labelChanged();
  emit descriptionChanged();
  emit symbolChanged();
}
