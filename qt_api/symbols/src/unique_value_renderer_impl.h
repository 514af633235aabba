// The private side of the unique-value renderer and of its entries.
#pragma once

#include "qt_api/symbols/unique_value_renderer.h"

#include "qt_api/internal/renderer_impl.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Unique_value_renderer;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Unique_value_info_impl {
public:
  QList<QVariant> values;
  Symbol symbol;
  QString description;
  QString label;
};

class Unique_value_renderer_impl : public Renderer_impl {
  Q_OBJECT
public:
  using Renderer_impl::Renderer_impl;
  ~Unique_value_renderer_impl() override;

  RendererType rendererType() const override { return RendererType::UniqueValue; }
  Symbol symbol(Feature* feature) const override;
  // The services' reading order, written here.
  QString toJson() const override;
  void fromJson(const QString& json) override;
  Renderer_impl* clone() const override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Unique_value_renderer> core_unique() const;
};

// Whether an entry's value text matches a feature's value by the feature
// value's type: numbers and booleans only when the text reads as one,
// anything else as text, case kept.
bool unique_value_matches(const QString& entry, const QVariant& feature_value);
// Whether a feature value of this type is compared as a number or boolean.
bool compares_as_number(const QVariant& value);

// The text in double quotes with what JSON requires escaped.
void append_json_string(QString& out, const QString& text);

} // namespace Gavlin
