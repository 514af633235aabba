// The solved stops and barriers of an on-device solve as graphics: each
// entry the solver wrote into the route settings paired with the input
// feature it was made from (the k-th entry with the k-th non-null input
// feature), carrying the caller's geometry and the solver's outputs as
// attributes. Any mismatch between the two lists gives no graphics at all,
// since the pairing could not be trusted.
#pragma once

#include <QList>

class QObject;

namespace Gavlin {

class Graphic;
class Local_route_task_parameters_impl;

// StopGraphics.
QList<Graphic*> local_route_stops(const Local_route_task_parameters_impl& parameters, QObject* parent);
QList<Graphic*> local_route_point_barriers(const Local_route_task_parameters_impl& parameters, QObject* parent);
QList<Graphic*> local_route_polyline_barriers(const Local_route_task_parameters_impl& parameters, QObject* parent);
QList<Graphic*> local_route_polygon_barriers(const Local_route_task_parameters_impl& parameters, QObject* parent);

} // namespace Gavlin
