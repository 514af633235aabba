// Route parameters: every route setting forwarded to the implementation.
#include "route_task_parameters_impl.h"

namespace Gavlin {

// Offers the route settings without storing any: each getter and setter fetches the implementation
// from TNTaskParameters and makes one call on it. Those calls are virtual, so the implementation
// given at construction decides where a value is kept. This constructor supplies the plain one.
RouteTaskParameters::RouteTaskParameters(QObject* parent)
    : RouteTaskParameters(new Route_task_parameters_impl(), parent)
{
}

// The way in for other implementations, such as Online_route_task_parameters_impl. The pointer
// goes straight to the base class and no second copy is kept here.
RouteTaskParameters::RouteTaskParameters(Route_task_parameters_impl* impl, QObject* parent)
    : TNTaskParameters(impl, parent)
{
}

RouteTaskParameters::~RouteTaskParameters() = default;

Route_task_parameters_impl* RouteTaskParameters::getImpl() const
{
  // The cast is unchecked. It holds because the constructors here accept nothing but a
  // Route_task_parameters_impl; a base holding another type would make every call below undefined.
  // The result is not const, which lets getters and setters share this one method.
  return static_cast<Route_task_parameters_impl*>(TNTaskParameters::getImpl());
}

TNFeatures* RouteTaskParameters::stops() const { return getImpl()->stops(); }
// The pointer is passed on as it is, null included; what happens to the earlier stops is up to the
// implementation.
void RouteTaskParameters::setStops(TNFeatures* stops) { getImpl()->setStops(stops); }
// When this is false, Loaded_directions::update() returns before it looks at language or style.
bool RouteTaskParameters::isReturnDirections() const { return getImpl()->isReturnDirections(); }
void RouteTaskParameters::setReturnDirections(const bool& value) { getImpl()->setReturnDirections(value); }
bool RouteTaskParameters::isReturnRoutes() const { return getImpl()->isReturnRoutes(); }
void RouteTaskParameters::setReturnRoutes(const bool& value) { getImpl()->setReturnRoutes(value); }
bool RouteTaskParameters::isReturnStops() const { return getImpl()->isReturnStops(); }
void RouteTaskParameters::setReturnStops(const bool& value) { getImpl()->setReturnStops(value); }
bool RouteTaskParameters::ignoreInvalidLocations() const { return getImpl()->ignoreInvalidLocations(); }
void RouteTaskParameters::setIgnoreInvalidLocations(const bool& value) { getImpl()->setIgnoreInvalidLocations(value); }
bool RouteTaskParameters::findBestSequence() const { return getImpl()->findBestSequence(); }
void RouteTaskParameters::setFindBestSequence(const bool& value) { getImpl()->setFindBestSequence(value); }
bool RouteTaskParameters::preserveFirstStop() const { return getImpl()->preserveFirstStop(); }
void RouteTaskParameters::setPreserveFirstStop(const bool& value) { getImpl()->setPreserveFirstStop(value); }
bool RouteTaskParameters::preserveLastStop() const { return getImpl()->preserveLastStop(); }
void RouteTaskParameters::setPreserveLastStop(const bool& value) { getImpl()->setPreserveLastStop(value); }
bool RouteTaskParameters::useTimeWindows() const { return getImpl()->useTimeWindows(); }
void RouteTaskParameters::setUseTimeWindows(const bool& value) { getImpl()->setUseTimeWindows(value); }
QDateTime RouteTaskParameters::startTime() const { return getImpl()->startTime(); }
void RouteTaskParameters::setStartTime(const QDateTime& time) { getImpl()->setStartTime(time); }
QString RouteTaskParameters::directionsLanguage() const { return getImpl()->directionsLanguage(); }
// Any text is passed on unchecked. On a device, "en-US" is narrowed to "en" only when the resource
// is chosen, and the setting itself is not rewritten.
void RouteTaskParameters::setDirectionsLanguage(const QString& language) { getImpl()->setDirectionsLanguage(language); }
QString RouteTaskParameters::directionsStyleName() const { return getImpl()->directionsStyleName(); }
// Also unchecked here: an unsupported style shows only later, when update() leaves the core's
// current resource in place.
void RouteTaskParameters::setDirectionsStyleName(const QString& style) { getImpl()->setDirectionsStyleName(style); }
DirectionsLengthUnit RouteTaskParameters::directionsLengthUnit() const { return getImpl()->directionsLengthUnit(); }
void RouteTaskParameters::setDirectionsLengthUnit(const DirectionsLengthUnit& unit)
{
  getImpl()->setDirectionsLengthUnit(unit);
}
QString RouteTaskParameters::directionsTimeAttributeName() const { return getImpl()->directionsTimeAttributeName(); }
void RouteTaskParameters::setDirectionsTimeAttributeName(const QString& name)
{
  getImpl()->setDirectionsTimeAttributeName(name);
}

} // namespace Gavlin
