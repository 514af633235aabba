// One layer's entry in a replica creation request: which of its rows go
// into the replica (those a filter selects, only related ones, all or
// none).
#pragma once

#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

enum class QueryOption { UseFilter = 0, None = 1, All = 2 };

struct Layer_query_impl;

class LayerQuery {
public:
  LayerQuery();
  LayerQuery(const LayerQuery& other);
  LayerQuery(LayerQuery&& other) noexcept;
  LayerQuery& operator=(const LayerQuery& other);
  LayerQuery& operator=(LayerQuery&& other) noexcept;
  ~LayerQuery();

  static LayerQuery createUsingFilter(int layerId, const QString& where, bool useGeometry);
  static LayerQuery createRelatedFeatures(int layerId);
  static LayerQuery createReturnAll(int layerId);
  static LayerQuery createReturnNone(int layerId);

  int layerId() const;
  void setLayerId(int id);
  QueryOption queryOption() const;
  void setQueryOption(QueryOption option);
  QString where() const;
  void setWhere(const QString& where);
  bool isUseGeometry() const;
  void setUseGeometry(bool use);
  bool isIncludeRelatedFeatures() const;
  void setIncludeRelatedFeatures(bool include);

  // Only what the option uses; the layer id is the key of the request's
  // entry, not part of it.
  QString toJson() const;
  void fromJson(const QString& json);
  bool isEmpty() const;
  // Layer id and where clause only.
  void clear();
  // Layer id, where clause and both flags; the option is not compared, so
  // "all" and "none" of one layer are equal.
  bool operator==(const LayerQuery& other) const;
  bool operator!=(const LayerQuery& other) const { return !(*this == other); }

  // "useFilter", "none", "all"; empty text for any other value.
  static QString queryOptionToString(QueryOption option);

private:
  Value_record<Layer_query_impl> impl_;
};

} // namespace Gavlin
