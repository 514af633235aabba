// The symbol write keeps the renderer object: replacing it would delete the
// renderer a layer still draws with.
#include "qml_simple_renderer.h"

#include "qml_symbol.h"
#include "qml_symbol_factory.h"

// Wraps a renderer through a QPointer, so renderer_ becomes null when the renderer is deleted
// elsewhere, and both symbol methods test for that. Each read builds a new symbol wrapper, while a
// write signals the property and then the object.
QmlSimpleRenderer::QmlSimpleRenderer(QObject* parent) : QmlRenderer(parent), renderer_(new Gavlin::SimpleRenderer(this))
{
}

QmlSimpleRenderer::QmlSimpleRenderer(Gavlin::SimpleRenderer* renderer, QObject* parent)
    : QmlRenderer(parent), renderer_(renderer)
{
}

// A renderer of another class casts to null and gives an empty wrapper.
QmlSimpleRenderer::QmlSimpleRenderer(Gavlin::Renderer* renderer, QObject* parent)
    : QmlSimpleRenderer(qobject_cast<Gavlin::SimpleRenderer*>(renderer), parent)
{
}

void QmlSimpleRenderer::emitAllChanged() { emit symbolChanged(); }

QmlSymbol* QmlSimpleRenderer::symbol() const
{
  return renderer_ ? QmlSymbolFactory::create(renderer_->symbol(nullptr), nullptr) : nullptr;
}

void QmlSimpleRenderer::setSymbol(QmlSymbol* symbol)
{
  if (!symbol || !renderer_)
    return;
  renderer_->setSymbol(symbol->rtSymbol());
  emit symbolChanged();
  emit objectChanged();
}
