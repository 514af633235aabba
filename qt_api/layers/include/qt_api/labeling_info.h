// One label class of a sub-layer's drawing override: where labels stand,
// the expression that makes their text, the symbol they are drawn with,
// the scale range and the features they apply to, read from and written to
// the map service's JSON.
#pragma once

#include <QString>
#include <QVariantMap>

#include <limits>

#include "qt_api/object.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

// Any int may be stored: the services may send values past the table.
enum LabelPlacement : int {
  LabelPlacementPointAboveCenter = 0,
  LabelPlacementPointAboveLeft = 1,
  LabelPlacementPointAboveRight = 2,
  LabelPlacementPointBelowCenter = 3,
  LabelPlacementPointBelowLeft = 4,
  LabelPlacementPointBelowRight = 5,
  LabelPlacementPointCenterCenter = 6,
  LabelPlacementPointCenterLeft = 7,
  LabelPlacementPointCenterRight = 8,
  LabelPlacementLineAboveAfter = 9,
  LabelPlacementLineAboveAlong = 10,
  LabelPlacementLineAboveBefore = 11,
  LabelPlacementLineAboveStart = 12,
  LabelPlacementLineAboveEnd = 13,
  LabelPlacementLineBelowAfter = 14,
  LabelPlacementLineBelowAlong = 15,
  LabelPlacementLineBelowBefore = 16,
  LabelPlacementLineBelowStart = 17,
  LabelPlacementLineBelowEnd = 18,
  LabelPlacementLineCenterAfter = 19,
  LabelPlacementLineCenterAlong = 20,
  LabelPlacementLineCenterBefore = 21,
  LabelPlacementLineCenterStart = 22,
  LabelPlacementLineCenterEnd = 23,
  LabelPlacementPolygonAboveCenter = 24,
  LabelPlacementUnknown = 25
};

class LabelingInfo : public Object {
  Q_OBJECT
public:
  explicit LabelingInfo(QObject* parent = nullptr) : Object(parent) {}

  LabelPlacement labelPlacement() const { return placement_; }
  void setLabelPlacement(const LabelPlacement& placement) { placement_ = placement; }
  QString labelExpression() const { return expression_; }
  void setLabelExpression(const QString& expression) { expression_ = expression; }
  bool isUseCodedValues() const { return use_coded_values_; }
  void setUseCodedValues(const bool& use) { use_coded_values_ = use; }
  Symbol symbol() const { return symbol_; }
  void setSymbol(const Symbol& symbol);
  double minScale() const { return min_scale_; }
  void setMinScale(const double& scale) { min_scale_ = scale; }
  double maxScale() const { return max_scale_; }
  void setMaxScale(const double& scale) { max_scale_ = scale; }
  QString where() const { return where_; }
  void setWhere(const QString& where) { where_ = where; }

  LabelingInfo* clone(QObject* parent) const;
  void fromJson(const QString& json);
  QString toJson() const;
  void fromVariantMap(const QVariantMap& map);
  QVariantMap toVariantMap() const;

  // By keyword, compared case-sensitively; an unknown keyword gives
  // LabelPlacementUnknown.
  static LabelPlacement labelPlacementFromString(const QString& keyword);
  // "default" for LabelPlacementUnknown and any value outside the table.
  static QString labelPlacementToString(const LabelPlacement& placement);

private:
  LabelPlacement placement_ = LabelPlacementUnknown;
  QString expression_;
  bool use_coded_values_ = false;
  Symbol symbol_;
  // A symbol object of a kind the symbols do not read yet (text symbols):
  // written back as it came.
  QVariantMap unread_symbol_;
  double min_scale_ = std::numeric_limits<double>::quiet_NaN();
  double max_scale_ = std::numeric_limits<double>::quiet_NaN();
  QString where_;
};

} // namespace Gavlin
