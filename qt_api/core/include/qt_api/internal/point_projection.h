// Points projected again and again between one pair of spatial references
// (a receiver's positions into its map): the transformation and what the
// projection needs to know of both references are made once, where
// GeometryEngine::project makes them, and reads the references' texts, on
// every call. Each point comes out as GeometryEngine::project gives it.
#pragma once

#include <memory>

#include "qt_api/geometry/point.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Point_projection {
public:
  // Projects nothing: every point gives an empty one.
  Point_projection();
  // Without a transformation for the pair (or with either empty) it
  // projects nothing, as the default one.
  Point_projection(const SpatialReference& from, const SpatialReference& to);
  ~Point_projection();

  // The point, in from's reference, in to's; empty when it cannot be
  // projected (as the engine answers, its error text set).
  Point project(const Point& point) const;

private:
  struct State;
  SpatialReference target_;
  std::shared_ptr<const State> state_;
};

} // namespace Gavlin
