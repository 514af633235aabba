// A typed direction text and the service texts of its 18 types.
#include "qt_api/directions_string.h"

#include "enumeration_texts.h"
#include "routing_direction_impl.h"

namespace Gavlin {

namespace {

// A text's position is the number of its enumerator: 3 is "wexoDSTLength" and 17 is "wexoDSTExit".
// Conversions both ways use this one table, so a new type needs its text at the matching position.
const char* const string_type_texts[] = {"wexoDSTGeneral",
                                         "wexoDSTDepart",
                                         "wexoDSTArrive",
                                         "wexoDSTLength",
                                         "wexoDSTTime",
                                         "wexoDSTSummary",
                                         "wexoDSTTimeWindow",
                                         "wexoDSTViolationTime",
                                         "wexoDSTWaitTime",
                                         "wexoDSTServiceTime",
                                         "wexoDSTEstimatedArrivalTime",
                                         "wexoDSTCumulativeLength",
                                         "wexoDSTStreetName",
                                         "wexoDSTAltName",
                                         "wexoDSTBranch",
                                         "wexoDSTToward",
                                         "wexoDSTCrossStreet",
                                         "wexoDSTExit"};

} // namespace

// The defaults are what isEmpty tests for, so the two must change together.
struct Directions_string_impl {
  DirectionsStringType type = DirectionsStringType::General;
  QString value;
};

DirectionsString::DirectionsString() = default;

DirectionsString::DirectionsString(DirectionsStringType type, QString value)
{
  impl_.write().type = type;
  // The text was taken by value, so it can be moved into the record without another copy.
  impl_.write().value = std::move(value);
}

DirectionsString::DirectionsString(const DirectionsString& other) = default;
DirectionsString::DirectionsString(DirectionsString&& other) noexcept = default;
DirectionsString& DirectionsString::operator=(const DirectionsString& other) = default;
DirectionsString& DirectionsString::operator=(DirectionsString&& other) noexcept = default;
DirectionsString::~DirectionsString() = default;

DirectionsStringType DirectionsString::directionsStringType() const { return impl_.read().type; }
DirectionsStringType DirectionsString::type() const { return impl_.read().type; }
QString DirectionsString::value() const { return impl_.read().value; }

bool DirectionsString::operator==(const DirectionsString& other) const
{
  // The text comparison is case-sensitive, unlike the reading of type names below.
  return type() == other.type() && value() == other.value();
}

// Both conditions are needed: an Exit string with no text is not empty, as its type still says
// something.
bool DirectionsString::isEmpty() const { return type() == DirectionsStringType::General && value().isEmpty(); }

void DirectionsString::clear()
{
  // Without a record there is nothing to reset, so none is written.
  if (impl_.has_record())
    impl_.write() = Directions_string_impl();
}

QString DirectionsString::toString() const
{
  // An Exit string with the value "5" reads "DirectionsString [type=wexoDSTExit, value=5]".
  return QStringLiteral("DirectionsString [type=") + DirectionsStringTypeToQString(type()) +
         QStringLiteral(", value=") + value() + QLatin1Char(']');
}

QString DirectionsString::DirectionsStringTypeToQString(const DirectionsStringType& type)
{
  return enumeration_text(string_type_texts, static_cast<int>(type));
}

// Takes a plain character view, so a caller holding ASCII need not build a QString first, and
// returns the number, not the enumerator. Case is ignored: "wexodstexit" gives 17.
int string_type_code_of(std::string_view ascii)
{
  return enumeration_value(string_type_texts, ascii, 0, Qt::CaseInsensitive);
}

DirectionsStringType DirectionsString::QStringToDirectionsStringType(const QString& text)
{
  // Looks in the same table with the same arguments as string_type_code_of; keep the two alike, or
  // one text could give two types.
  return static_cast<DirectionsStringType>(enumeration_value(string_type_texts, text, 0, Qt::CaseInsensitive));
}

} // namespace Gavlin
