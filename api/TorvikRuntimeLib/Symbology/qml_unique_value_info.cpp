// Plain fields under the change rule; the symbol and delimiter always set.
#include "qml_unique_value_info.h"

#include "qml_symbol.h"
#include "qml_symbol_factory.h"

// Edits one unique value entry held by value and signals after each write, so handlers read the
// new state. The two constructors differ in the delimiter they start with, which matters only when
// the entry is turned into JSON.
QmlUniqueValueInfo::QmlUniqueValueInfo(QObject* parent) : QmlObject(parent), delimiter_(QStringLiteral(",")) {}

QmlUniqueValueInfo::QmlUniqueValueInfo(const Gavlin::UniqueValueInfo& info, QObject* parent)
    : QmlObject(parent), info_(info), delimiter_(QStringLiteral("\t"))
{
}

void QmlUniqueValueInfo::setValue(const QVariantList& values)
{
  // Lists are equal only with the same values in the same order, so a, b replaced by b, a is a
  // change.
  if (value() == values)
    return;
  info_.setValue(values);
  emit valueChanged();
}

void QmlUniqueValueInfo::setLabel(const QString& value)
{
  if (label() == value)
    return;
  info_.setLabel(value);
  emit labelChanged();
}

void QmlUniqueValueInfo::setDescription(const QString& value)
{
  if (description() == value)
    return;
  info_.setDescription(value);
  emit descriptionChanged();
}

QmlSymbol* QmlUniqueValueInfo::symbol() const { return QmlSymbolFactory::create(info_.symbol(), nullptr); }

void QmlUniqueValueInfo::setSymbol(QmlSymbol* symbol)
{
  // Checked before the symbol is dereferenced below; the entry keeps its previous symbol.
  if (!symbol) {
    setPropertyNullWarning(QStringLiteral("symbol"));
    return;
  }
  info_.setSymbol(symbol->rtSymbol());
  emit symbolChanged();
}

void QmlUniqueValueInfo::setJsonDelimiter(const QString& delimiter)
{
  delimiter_ = delimiter;
  emit jsonDelimiterChanged();
}
