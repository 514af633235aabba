// Label classes read from and written to the map service's JSON, with the
// placement keywords the services use.
#include "qt_api/labeling_info.h"

#include <array>

#include "map_renderer/symbol.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/symbol_impl.h"

namespace Gavlin {

namespace {

// Converts a label class between its fields and the service's JSON, with a variant map as the step
// between: toJson wraps toVariantMap, and fromJson fills a map and hands it to fromVariantMap.
// Placement travels as a keyword whose position in this table is the numeric value of the enum, so
// the order must match LabelPlacement. For example, index 6 is the CenterCenter point keyword and
// index 24 the polygon one. A symbol that cannot be built from its JSON is kept as the raw map and
// written back as it came.
constexpr std::array<const char*, 25> placement_keywords{
    "wexoServerPointLabelPlacementAboveCenter",  "wexoServerPointLabelPlacementAboveLeft",
    "wexoServerPointLabelPlacementAboveRight",   "wexoServerPointLabelPlacementBelowCenter",
    "wexoServerPointLabelPlacementBelowLeft",    "wexoServerPointLabelPlacementBelowRight",
    "wexoServerPointLabelPlacementCenterCenter", "wexoServerPointLabelPlacementCenterLeft",
    "wexoServerPointLabelPlacementCenterRight",  "wexoServerLinePlacementAboveAfter",
    "wexoServerLinePlacementAboveAlong",         "wexoServerLinePlacementAboveBefore",
    "wexoServerLinePlacementAboveStart",         "wexoServerLinePlacementAboveEnd",
    "wexoServerLinePlacementBelowAfter",         "wexoServerLinePlacementBelowAlong",
    "wexoServerLinePlacementBelowBefore",        "wexoServerLinePlacementBelowStart",
    "wexoServerLinePlacementBelowEnd",           "wexoServerLinePlacementCenterAfter",
    "wexoServerLinePlacementCenterAlong",        "wexoServerLinePlacementCenterBefore",
    "wexoServerLinePlacementCenterStart",        "wexoServerLinePlacementCenterEnd",
    "wexoServerPolygonPlacementAlwaysHorizontal"};

} // namespace

LabelPlacement LabelingInfo::labelPlacementFromString(const QString& keyword)
{
  // The comparison is exact and case-sensitive, so a keyword in other letter case counts as
  // unknown.
  for (std::size_t i = 0; i < placement_keywords.size(); ++i)
    if (keyword == QLatin1String(placement_keywords[i]))
      return static_cast<LabelPlacement>(i);
  return LabelPlacementUnknown;
}

QString LabelingInfo::labelPlacementToString(const LabelPlacement& placement)
{
  const int index = static_cast<int>(placement);
  // The range check keeps values outside 0 to 24 from indexing the table. The "default" text is
  // not in the table, so reading it back gives LabelPlacementUnknown.
  if (index < 0 || index >= static_cast<int>(placement_keywords.size()))
    return QStringLiteral("default");
  return QLatin1String(placement_keywords[static_cast<std::size_t>(index)]);
}

void LabelingInfo::setSymbol(const Symbol& symbol)
{
  symbol_ = symbol;
  // toVariantMap prefers the unread JSON to the symbol, so leaving it here would hide the new
  // symbol from the output.
  unread_symbol_.clear();
}

LabelingInfo* LabelingInfo::clone(QObject* parent) const
{
  auto* copy = new LabelingInfo(parent);
  copy->placement_ = placement_;
  copy->expression_ = expression_;
  copy->use_coded_values_ = use_coded_values_;
  // Symbols share their core symbol between copies; the clone gets its own.
  if (const auto core = core_symbol_of(symbol_))
    copy->symbol_ = create_symbol_from_core(core->clone());
  copy->unread_symbol_ = unread_symbol_;
  copy->min_scale_ = min_scale_;
  copy->max_scale_ = max_scale_;
  copy->where_ = where_;
  return copy;
}

QVariantMap LabelingInfo::toVariantMap() const
{
  QVariantMap map;
  map.insert(QStringLiteral("labelPlacement"), labelPlacementToString(placement_));
  map.insert(QStringLiteral("labelExpression"), expression_);
  map.insert(QStringLiteral("useCodedValues"), use_coded_values_);
  // Raw JSON comes first; symbol_ is serialised only when there is none. With neither, the key is
  // still written, holding an invalid QVariant.
  QVariantMap symbol = unread_symbol_;
  if (symbol.isEmpty() && !symbol_.isNull())
    json_to_variant_map(symbol, symbol_.toJson());
  map.insert(QStringLiteral("symbol"), symbol.isEmpty() ? QVariant() : QVariant(symbol));
  map.insert(QStringLiteral("minScale"), min_scale_);
  map.insert(QStringLiteral("maxScale"), max_scale_);
  map.insert(QStringLiteral("where"), where_);
  return map;
}

QString LabelingInfo::toJson() const { return variant_map_to_json(toVariantMap()); }

void LabelingInfo::fromVariantMap(const QVariantMap& map)
{
  // Every field is overwritten, so nothing of the earlier record survives. An absent key gives an
  // empty string, false or 0.0; an absent scale is therefore 0.0 and not NaN, which
  // Layer_label_classes::core_json would drop.
  placement_ = labelPlacementFromString(map.value(QStringLiteral("labelPlacement")).toString());
  expression_ = map.value(QStringLiteral("labelExpression")).toString();
  use_coded_values_ = map.value(QStringLiteral("useCodedValues")).toBool();
  where_ = map.value(QStringLiteral("where")).toString();
  min_scale_ = map.value(QStringLiteral("minScale")).toDouble();
  max_scale_ = map.value(QStringLiteral("maxScale")).toDouble();
  // Both forms of the symbol are reset before the early return, so a map without a symbol leaves
  // neither behind.
  symbol_ = Symbol();
  unread_symbol_.clear();
  const QVariantMap symbol = map.value(QStringLiteral("symbol")).toMap();
  if (symbol.isEmpty())
    return;
  symbol_ = Symbol::symbolFromJson(variant_map_to_json(symbol));
  if (symbol_.isNull())
    unread_symbol_ = symbol;
}

void LabelingInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  fromVariantMap(map);
}

} // namespace Gavlin
