// Settings under the change rule; entry edits go to the renderer and empty
// the cache the list property reads.
#include "qml_unique_value_renderer.h"

#include "qml_symbol.h"
#include "qml_symbol_factory.h"

// Forwards a unique value renderer's settings and entries to QML and keeps a cached list of the
// entries for the list property. A wrapper either creates its renderer as a child or points at an
// existing one. Without a renderer, getters return empty values and setters change nothing. Entry
// edits follow one order: change the renderer, clear the cache, then signal.
QmlUniqueValueRenderer::QmlUniqueValueRenderer(QObject* parent)
    : QmlRenderer(parent), renderer_(new Gavlin::UniqueValueRenderer(this))
{
}

QmlUniqueValueRenderer::QmlUniqueValueRenderer(Gavlin::UniqueValueRenderer* renderer, QObject* parent)
    : QmlRenderer(parent), renderer_(renderer)
{
}

// The cast gives null for any other kind of renderer, and the wrapper then behaves as one without
// a renderer.
QmlUniqueValueRenderer::QmlUniqueValueRenderer(Gavlin::Renderer* renderer, QObject* parent)
    : QmlUniqueValueRenderer(qobject_cast<Gavlin::UniqueValueRenderer*>(renderer), parent)
{
}

void QmlUniqueValueRenderer::emitAllChanged()
{
  emit attributeNamesChanged();
  emit defaultLabelChanged();
  emit defaultSymbolChanged();
  emit uniqueValuesChanged();
}

QStringList QmlUniqueValueRenderer::attributeNames() const
{
  return renderer_ ? renderer_->attributeNames() : QStringList();
}

void QmlUniqueValueRenderer::setAttributeNames(const QStringList& names)
{
  if (!renderer_ || attributeNames() == names)
    return;
  renderer_->setAttributeNames(names);
  emit attributeNamesChanged();
}

QString QmlUniqueValueRenderer::defaultLabel() const { return renderer_ ? renderer_->defaultLabel() : QString(); }

void QmlUniqueValueRenderer::setDefaultLabel(const QString& value)
{
  if (!renderer_ || defaultLabel() == value)
    return;
  renderer_->setDefaultLabel(value);
  emit defaultLabelChanged();
}

QmlSymbol* QmlUniqueValueRenderer::defaultSymbol() const
{
  return renderer_ ? QmlSymbolFactory::create(renderer_->defaultSymbol(), nullptr) : nullptr;
}

void QmlUniqueValueRenderer::setDefaultSymbol(QmlSymbol* symbol)
{
  // Tested before the renderer, so a null symbol is warned about even when there is no renderer to
  // change.
  if (!symbol) {
    setPropertyNullWarning(QStringLiteral("defaultSymbol"));
    return;
  }
  if (!renderer_)
    return;
  renderer_->setDefaultSymbol(symbol->rtSymbol());
  emit defaultSymbolChanged();
}

QQmlListProperty<QmlUniqueValueInfo> QmlUniqueValueRenderer::uniqueValues()
{
  return Qml_record_list<QmlUniqueValueRenderer, QmlUniqueValueInfo, Gavlin::UniqueValueInfo>::make(this);
}

const QList<Gavlin::UniqueValueInfo>& QmlUniqueValueRenderer::cachedRecords()
{
  // An empty cache means not loaded, so a renderer without entries is asked again on each call.
  // The returned reference is to the member, whose contents go when an edit clears the cache.
  if (cache_.isEmpty() && renderer_)
    cache_ = renderer_->uniqueValues();
  return cache_;
}

void QmlUniqueValueRenderer::addValue(QmlUniqueValueInfo* uniqueValue)
{
  if (!uniqueValue) {
    setPropertyNullWarning(QStringLiteral("uniqueValues"));
    return;
  }
  if (!renderer_)
    return;
  renderer_->addValue(uniqueValue->rtUniqueValueInfo());
  // Must precede the signal: a handler reading uniqueValues at once would otherwise get the list
  // from before the addition.
  cache_.clear();
  emit uniqueValuesChanged();
}

void QmlUniqueValueRenderer::removeValue(QmlUniqueValueInfo* uniqueValue)
{
  if (!uniqueValue) {
    setPropertyNullWarning(QStringLiteral("uniqueValues"));
    return;
  }
  if (!renderer_)
    return;
  // The entry to remove is named by its contents, not by the wrapper object QML passes.
  renderer_->removeValue(uniqueValue->rtUniqueValueInfo());
  cache_.clear();
  emit uniqueValuesChanged();
}

void QmlUniqueValueRenderer::removeAll()
{
  if (!renderer_)
    return;
  renderer_->removeAll();
  cache_.clear();
  emit uniqueValuesChanged();
}
