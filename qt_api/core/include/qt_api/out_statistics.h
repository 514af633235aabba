// One statistic asked of a query ("outStatistics"): the kind, the field it
// is computed on and the name of the field that carries the answer.
#pragma once

#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

enum class StatisticsType {
  Count = 0,
  Sum = 1,
  Min = 2,
  Max = 3,
  Average = 4,
  StandardDeviation = 5,
  Variance = 6,
  NoType = 7
};

struct Out_statistics_impl;

class OutStatistics {
public:
  OutStatistics();
  OutStatistics(const StatisticsType& type, const QString& onStatisticField, const QString& outStatisticFieldName);
  OutStatistics(const OutStatistics& other);
  OutStatistics(OutStatistics&& other) noexcept;
  OutStatistics& operator=(const OutStatistics& other);
  OutStatistics& operator=(OutStatistics&& other) noexcept;
  ~OutStatistics();

  StatisticsType statisticsType() const;
  StatisticsType type() const { return statisticsType(); }
  void setStatisticsType(StatisticsType type);
  void setType(StatisticsType type) { setStatisticsType(type); }
  QString onStatisticField() const;
  void setOnStatisticField(const QString& field);
  QString outStatisticFieldName() const;
  void setOutStatisticFieldName(const QString& name);

  // "statisticType" always, even empty; the field names when set.
  QString toJson() const;
  void fromJson(const QString& json);
  bool isEmpty() const;
  void clear();

  // "count", "sum", "min", "max", "avg", "stddev", "var"; NoType has none.
  static QString statisticsTypeToString(StatisticsType type);
  // Case-sensitive; NoType for any other text.
  static StatisticsType stringToStatisticsType(const QString& name);

private:
  Value_record<Out_statistics_impl> impl_;
};

} // namespace Gavlin
