// Query statistics requests and their REST names.
#include "qt_api/out_statistics.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

// Indexed by StatisticsType; NoType has no name.
const char* const statistics_names[] = {"count", "sum", "min", "max", "avg", "stddev", "var"};
// The bound for both conversions below. It is taken from the array, so a name added at the end
// widens both at once; with the present seven names the valid indexes are 0 to 6.
constexpr int named_statistics = sizeof(statistics_names) / sizeof(statistics_names[0]);

} // namespace

// The default values are the state that clear() assigns and isEmpty() tests for, so a new field
// needs a default here and a check in isEmpty().
struct Out_statistics_impl {
  StatisticsType type = StatisticsType::NoType;
  QString on_statistic_field;
  QString out_statistic_field_name;
};

OutStatistics::OutStatistics() = default;
OutStatistics::OutStatistics(const StatisticsType& type, const QString& onStatisticField,
                             const QString& outStatisticFieldName)
{
  Out_statistics_impl& d = impl_.write();
  d.type = type;
  d.on_statistic_field = onStatisticField;
  d.out_statistic_field_name = outStatisticFieldName;
}
OutStatistics::OutStatistics(const OutStatistics& other) = default;
OutStatistics::OutStatistics(OutStatistics&& other) noexcept = default;
OutStatistics& OutStatistics::operator=(const OutStatistics& other) = default;
OutStatistics& OutStatistics::operator=(OutStatistics&& other) noexcept = default;
OutStatistics::~OutStatistics() = default;

StatisticsType OutStatistics::statisticsType() const { return impl_.read().type; }
void OutStatistics::setStatisticsType(StatisticsType type) { impl_.write().type = type; }
QString OutStatistics::onStatisticField() const { return impl_.read().on_statistic_field; }
void OutStatistics::setOnStatisticField(const QString& field) { impl_.write().on_statistic_field = field; }
QString OutStatistics::outStatisticFieldName() const { return impl_.read().out_statistic_field_name; }
void OutStatistics::setOutStatisticFieldName(const QString& name) { impl_.write().out_statistic_field_name = name; }

// statisticType is written even when the type has no name; the two field names are left out when
// empty. A sum over POP with no output name gives statisticType "sum" and onStatisticField "POP".
QString OutStatistics::toJson() const
{
  const Out_statistics_impl& d = impl_.read();
  QVariantMap map;
  map.insert(QStringLiteral("statisticType"), statisticsTypeToString(d.type));
  if (!d.on_statistic_field.isEmpty())
    map.insert(QStringLiteral("onStatisticField"), d.on_statistic_field);
  if (!d.out_statistic_field_name.isEmpty())
    map.insert(QStringLiteral("outStatisticFieldName"), d.out_statistic_field_name);
  return variant_map_to_json(map);
}

// Replaces all three values. A missing key reads as an invalid QVariant, which converts to empty
// text, so it clears its field, and an absent or unknown statistic name ends as NoType.
void OutStatistics::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Out_statistics_impl& d = impl_.write();
  d.out_statistic_field_name = map.value(QStringLiteral("outStatisticFieldName")).toString();
  d.on_statistic_field = map.value(QStringLiteral("onStatisticField")).toString();
  d.type = stringToStatisticsType(map.value(QStringLiteral("statisticType")).toString());
}

// One value set is enough to make the request non-empty. Query::fromJson relies on this to drop
// list elements that yielded nothing.
bool OutStatistics::isEmpty() const
{
  const Out_statistics_impl& d = impl_.read();
  return d.type == StatisticsType::NoType && d.on_statistic_field.isEmpty() && d.out_statistic_field_name.isEmpty();
}

void OutStatistics::clear() { impl_.write() = Out_statistics_impl(); }

// The enum value is used as the array index, so the order of the names must follow the enum. The
// range check keeps a value outside the table from reading past it and gives a null string
// instead; index 4 gives "avg".
QString OutStatistics::statisticsTypeToString(StatisticsType type)
{
  const int i = static_cast<int>(type);
  return i >= 0 && i < named_statistics ? QString::fromLatin1(statistics_names[i]) : QString();
}

// The reverse lookup: the position of the match is cast back to the enum. The match is exact and
// case-sensitive, so "avg" is found at index 4 while "AVG" and empty text give NoType.
StatisticsType OutStatistics::stringToStatisticsType(const QString& name)
{
  for (int i = 0; i < named_statistics; ++i) {
    if (name == QLatin1String(statistics_names[i]))
      return static_cast<StatisticsType>(i);
  }
  return StatisticsType::NoType;
}

} // namespace Gavlin
