// The record behind a route, with the two operations the results call on
// it: a "Total_" cost of the route graphic and the rescaling of totals and
// direction times after a solve. A QObject so that it can watch its
// graphic's destruction; it has no Qt parent.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/object.h"
#include "qt_api/routing_direction.h"

#include <QList>
#include <QString>

namespace Gavlin {

class Graphic;

class Route_impl : public Object_impl {
  Q_OBJECT
public:
  Route_impl() = default;
  ~Route_impl() override;

  // A record of its own: the copy's graphic is a parentless clone.
  Route_impl* copy() const;

  void set_route(Graphic* graphic);
  // Deletes the graphic where the ownership rule allows, then forgets it.
  void release_route();

  double total_cost(const QString& attribute_name) const;
  // Times are multiplied by time_factor (stop minutes excepted), the two
  // lengths come from the length total; nothing changes while either
  // name is empty.
  void apply_unit_factors(const QString& time_attribute_name, const QString& length_attribute_name,
                          const double& time_factor, const double& miles_factor, const double& kilometers_factor);

  Graphic* route = nullptr;
  int route_id = 0;
  QString route_name;
  double total_minutes = 0;
  double total_drive_minutes = 0;
  double total_miles = 0;
  double total_kilometers = 0;
  double total_wait_minutes = 0;
  double total_violation_minutes = 0;
  double total_stop_minutes = 0;
  Envelope envelope;
  QList<RoutingDirection> routing_directions;

private slots:
  void on_route_deleted_();
};

} // namespace Gavlin
