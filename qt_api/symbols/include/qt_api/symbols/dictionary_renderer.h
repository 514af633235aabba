// The renderer of military symbols: each feature is drawn with the symbol
// a symbol dictionary builds from its attributes. The dictionary type and
// the symbol identifier field come from JSON ("dictionaryType", "field").
// JSON naming a dictionary type is read against the dictionaries already
// opened in the process: before a symbol dictionary or message processor
// of that type has been made, no rule engine of the type is known and the
// renderer stays without a dictionary (no symbols; its JSON still holds
// the name read and the other settings). Used from the thread that owns
// it.
#pragma once

#include "qt_api/symbols/renderer.h"

namespace Gavlin {

class DictionaryRenderer : public Renderer {
  Q_OBJECT
public:
  // No dictionary; labels visible, both label scales 0, scale factor 1.
  explicit DictionaryRenderer(QObject* parent = nullptr);
  ~DictionaryRenderer() override;

  Renderer* clone(QObject* parent = nullptr) const override;
  RendererType type() const override;
  RendererType rendererType() const override;
  // Empty for a null feature and without a dictionary.
  Symbol symbol(Feature* feature) const override;
  // Empty without a dictionary.
  QString toJson() const override;
  // Text that is not a JSON object raises the reader's error.
  void fromJson(const QString& json) override;

  bool labelsVisible() const;
  void setLabelsVisible(bool visible);
  double labelMinScale() const;
  void setLabelMinScale(double scale);
  double labelMaxScale() const;
  void setLabelMaxScale(double scale);
  double symbolScaleFactor() const;

protected:
  DictionaryRenderer(Renderer_impl* impl, QObject* parent);
  friend Renderer* create_renderer_from_impl(Renderer_impl* impl, int type, QObject* parent);
};

} // namespace Gavlin
