// The one implementation of Spatial_reference, over shared coordinate-system
// values that the process-wide caches hand out (by code, by text or by engine
// object), so that spatial references of one coordinate system share a value
// and compare by pointer.
#pragma once

#include "geometry/spatial_reference.h"
#include "spatial_reference/pe_coord_sys_value.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace WEXO_Torvik_PE {
// Used here only through pointers, so a forward declaration is enough for this header.
class PeCoordsys;
class PeVertcs;
} // namespace WEXO_Torvik_PE

namespace Wexo_ostrel {
namespace Geometry {

// Appears only inside a shared pointer passed by reference, so it need not be a complete type
// here.
class Attribute_stream_base;

// One horizontal coordinate-system value, an optional vertical one, and a precision grid of its
// own. The static factories hand instances out through shared pointers. The notation methods all
// take the same road: they get the geographic system from get_GCS(), convert points with to_GCS()
// or from_GCS() when this system is projected, and let the engine do the text work on geographic
// coordinates.
class Spatial_reference_impl final : public Spatial_reference {
  // A private type in a public constructor: a helper such as std::make_shared can call the
  // constructor, while code outside the class cannot name the argument it needs. Instances should
  // therefore come from the static factories.
  struct Private_key {};

public:
  // 2^31 - 3, the same number that the precision descriptor uses as its 32-bit grid limit. The two
  // are separate constants, so a change to one has to be made in the other too.
  static constexpr double c_sulimit_32 = 2147483645.0;
  // 2^53 - 2, just under 2^53, up to which a double holds each whole number exactly. It equals the
  // 64-bit limit in the precision descriptor and has to stay in step with it.
  static constexpr double c_sulimit_64 = 9007199254740990.0;

  explicit Spatial_reference_impl(Private_key) {}
  ~Spatial_reference_impl() = default;

  double get_tolerance(Vertex_description::Semantics semantics) const override;
  int get_coordinate_system_type() const override;
  int get_ID() const override { return ID_; }
  int get_latest_ID() const override;
  int get_old_ID() const override;
  int get_vertical_ID() const override { return vertical_ID_; }
  int get_latest_vertical_ID() const override;
  int get_old_vertical_ID() const override;
  std::string get_text() const override;
  std::string get_text_extended(int verbosity) const override;
  std::shared_ptr<Unit> get_unit() const override { return unit_; }
  std::shared_ptr<Unit> get_vertical_unit() const override { return vertical_unit_; }
  std::shared_ptr<Spatial_reference> get_GCS() const override;
  // Tests the pointer alone; the non-const overload further down asks the value for its engine
  // object as well.
  bool has_vertical_coordinate_system() const override { return vertical_value_ != nullptr; }

  Envelope_2D from_geohash_to_GCS_envelope(const std::string& geohash) const override;
  std::string to_geohash(const Point_2D& point, int length) const override;
  std::string calculate_containing_geohash(const Envelope_2D& envelope) const override;
  std::vector<std::string> calculate_covering_geohashes(const Envelope_2D& envelope,
                                                        int reserved) const override;
  std::vector<std::string> calculate_geohash_neighbours(const std::string& geohash) const override;
  std::string calculate_geohash_neighbour(const std::string& geohash, int east_west,
                                          int north_south) const override;

  // Shared contract of the to_ methods: one text per point, in the order of the points, and an
  // empty list for no points. A local system is refused before anything else is looked at. One
  // point that cannot be written fails the whole batch with an exception, so a caller never gets a
  // partial list.
  std::vector<std::string> to_military_grid(Mgrs_conversion_mode mode, int numOfDigits,
                                            bool rounding, bool add_spaces,
                                            const std::vector<Point_2D>& points) const override;
  std::vector<std::string>
  to_united_states_national_grid(int numOfDigits, bool rounding, bool add_spaces,
                                 const std::vector<Point_2D>& points) const override;
  std::vector<std::string>
  to_universal_transverse_mercator(Utm_conversion_mode_flags mode, bool add_spaces,
                                   const std::vector<Point_2D>& points) const override;
  std::vector<std::string> to_world_geographic_reference(const std::vector<Point_2D>& points,
                                                         int numOfDigits,
                                                         bool rounding) const override;
  std::vector<std::string> to_global_area(const std::vector<Point_2D>& points) const override;
  std::vector<std::string> to_degree_minute_second(const std::vector<Point_2D>& points,
                                                   int numOfDigits) const override;
  std::vector<std::string> to_degree_decimal_minute(const std::vector<Point_2D>& points,
                                                    int numOfDigits) const override;
  std::vector<std::string> to_decimal_degree(const std::vector<Point_2D>& points,
                                             int numOfDigits) const override;
  // The from_ methods keep the same contract in the other direction. The points returned are in
  // the coordinates of this spatial reference, not of its geographic system: for a projected
  // system each parsed position is projected before it is returned.
  std::vector<Point_2D> from_military_grid(const std::vector<std::string>& strings,
                                           Mgrs_conversion_mode mode) const override;
  std::vector<Point_2D>
  from_united_states_national_grid(const std::vector<std::string>& strings) const override;
  std::vector<Point_2D>
  from_universal_transverse_mercator(Utm_conversion_mode_flags mode,
                                     const std::vector<std::string>& strings) const override;
  std::vector<Point_2D>
  from_world_geographic_reference(const std::vector<std::string>& strings) const override;
  std::vector<Point_2D> from_global_area(const std::vector<std::string>& strings,
                                         Global_area_conversion_mode_flags mode) const override;
  std::vector<Point_2D>
  from_degree_minute_second(const std::vector<std::string>& strings) const override;
  std::vector<Point_2D>
  from_degree_decimal_minute(const std::vector<std::string>& strings) const override;
  std::vector<Point_2D> from_decimal_degree(const std::vector<std::string>& strings) const override;
  double convergence_angle(const Point_2D& point) const override;
  void query_spheroid_data(Spheroid_data& out) const override;
  // The last step of from_degree_minute_second(), once the marks are plain ASCII. It tests neither
  // for a local system nor for an empty list; the caller has to do both first.
  std::vector<Point_2D>
  from_degree_minute_second_impl_(const std::vector<std::string>& strings) const;
  // Points to and from the geographic system; the count converted.
  int to_GCS(const std::vector<Point_2D>& source, std::vector<Point_2D>& target) const;
  // For both directions the target must be at least as long as the source, and it may be the same
  // vector, which the parsing code uses to project in place. A count below the source size means
  // that some points could not be converted.
  int from_GCS(const std::vector<Point_2D>& source, std::vector<Point_2D>& target) const;

  bool is_pannable() const override;
  Envelope_2D get_pannable_extent() const override { return get_pannable_extent_(); }
  Envelope_2D get_full_world_extent() const override;
  bool valid_area_holds_clear(const Envelope_2D& rectangle) const override;
  bool equals(const Spatial_reference& other) const override;
  bool equal_horizontal(const Spatial_reference& other) const override;
  bool equal_vertical(const Spatial_reference& other) const override;
  int get_hash_code() const override { return hash_code_; }
  void* get_pe_coordsys_copy() const override;
  void* get_pe_vertcs_copy() const override;
  std::shared_ptr<Projection_transformation> get_SR_to_GCS_transform() const override;
  std::shared_ptr<Projection_transformation> get_GCS_to_SR_transform() const override;

  // Both arguments are engine objects the caller keeps.
  static std::shared_ptr<Spatial_reference_impl>
  create_impl(WEXO_Torvik_PE::PeCoordsys* cs, WEXO_Torvik_PE::PeVertcs* vcs,
              Spatial_reference_precision_descriptor::Precision kind, bool use_cache);
  static std::shared_ptr<Spatial_reference_impl>
  create_with_new_precision_(const Spatial_reference_impl& sr,
                             const Spatial_reference_precision_descriptor& descriptor);
  static std::shared_ptr<Spatial_reference_impl>
  create_local_(const std::shared_ptr<Unit>& unit, const Spatial_reference_precision_descriptor* d);
  static std::shared_ptr<Spatial_reference_impl> create_by_wkid_(int wkid, int vcs_wkid);
  static std::shared_ptr<Spatial_reference_impl> create_by_text_(const char* wkt, size_t size);

  // A reference to the member, not a copy: it lives as long as this object, and later changes to
  // the precision show through it. Copy the descriptor to keep a snapshot.
  const Spatial_reference_precision_descriptor& get_precision_descriptor() const
  {
    return precision_;
  }
  // Invalid_argument_exception "newValue < 0" for a negative tolerance.
  void set_tolerance(Vertex_description::Semantics semantics, double value);
  double get_horz_unit_factor() const;
  // Chosen by overload resolution when the object is not const. It needs both a vertical value and
  // an engine object inside it; the null test comes first because the value may be absent.
  bool has_vertical_coordinate_system()
  {
    return vertical_value_ && vertical_value_->get_vert_coord_sys();
  }
  // A reference to the member, so copy the shared pointer if the value has to outlive this spatial
  // reference.
  const std::shared_ptr<PE_coord_sys_value>& get_value() const { return value_; }
  const std::shared_ptr<PE_vertical_coord_sys_value>& get_vertical_value() const
  {
    return vertical_value_;
  }
  static bool horizontal_equal_(const Spatial_reference_impl& a, const Spatial_reference_impl& b);

  void query_valid_coordinate_range(Envelope_2D& out) const;
  bool requires_re_simplify(const std::shared_ptr<Spatial_reference>& other) const;
  void snap_coordinates(Point_2D* points, unsigned count) const;
  void snap_attributes(Vertex_description::Semantics semantics,
                       const std::shared_ptr<Attribute_stream_base>& stream, int point_count) const;
  void snap_geometry(Geometry* geometry) const;
  Envelope_2D get_pannable_extent_() const;

  // Grid derivations.
  static void init_SRPD_(Spatial_reference_precision_descriptor& d);
  static void init_SRPD_(Spatial_reference_precision_descriptor& d, const PE_coord_sys_value& value,
                         const PE_vertical_coord_sys_value* vertical,
                         Spatial_reference_precision_descriptor::Precision kind);
  static void init_SRPD_for_local_cs_(Spatial_reference_precision_descriptor& d, const Unit* unit,
                                      Spatial_reference_precision_descriptor::Precision kind);

  // The coordinate-system caches; the maps hold weak pointers only.
  static void initialize_caches();
  // The argument type picks the overload: a number is a code, an engine pointer is looked up as an
  // object, and characters are text.
  static std::shared_ptr<PE_coord_sys_value> cache_(int wkid);
  static std::shared_ptr<PE_coord_sys_value> cache_(WEXO_Torvik_PE::PeCoordsys* cs);
  static std::shared_ptr<PE_coord_sys_value> cache_(const std::string& wkt);
  static std::shared_ptr<PE_coord_sys_value> cache_(const char* wkt);
  // Codes and texts have the same C++ type for horizontal and vertical systems, so overloading
  // could not tell them apart; these vertical lookups need a name of their own.
  static std::shared_ptr<PE_vertical_coord_sys_value> cache_vertical_(int vcs_wkid);
  // Can share the cache_ name, because the engine pointer type already says that the system is
  // vertical.
  static std::shared_ptr<PE_vertical_coord_sys_value> cache_(WEXO_Torvik_PE::PeVertcs* vcs);
  static std::shared_ptr<PE_vertical_coord_sys_value>
  cache_vertical_can_return_nullptr_(const std::string& wkt);
  static std::shared_ptr<PE_vertical_coord_sys_value>
  cache_vertical_can_return_nullptr_(const char* wkt);

  // Recursive, so a thread that holds it may enter another function that locks it again. It is one
  // lock for the process, unlike mutex_, which belongs to a single object.
  static std::recursive_mutex st_crisec_cache;
  // Atomic, so it can be tested without taking the cache mutex first.
  static std::atomic<bool> st_caches_initialized;

private:
  // An entry does not keep its value alive. Once the last owner lets go, lock() on the entry gives
  // null, which a lookup has to treat as a miss; the dead entry itself stays in the map until it
  // is erased or overwritten.
  template <class Value>
  using Weak_map_by_code = std::unordered_map<int, std::weak_ptr<Value>>;
  // Keys compare character by character, so two texts that differ only in spacing are two entries,
  // even if they describe one system.
  template <class Value>
  using Weak_map_by_text = std::unordered_map<std::string, std::weak_ptr<Value>>;
  static std::shared_ptr<Weak_map_by_code<PE_coord_sys_value>> st_WKID_to_PE;
  static std::shared_ptr<Weak_map_by_code<PE_vertical_coord_sys_value>> st_WKID_to_vert_PE;
  static std::shared_ptr<Weak_map_by_text<PE_coord_sys_value>> st_WKT_to_PE;
  static std::shared_ptr<Weak_map_by_text<PE_vertical_coord_sys_value>> st_WKT_to_vert_PE;
  static void cleanup_caches_from_dead_weed_();

  static std::shared_ptr<Spatial_reference_impl> make_();
  // A spatial reference over the values, with their latest IDs.
  static std::shared_ptr<Spatial_reference_impl>
  make_from_values_(const std::shared_ptr<PE_coord_sys_value>& value,
                    const std::shared_ptr<PE_vertical_coord_sys_value>& vertical,
                    Spatial_reference_precision_descriptor::Precision kind);
  void set_value_(const std::shared_ptr<PE_coord_sys_value>& value);
  void set_vertical_value_(const std::shared_ptr<PE_vertical_coord_sys_value>& value);
  void calculate_hash_code_();
  std::shared_ptr<Spatial_reference_impl> self_() const;
  const Spatial_reference_impl& GCS_impl_() const;
  Envelope_2D compute_pannable_extent_() const;
  // The value of the geographic system; Invalid_call_exception when local.
  const PE_coord_sys_value& geographic_value_() const;

  // Mutable, so const methods can lock it. Neither this mutex nor the once_flag below can be
  // copied or moved, so neither can the class: a variant has to be built as a new object.
  mutable std::recursive_mutex mutex_;
  std::shared_ptr<PE_coord_sys_value> value_;
  // Null when there is no vertical system.
  std::shared_ptr<PE_vertical_coord_sys_value> vertical_value_;
  // Held by value, so two spatial references can share one coordinate-system value and still
  // differ in grid and tolerances.
  Spatial_reference_precision_descriptor precision_;
  std::shared_ptr<Unit> unit_;
  std::shared_ptr<Unit> vertical_unit_;
  // Stays 0 unless a code is set.
  int ID_ = 0;
  int vertical_ID_ = 0;
  // Mutable, so a const method can fill it in.
  mutable std::shared_ptr<Spatial_reference> GCS_;
  // Made on first use, from the system's value, which never changes.
  mutable std::once_flag pannable_once_;
  // Holds a real extent only after the once_flag has run; read it through get_pannable_extent_()
  // and not directly.
  mutable Envelope_2D pannable_extent_;
  // get_hash_code() returns this as stored, so it has to be recalculated whenever something it is
  // derived from changes.
  int hash_code_ = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
