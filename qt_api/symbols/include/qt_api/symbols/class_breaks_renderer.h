// Symbols by ranges of one attribute's value, optionally normalised. The
// core renderer keeps the settings and the breaks; this class adds the
// editing of the break list, the range check of new breaks and the
// overlap test.
#pragma once

#include "qt_api/symbols/renderer.h"

#include <QList>

#include <memory>

namespace Gavlin {

class Class_break_info_impl;

// The values are fixed.
enum class NormalizationType { NoType = 0, NormalizeByField = 1, NormalizeByLog = 2, NormalizeByPercentOfTotal = 3 };

// One break: a range, its symbol, label and description. Copies have
// records of their own; the symbol inside is shared.
class ClassBreakInfo {
public:
  ClassBreakInfo();
  ClassBreakInfo(const double& minimum, const double& maximum, const Symbol& symbol);
  ClassBreakInfo(const ClassBreakInfo& other);
  ClassBreakInfo(ClassBreakInfo&& other) noexcept;
  ClassBreakInfo& operator=(const ClassBreakInfo& other);
  ClassBreakInfo& operator=(ClassBreakInfo&& other) noexcept;
  ~ClassBreakInfo();

  double minimum() const;
  // Also marks the minimum as given, so that toJson writes it.
  void setMinimum(const double& minimum);
  double maximum() const;
  void setMaximum(const double& maximum);
  Symbol symbol() const;
  void setSymbol(const Symbol& symbol);
  QString label() const;
  void setLabel(const QString& label);
  QString description() const;
  void setDescription(const QString& description);

  // No numbers, symbol or texts; also true for a moved-from info.
  bool isEmpty() const;
  void clear();

  // "classMaxValue", "classMinValue" (only when given), "description",
  // "label" and "symbol" (only with a symbol).
  QString toJson() const;
  // Without "classMinValue" the minimum is defaultMinimum.
  void fromJson(const QString& json, const double& defaultMinimum);
  // Equal numbers, texts and symbol JSON; a missing symbol equals only a
  // missing symbol. Not-a-number never equals.
  bool operator==(const ClassBreakInfo& other) const;

private:
  explicit ClassBreakInfo(std::shared_ptr<Class_break_info_impl> impl);
  friend class ClassBreaksRenderer;

  std::shared_ptr<Class_break_info_impl> impl_;
};

class ClassBreaksRenderer : public Renderer {
  Q_OBJECT
public:
  explicit ClassBreaksRenderer(QObject* parent = nullptr);
  ClassBreaksRenderer(const QString& attributeName, const Symbol& defaultSymbol, QObject* parent = nullptr);
  ~ClassBreaksRenderer() override;

  QString attributeName() const;
  // An empty name is ignored.
  void setAttributeName(const QString& name);
  QString defaultLabel() const;
  void setDefaultLabel(const QString& label);
  Symbol defaultSymbol() const;
  // A null symbol changes nothing.
  void setDefaultSymbol(const Symbol& symbol);
  double minimumValue() const;
  // Taken only while no minimum value is set.
  void setMinimumValue(const double& value);
  NormalizationType normalizationType() const;
  void setNormalizeType(const NormalizationType& type);
  QString normalizationField() const;
  void setNormalizeField(const QString& field);
  double normalizationTotal() const;
  void setNormalizeTotal(const double& total);

  // Exception "Invalid range" unless minimum < maximum (NaN included). A
  // break whose minimum another break has is dropped.
  void addBreak(const double& minimum, const double& maximum, const Symbol& symbol);
  void addBreak(const ClassBreakInfo& info);
  // Removes the breaks with both the info's minimum and maximum.
  void removeBreak(const ClassBreakInfo& info);
  void removeAll();
  // In ascending order of minimum; the symbols are the renderer's own.
  QList<ClassBreakInfo> classBreaks() const;
  // Whether a break's minimum lies in another break's range or nearly
  // equals its minimum.
  bool hasOverlaps() const;

  Renderer* clone(QObject* parent = nullptr) const override;
  RendererType type() const override;
  RendererType rendererType() const override;
  Symbol symbol(Feature* feature) const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;

private:
  ClassBreaksRenderer(Renderer_impl* impl, QObject* parent);
  friend Renderer* create_renderer_from_impl(Renderer_impl* impl, int type, QObject* parent);
};

} // namespace Gavlin
