// Find parameters and their "/find" request fields.
#include "qt_api/locator_find_parameters.h"

#include "number_text.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"

#include <cmath>
#include <limits>

namespace Gavlin {

// Keeps the parameters of a find operation and turns them into the fields of a request.
// generateRequestParams() decides which values are sent and which combinations are refused, and
// both operator== and toString() build on its map, so a change there alters comparison and printed
// text too. Copies duplicate the data; a moved-from object has none, which isEmpty() and
// generateRequestParams() allow for but the accessors and setters do not.
class Locator_find_parameters_impl {
public:
  QString text;
  int max_locations = 10;
  QString source_country;
  Envelope search_extent;
  // NaN stands for "not set", which leaves 0 usable as a real distance. Test it with std::isnan(),
  // because NaN compares unequal even to itself.
  double distance = std::numeric_limits<double>::quiet_NaN();
  Point location;
  SpatialReference out_sr;
  QStringList out_fields;
};

namespace {

// Goes through JSON text to get a nested map, so that the geometry sits in the request as an
// object and not as a quoted string.
QVariantMap geometry_map(const Geometry& geometry)
{
  QVariantMap map;
  json_to_variant_map(map, GeometryEngine::geometryToJson(geometry));
  return map;
}

} // namespace

LocatorFindParameters::LocatorFindParameters() : impl_(new Locator_find_parameters_impl) {}
// Delegates first so that impl_ exists, with its defaults, when the body stores the text.
LocatorFindParameters::LocatorFindParameters(const QString& text) : LocatorFindParameters() { impl_->text = text; }
LocatorFindParameters::LocatorFindParameters(const LocatorFindParameters& other)
    : impl_(other.impl_ ? new Locator_find_parameters_impl(*other.impl_) : nullptr)
{
}
LocatorFindParameters::LocatorFindParameters(LocatorFindParameters&& other) noexcept = default;
LocatorFindParameters& LocatorFindParameters::operator=(const LocatorFindParameters& other)
{
  if (this != &other)
    impl_.reset(other.impl_ ? new Locator_find_parameters_impl(*other.impl_) : nullptr);
  return *this;
}
LocatorFindParameters& LocatorFindParameters::operator=(LocatorFindParameters&& other) noexcept = default;
LocatorFindParameters::~LocatorFindParameters() = default;

QString LocatorFindParameters::text() const { return impl_->text; }
void LocatorFindParameters::setText(const QString& text) { impl_->text = text; }
int LocatorFindParameters::maxLocations() const { return impl_->max_locations; }
// Any number is accepted; zero or less leaves the count out of the request.
void LocatorFindParameters::setMaxLocations(const int& count) { impl_->max_locations = count; }
QString LocatorFindParameters::sourceCountry() const { return impl_->source_country; }
void LocatorFindParameters::setSourceCountry(const QString& country) { impl_->source_country = country; }
Envelope LocatorFindParameters::searchExtent() const { return impl_->search_extent; }
void LocatorFindParameters::setSearchExtent(const Envelope& extent) { impl_->search_extent = extent; }
double LocatorFindParameters::distance() const { return impl_->distance; }
void LocatorFindParameters::setDistance(const double& distance) { impl_->distance = distance; }
Point LocatorFindParameters::location() const { return impl_->location; }
void LocatorFindParameters::setLocation(const Point& location) { impl_->location = location; }
SpatialReference LocatorFindParameters::outSR() const { return impl_->out_sr; }
void LocatorFindParameters::setOutSR(const SpatialReference& sr) { impl_->out_sr = sr; }
QStringList LocatorFindParameters::outFields() const { return impl_->out_fields; }
void LocatorFindParameters::setOutFields(const QStringList& fields) { impl_->out_fields = fields; }

// The location count is ignored because it starts at 10 and has no unset state; otherwise a new
// object would not be empty.
bool LocatorFindParameters::isEmpty() const
{
  if (!impl_)
    return true;
  return impl_->text.isEmpty() && impl_->source_country.isEmpty() && impl_->search_extent.isEmpty() &&
         impl_->location.isEmpty() && impl_->out_sr.isEmpty() && impl_->out_fields.isEmpty() &&
         std::isnan(impl_->distance);
}

void LocatorFindParameters::clear()
{
  impl_->text.clear();
  impl_->source_country.clear();
  impl_->search_extent = Envelope();
  impl_->location = Point();
  impl_->out_sr.clear();
  impl_->out_fields.clear();
  // Zero would count as a set distance and, with the location now gone, make
  // generateRequestParams() return an empty map.
  impl_->distance = std::numeric_limits<double>::quiet_NaN();
}

// The text is put in even when it is empty, so an accepted set has at least one entry. An empty
// map therefore means a refused combination or a moved-from object.
QMap<QString, QVariant> LocatorFindParameters::generateRequestParams() const
{
  QMap<QString, QVariant> map;
  if (!impl_)
    return map;
  const auto& p = *impl_;
  map.insert(QStringLiteral("text"), p.text);
  // Corner coordinates have no meaning without a reference, so an extent lacking one is left out
  // while the rest is still sent.
  if (!p.search_extent.isEmpty() && !p.search_extent.spatialReference().isEmpty())
    map.insert(QStringLiteral("bbox"), geometry_map(p.search_extent));
  if (p.max_locations > 0)
    map.insert(QStringLiteral("maxLocations"), p.max_locations);
  if (!p.source_country.isEmpty())
    map.insert(QStringLiteral("sourceContry"), p.source_country);
  // No chosen fields becomes "*", and the list City, Zip becomes "City,Zip".
  map.insert(QStringLiteral("outFields"),
             p.out_fields.isEmpty() ? QStringLiteral("*") : p.out_fields.join(QLatin1Char(',')));
  if (!p.out_sr.isEmpty())
    map.insert(QStringLiteral("outSR"), p.out_sr.wkid());
  const bool has_distance = !std::isnan(p.distance);
  const bool has_location = !p.location.isEmpty();
  // Distance and location are only meaningful as a pair. With neither set, the request goes
  // without both.
  if (has_distance && has_location) {
    map.insert(QStringLiteral("distance"), p.distance);
    map.insert(QStringLiteral("location"), geometry_map(p.location));
  } else if (has_distance != has_location) {
    // One without the other refuses the whole request, not just the odd value: text "Main St" with
    // distance 500 and no location gives an empty map.
    map.clear();
  }
  return map;
}

// Compares what would be sent, not the stored members: counts of 0 and -1 are equal since neither
// is sent, and so are an empty field list and one holding just "*". An unset distance does not
// upset this, as NaN never enters the map.
bool LocatorFindParameters::operator==(const LocatorFindParameters& other) const
{
  return generateRequestParams() == other.generateRequestParams();
}

QString LocatorFindParameters::toString() const
{
  QString out = QStringLiteral("FindParameters [params={");
  const auto params = generateRequestParams();
  // The extent and location are nested maps, which QVariant turns into empty text, so an extent
  // shows here as "(bbox,)"; its corners are printed further down.
  for (auto it = params.cbegin(); it != params.cend(); ++it)
    out += QLatin1Char('(') + it.key() + QLatin1Char(',') + it.value().toString() + QLatin1Char(')');
  const auto& p = *impl_;
  const Envelope& e = p.search_extent;
  // Prints the stored members after the request fields, so values the request leaves out, such as
  // a count of 0, can still be seen.
  out += QStringLiteral("}, text=") + p.text + QStringLiteral(", maxLocations=") + QString::number(p.max_locations) +
         QStringLiteral(", sourceCountry=") + p.source_country + QStringLiteral(", searchExtent={") +
         display_number_text(e.xMin()) + QLatin1Char(',') + display_number_text(e.yMin()) + QLatin1Char(',') +
         display_number_text(e.xMax()) + QLatin1Char(',') + display_number_text(e.yMax()) + QStringLiteral("}, inSR=") +
         QString::number(e.spatialReference().wkid()) + QStringLiteral(", outSR=") + QString::number(p.out_sr.wkid()) +
         QStringLiteral(", outFields=") + p.out_fields.join(QLatin1Char(',')) + QLatin1Char(']');
  return out;
}

} // namespace Gavlin
