// The online route task's record and operations. Each solve keeps the
// attribute names and unit factors its parameters were completed with,
// under the id of its request, so that overlapping solves are rescaled
// with their own.
#pragma once

#include "online_task_link.h"
#include "route_attribute_resolution.h"
#include "route_task_impl.h"

#include <QHash>

namespace Gavlin {

class OnlineRouteTaskParameters;
class UserCredentials;

class Online_route_task_impl : public Route_task_impl {
  Q_OBJECT
public:
  Online_route_task_impl(const QString& url, UserCredentials* credentials);
  ~Online_route_task_impl() override = default;

  RouteTaskParameters* defaultParameters() override;
  NetworkDescription networkDescription() override;
  RoutingResult* solveAndWait(RouteTaskParameters* parameters) override;
  void solve(RouteTaskParameters* parameters) override;

  QUrl build_solve_url(const OnlineRouteTaskParameters& parameters) const;

  Route_rescale rescale; // as last resolved
  Attribute_resolver resolver;
  NetworkDescription description;
  QString service_url;
  Online_task_link link;

public slots:
  void on_finished_solve_task(Gavlin::Connect_message message) override;

private:
  void ensure_network_manager_();
  bool prepare_attribute_helper_();
  bool augment_parameters_(RouteTaskParameters* parameters);
  // Null, after the error signal, for an error or invalid answer.
  RoutingResult* read_result_(const QByteArray& reply, const Route_rescale& own);

  QHash<int, Route_rescale> pending_;
  int next_request_id_ = 1;
};

} // namespace Gavlin
