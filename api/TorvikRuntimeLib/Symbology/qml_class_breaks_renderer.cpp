// Settings under the change rule; break edits go to the renderer and empty
// the cache the list property reads.
#include "qml_class_breaks_renderer.h"

#include "qml_symbol.h"
#include "qml_symbol_factory.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <exception>

QmlClassBreaksRenderer::QmlClassBreaksRenderer(QObject* parent)
    : QmlRenderer(parent), renderer_(new Gavlin::ClassBreaksRenderer(this))
{
}

QmlClassBreaksRenderer::QmlClassBreaksRenderer(Gavlin::ClassBreaksRenderer* renderer, QObject* parent)
    : QmlRenderer(parent), renderer_(renderer)
{
}

QmlClassBreaksRenderer::QmlClassBreaksRenderer(Gavlin::Renderer* renderer, QObject* parent)
    : QmlClassBreaksRenderer(qobject_cast<Gavlin::ClassBreaksRenderer*>(renderer), parent)
{
}

void QmlClassBreaksRenderer::emitAllChanged()
{
  emit attributeNameChanged();
  emit defaultLabelChanged();
  emit minimumValueChanged();
  emit normalizationFieldChanged();
  emit normalizationTotalChanged();
  emit normalizationTypeChanged();
  emit defaultSymbolChanged();
  emit classBreaksChanged();
}

QString QmlClassBreaksRenderer::attributeName() const { return renderer_ ? renderer_->attributeName() : QString(); }

void QmlClassBreaksRenderer::setAttributeName(const QString& value)
{
  if (!renderer_ || attributeName() == value)
    return;
  renderer_->setAttributeName(value);
  emit attributeNameChanged();
}

QString QmlClassBreaksRenderer::defaultLabel() const { return renderer_ ? renderer_->defaultLabel() : QString(); }

void QmlClassBreaksRenderer::setDefaultLabel(const QString& value)
{
  if (!renderer_ || defaultLabel() == value)
    return;
  renderer_->setDefaultLabel(value);
  emit defaultLabelChanged();
}

double QmlClassBreaksRenderer::minimumValue() const { return renderer_ ? renderer_->minimumValue() : 0.0; }

void QmlClassBreaksRenderer::setMinimumValue(double value)
{
  if (!renderer_ || minimumValue() == value)
    return;
  renderer_->setMinimumValue(value);
  emit minimumValueChanged();
}

QString QmlClassBreaksRenderer::normalizationField() const
{
  return renderer_ ? renderer_->normalizationField() : QString();
}

void QmlClassBreaksRenderer::setNormalizationField(const QString& value)
{
  if (!renderer_ || normalizationField() == value)
    return;
  renderer_->setNormalizeField(value);
  emit normalizationFieldChanged();
}

double QmlClassBreaksRenderer::normalizationTotal() const { return renderer_ ? renderer_->normalizationTotal() : 0.0; }

void QmlClassBreaksRenderer::setNormalizationTotal(double value)
{
  if (!renderer_ || normalizationTotal() == value)
    return;
  renderer_->setNormalizeTotal(value);
  emit normalizationTotalChanged();
}

QmlEnums::NormalizationType QmlClassBreaksRenderer::normalizationType() const
{
  return renderer_ ? static_cast<QmlEnums::NormalizationType>(renderer_->normalizationType())
                   : QmlEnums::NormalizationTypeNoType;
}

void QmlClassBreaksRenderer::setNormalizationType(QmlEnums::NormalizationType value)
{
  if (!renderer_ || normalizationType() == value)
    return;
  renderer_->setNormalizeType(static_cast<Gavlin::NormalizationType>(value));
  emit normalizationTypeChanged();
}

QmlSymbol* QmlClassBreaksRenderer::defaultSymbol() const
{
  return renderer_ ? QmlSymbolFactory::create(renderer_->defaultSymbol(), nullptr) : nullptr;
}

void QmlClassBreaksRenderer::setDefaultSymbol(QmlSymbol* symbol)
{
  if (!symbol) {
    setPropertyNullWarning(QStringLiteral("defaultSymbol"));
    return;
  }
  if (!renderer_)
    return;
  renderer_->setDefaultSymbol(symbol->rtSymbol());
  emit defaultSymbolChanged();
}

bool QmlClassBreaksRenderer::hasOverlaps() const { return renderer_ && renderer_->hasOverlaps(); }

QQmlListProperty<QmlClassBreakInfo> QmlClassBreaksRenderer::classBreaks()
{
  return Qml_record_list<QmlClassBreaksRenderer, QmlClassBreakInfo, Gavlin::ClassBreakInfo>::make(this);
}

const QList<Gavlin::ClassBreakInfo>& QmlClassBreaksRenderer::cachedRecords()
{
  if (cache_.isEmpty() && renderer_)
    cache_ = renderer_->classBreaks();
  return cache_;
}

void QmlClassBreaksRenderer::addBreak(QmlClassBreakInfo* classBreak)
{
  if (!classBreak) {
    setPropertyNullWarning(QStringLiteral("classBreaks"));
    return;
  }
  if (!renderer_)
    return;
  try {
    renderer_->addBreak(classBreak->rtClassBreakInfo());
  } catch (const std::exception& e) {
    qCWarning(QML_SYMBOLOGY) << Q_FUNC_INFO << e.what() << classBreak->minimum() << classBreak->maximum();
    return;
  }
  cache_.clear();
  emit classBreaksChanged();
}

void QmlClassBreaksRenderer::removeBreak(QmlClassBreakInfo* classBreak)
{
  if (!classBreak) {
    setPropertyNullWarning(QStringLiteral("classBreaks"));
    return;
  }
  if (!renderer_)
    return;
  renderer_->removeBreak(classBreak->rtClassBreakInfo());
  cache_.clear();
  emit classBreaksChanged();
}

void QmlClassBreaksRenderer::removeAll()
{
  if (!renderer_)
    return;
  renderer_->removeAll();
  cache_.clear();
  emit classBreaksChanged();
}
