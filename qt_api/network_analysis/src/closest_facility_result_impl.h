// The record behind a closest facility result: its routes are read and
// rescaled as a route solve's are, with facilities and incidents instead
// of stops.
#pragma once

#include "routing_result_impl.h"

namespace Gavlin {

class Closest_facility_result_impl : public Routing_result_impl {
public:
  using Routing_result_impl::Routing_result_impl;

  void read(const QVariantMap& answer);
  void read(const Solve_answer& answer);

  FeatureSet* facilities = nullptr;
  FeatureSet* incidents = nullptr;
};

} // namespace Gavlin
