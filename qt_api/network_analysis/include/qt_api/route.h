// One solved route: its graphic (line and attributes, among them the
// "Total_" costs), id, name, seven totals, extent and directions.
//
// A value: a copy holds its own parentless clone of the graphic. The route
// deletes its graphic on clear() and destruction only while the graphic
// has no Qt parent and sits in no graphics layer; a graphic deleted from
// outside leaves route() null. A moved-from route reads as an empty one.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/routing_direction.h"

#include <QList>
#include <QString>

#include <memory>

namespace Gavlin {

class Graphic;
class Route_impl;

class Route {
public:
  Route();
  Route(const Route& other);
  Route(Route&& other) noexcept;
  Route& operator=(const Route& other);
  Route& operator=(Route&& other) noexcept;
  ~Route();

  // Compares id, name, totals and envelope; not the graphic or directions.
  bool operator==(const Route& other) const;
  bool operator!=(const Route& other) const { return !(*this == other); }
  // No graphic, no name, zero totals and an empty envelope.
  bool isEmpty() const;
  // Keeps the id and the directions.
  void clear();

  // Does not delete the graphic it replaces.
  void setRoute(Graphic* route);
  Graphic* route() const;
  void setRouteId(const int& id);
  int routeId() const;
  void setRouteName(QString name);
  QString routeName() const;

  void setTotalMinutes(const double& value);
  void setTotalDriveMinutes(const double& value);
  void setTotalMiles(const double& value);
  void setTotalKilometers(const double& value);
  void setTotalWaitMinutes(const double& value);
  void setTotalViolationMinutes(const double& value);
  void setTotalStopMinutes(const double& value);
  double totalMinutes() const;
  double totalDriveMinutes() const;
  double totalMiles() const;
  double totalKilometers() const;
  double totalWaitMinutes() const;
  double totalViolationMinutes() const;
  double totalStopMinutes() const;

  void setEnvelope(const Envelope& envelope);
  Envelope envelope() const;
  void setRoutingDirections(QList<RoutingDirection> directions);
  QList<RoutingDirection> routingDirections() const;

  // The graphic's "Total_<name>" attribute; 0 when missing or not numeric.
  double totalCost(const QString& attributeName) const;

  // The record, made again after a move took it.
  Route_impl* getImpl();

private:
  std::unique_ptr<Route_impl> impl_;
};

} // namespace Gavlin
