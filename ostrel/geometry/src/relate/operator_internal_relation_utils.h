// Cheap relation answers between two geometries from envelopes, end points,
// single point-in-polygon probes and the raster accelerator of a geometry,
// without a topology graph. Each test gives a definite relation code or
// says it cannot decide (0), so that the caller can fall back to the exact
// relations. Codes are the relation values plus 64 (the relation asked does
// not hold) and 1073741824 (the two meet, how is not told).
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Geometry {

class Envelope;
class Geometry;
class Multi_path;
class Multi_point;
class Multi_vertex_geometry;
class Point;
class Polygon;
class Polyline;

class OperatorInternalRelationUtils {
public:
  enum Relation : int {
    enumRelation_Unknown = 0,
    enumRelation_Contains = 1,
    enumRelation_Within = 2,
    enumRelation_Equals = 3,
    enumRelation_Disjoint = 4,
    enumRelation_Touches = 8,
    enumRelation_Crosses = 16,
    enumRelation_Overlaps = 32,
    enumRelation_NotSatisfied = 64,
    enumRelation_Intersects = 0x40000000
  };

  static int ReverseResult(int code);
  // Any pair of points, envelopes, segments, multipoints, polylines and
  // polygons.
  static int QuickTest2D(const Geometry& a, const Geometry& b, double tolerance, int relation);
  // From the raster of either geometry: 1, 2, 4 or 0.
  static int QuickTest2D_Accelerated_DisjointOrContains(const Geometry& a, const Geometry& b,
                                                        double tolerance);

  static int QuickTest2DPointPoint(const Point_2D& a, const Point_2D& b, double tolerance);
  static int QuickTest2DEnvelopePoint(const Envelope_2D& e, const Point_2D& p, double tolerance);
  static int QuickTest2DEnvelopePoint(const Envelope_2D& grown, const Envelope_2D& shrunk,
                                      const Point_2D& p);
  static int QuickTest2DEnvelopeEnvelope(const Envelope_2D& a, const Envelope_2D& b,
                                         double tolerance);
  static int QuickTest2DPolygonPoint(const Polygon& a, const Point_2D& p, double tolerance);
  static int QuickTest2DMultiPointPoint(const Multi_point& a, const Point_2D& p, double tolerance);
  static int QuickTest2DPolylinePoint(const Polyline& a, const Point_2D& p, double tolerance,
                                      int relation);
  static int QuickTest2DMultiPointEnvelope(const Multi_point& a, const Envelope_2D& e,
                                           double tolerance, int relation);
  static int QuickTest2DPolylineEnvelope(const Multi_path& a, const Envelope_2D& e,
                                         double tolerance, int relation);
  static int QuickTest2DPolygonEnvelope(const Polygon& a, const Envelope_2D& e, double tolerance,
                                        int relation);
  static int QuickTest2DMultiPointMultiPoint(const Multi_point& a, const Multi_point& b,
                                             double tolerance, int relation);
  static int QuickTest2DPolylineMultiPoint(const Polyline& a, const Multi_point& b,
                                           double tolerance);
  static int QuickTest2DPolylinePolyline(const Polyline& a, const Polyline& b, double tolerance);
  static int QuickTest2DPolygonMultiPoint(const Polygon& a, const Multi_point& b, double tolerance);
  static int QuickTest2DPolygonPolyline(const Polygon& a, const Polyline& b, double tolerance);
  static int QuickTest2DPolygonPolygon(const Polygon& a, const Polygon& b, double tolerance);
  // -1 without a raster, else 4 (outside), 1 (inside) or 0.
  static int QuickTest2DMVPointRasterOnly(const Multi_vertex_geometry& a, const Point_2D& p,
                                          double tolerance);
  static int QuickTest2DMVEnvelopeRasterOnly(const Multi_vertex_geometry& a, const Envelope_2D& e,
                                             double tolerance);
  static int QuickTest2DMVMVRasterOnly(const Multi_vertex_geometry& a,
                                       const Multi_vertex_geometry& b, double tolerance);
};

} // namespace Geometry
} // namespace Wexo_ostrel
