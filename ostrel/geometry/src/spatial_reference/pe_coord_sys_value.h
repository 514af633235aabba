// Shared, immutable coordinate-system values: each owns one projection-engine
// coordinate system and computes the facts that projection and geometry code
// need again and again (units, poles, pannability, domain, valid areas) once,
// on first request. All spatial references of one coordinate system share one
// value, so each fact is computed once per coordinate system.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"
#include "spatial_reference/published_once.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WEXO_Torvik_PE {
class PeCoordsys;
class PeVertcs;
class PePCSInfo;
} // namespace WEXO_Torvik_PE

namespace Wexo_ostrel {
namespace Geometry {

class Unit;

class PE_coord_sys_value {
public:
  // Takes ownership of cs (callers pass a clone).
  explicit PE_coord_sys_value(WEXO_Torvik_PE::PeCoordsys* cs);
  ~PE_coord_sys_value();
  PE_coord_sys_value(const PE_coord_sys_value&) = delete;
  PE_coord_sys_value& operator=(const PE_coord_sys_value&) = delete;

  WEXO_Torvik_PE::PeCoordsys* get_coord_sys() const { return coord_sys_; }
  // 1 geographic, 2 projected, 0 anything else.
  int get_type() const { return type_; }
  int get_hash() const { return hash_; }
  int get_latest_ID() const { return latest_ID_; }
  int get_old_ID() const;
  // Null for a system that is not projected or whose facts the engine cannot
  // give. Shared: a record replaced by one with domain stays alive for the
  // readers that still hold it.
  std::shared_ptr<const WEXO_Torvik_PE::PePCSInfo> get_PCS_info(bool with_domain) const;
  bool is_pannable() const;
  double get_units_per_millimiter() const;
  double get_one_degree_GCS_unit() const;
  double get_one_meter_PCS_unit() const;
  double get_prime_meridian() const;
  Point_2D get_pole(bool south) const;
  // Empty when the engine knows no domain of a projected system.
  Envelope_2D get_domain_xy() const;
  // Degrees per unit of the geographic system's angular unit: exactly 1 for
  // the degree itself (by code). Fixed at construction, read lock-free by
  // the geohash operations.
  double get_degrees_per_GCS_unit() const { return degrees_per_GCS_unit_; }
  bool is_GCS_unit_degree() const { return GCS_unit_is_degree_; }
  // Radians per unit of the geographic system's angular unit.
  double get_GCS_unit_factor() const { return GCS_unit_factor_; }
  // Valid areas of a projected system; empty when unavailable.
  std::shared_ptr<Geometry> get_GCS_horizon() const;
  std::shared_ptr<Geometry> get_PCS_horizon() const;
  bool get_GCS_horison_is_inclusive() const;
  // The horizontal unit, made once: units never change, so every spatial
  // reference of the system can share it.
  std::shared_ptr<Unit> get_unit() const;

  static std::atomic<int> s_destruction_count;

private:
  struct GCS_horizon_fact {
    std::shared_ptr<Geometry> horizon;
    bool inclusive = false;
  };

  // Every fact is read lock-free once known: projections ask for them on
  // each call, from many threads.
  mutable Published_once<std::shared_ptr<Geometry>> PCS_horizon_;
  mutable Published_once<GCS_horizon_fact> GCS_horizon_;
  mutable Published_once<double> one_meter_;
  mutable Published_once<double> one_degree_;
  mutable Published_once<std::pair<Point_2D, Point_2D>> poles_; // north, south
  mutable Published_once<double> prime_meridian_;
  mutable Published_once<double> units_per_millimeter_;
  // The first record made, and the first made with a domain (which serves
  // both kinds of request once there).
  mutable Published_once<std::shared_ptr<const WEXO_Torvik_PE::PePCSInfo>> PCS_info_;
  mutable Published_once<std::shared_ptr<const WEXO_Torvik_PE::PePCSInfo>> PCS_info_with_domain_;
  mutable Published_once<std::shared_ptr<Unit>> unit_;
  int hash_;
  int latest_ID_;
  mutable Published_once<int> old_ID_;
  mutable Published_once<bool> pannable_;
  int type_;
  WEXO_Torvik_PE::PeCoordsys* coord_sys_;
  bool GCS_unit_is_degree_ = false;
  double degrees_per_GCS_unit_ = 1.0;
  double GCS_unit_factor_ = 1.0;
};

class PE_vertical_coord_sys_value {
public:
  explicit PE_vertical_coord_sys_value(WEXO_Torvik_PE::PeVertcs* vcs);
  ~PE_vertical_coord_sys_value();
  PE_vertical_coord_sys_value(const PE_vertical_coord_sys_value&) = delete;
  PE_vertical_coord_sys_value& operator=(const PE_vertical_coord_sys_value&) = delete;

  WEXO_Torvik_PE::PeVertcs* get_vert_coord_sys() const { return vert_coord_sys_; }
  int get_hash() const { return hash_; }
  int get_latest_ID() const { return latest_ID_; }
  int get_old_ID() const;
  double get_one_meter_unit() const;
  std::shared_ptr<Unit> get_unit() const;

  static std::atomic<int> s_destruction_count;

private:
  mutable Published_once<double> one_meter_;
  mutable Published_once<std::shared_ptr<Unit>> unit_;
  int hash_;
  int latest_ID_;
  mutable Published_once<int> old_ID_;
  WEXO_Torvik_PE::PeVertcs* vert_coord_sys_;
};

// Strings packed for engine calls that take an array of C strings.
class PE_string_array {
public:
  explicit PE_string_array(const std::vector<std::string>& strings);
  ~PE_string_array();
  PE_string_array(const PE_string_array&) = delete;
  PE_string_array& operator=(const PE_string_array&) = delete;
  char** get() const { return pointers_; }
  int count() const { return count_; }

private:
  char** pointers_ = nullptr;
  char* buffer_ = nullptr;
  int count_ = 0;
  int max_length_ = 0;
};

// The text hash shared by coordinate systems and transformations.
int text_hash_5381(const std::string& text);

} // namespace Geometry
} // namespace Wexo_ostrel
