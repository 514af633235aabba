// Symbols by the values of a list of attribute fields: each entry holds
// the values of one combination, kept by the core under the values joined
// with the field delimiter, and features that match no entry get the
// default symbol. The renderer writes its JSON itself, in the order the
// services read it.
#pragma once

#include "qt_api/symbols/renderer.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Gavlin {

class Unique_value_info_impl;

// One entry: values, symbol, label and description. Copies have records of
// their own (the symbol handle inside is shared as symbols are).
class UniqueValueInfo {
public:
  UniqueValueInfo();
  UniqueValueInfo(const QVariant& value, const Symbol& symbol);
  UniqueValueInfo(const QList<QVariant>& values, const Symbol& symbol);
  UniqueValueInfo(const UniqueValueInfo& other);
  UniqueValueInfo(UniqueValueInfo&& other) noexcept;
  UniqueValueInfo& operator=(const UniqueValueInfo& other);
  UniqueValueInfo& operator=(UniqueValueInfo&& other) noexcept;
  ~UniqueValueInfo();

  QList<QVariant> value() const;
  void setValue(const QList<QVariant>& values);
  Symbol symbol() const;
  void setSymbol(const Symbol& symbol);
  QString label() const;
  void setLabel(const QString& label);
  QString description() const;
  void setDescription(const QString& description);

  // No values, label or description (the symbol is not looked at); also
  // true for a moved-from info.
  bool isEmpty() const;
  // Empties values, label and description; the symbol stays.
  void clear();

  // "description", "label", "symbol" and "value" (the values joined with
  // the delimiter), keys in ascending order.
  QString toJson(const QString& delimiter) const;
  bool operator==(const UniqueValueInfo& other) const;

private:
  std::unique_ptr<Unique_value_info_impl> impl_;
};

class UniqueValueRenderer : public Renderer {
  Q_OBJECT
public:
  explicit UniqueValueRenderer(QObject* parent = nullptr);
  UniqueValueRenderer(const QStringList& attributeNames, const Symbol& defaultSymbol, QObject* parent = nullptr);
  ~UniqueValueRenderer() override;

  QStringList attributeNames() const;
  void setAttributeNames(const QStringList& names);
  QString defaultLabel() const;
  void setDefaultLabel(const QString& label);
  // Shares the core's default symbol.
  Symbol defaultSymbol() const;
  // Stored shared; a symbol without core symbol changes nothing.
  void setDefaultSymbol(const Symbol& symbol);

  // An entry whose joined values are held already is dropped.
  void addValue(const UniqueValueInfo& info);
  // By the values only.
  void removeValue(const UniqueValueInfo& info);
  void removeAll();
  // In ascending order of the joined values, each with a clone of its
  // symbol: changing them leaves the renderer as it is.
  QList<UniqueValueInfo> uniqueValues() const;

  Renderer* clone(QObject* parent = nullptr) const override;
  RendererType type() const override;
  RendererType rendererType() const override;
  Symbol symbol(Feature* feature) const override;
  void fromJson(const QString& json) override;

private:
  UniqueValueRenderer(Renderer_impl* impl, QObject* parent);
  friend Renderer* create_renderer_from_impl(Renderer_impl* impl, int type, QObject* parent);
};

} // namespace Gavlin
