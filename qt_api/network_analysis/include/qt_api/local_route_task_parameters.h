// The route parameters of the on-device solver. Each setter writes its
// value into the core route settings at once and each network getter reads
// it back from them, so what the caller sees is what the solver uses; the
// solver writes its per-stop outputs into the same settings, from which the
// result's stops and barriers are built. Only LocalRouteTask makes them.
//
// Features are copied into the settings when they are set: features added
// to a TNFeaturesAsFeature later reach the solver only through another call
// of the setter. Not locked: one solve per parameters object at a time.
//
// setRestrictUTurns(AllowBacktrack) keeps the previous policy, since no
// network policy allows every U-turn but the one the network's defaults
// already give; useTimeWindows stays false (stops with a window always use
// it).
#pragma once

#include "qt_api/route_task_parameters.h"

namespace Gavlin {

class Local_route_task_parameters_impl;

class LocalRouteTaskParameters : public RouteTaskParameters {
  Q_OBJECT
public:
  ~LocalRouteTaskParameters() override;

  // Every getter and setter of the base classes goes through the
  // implementation, which maps it onto the route settings.
  Local_route_task_parameters_impl* getImpl() const;

private:
  // Made by the task (and the library's tests) through
  // make_local_route_task_parameters, without settings.
  friend LocalRouteTaskParameters* make_local_route_task_parameters(QObject* parent);
  explicit LocalRouteTaskParameters(QObject* parent);
};

} // namespace Gavlin
