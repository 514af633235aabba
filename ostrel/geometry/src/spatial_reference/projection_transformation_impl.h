// Projection transformations and their process-wide cache of the ten most
// recently made ones, keyed by (input, output, area of interest).
#pragma once

#include "geometry/projection_transformation.h"
#include "model/object_cache_table.h"
#include "spatial_reference/projection_plain_road.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference_impl;

class Projection_transformation_impl final : public Projection_transformation {
  struct Private_key {};

public:
  // Keeps its spatial references alive while cached. Two keys are equal
  // only when their spatial references are equal (precision included) and
  // their areas are the same bits.
  class Proj_transform_key {
  public:
    Proj_transform_key(std::shared_ptr<Spatial_reference_impl> input,
                       std::shared_ptr<Spatial_reference_impl> output, const Envelope_2D& area);
    std::uint32_t get_hash_code() const { return hash_; }
    bool equals(const Proj_transform_key& other) const;

  private:
    std::shared_ptr<Spatial_reference_impl> input_;
    std::shared_ptr<Spatial_reference_impl> output_;
    Envelope_2D area_;
    std::uint32_t hash_;
  };

  explicit Projection_transformation_impl(Private_key) {}

  std::shared_ptr<Spatial_reference> get_input_SR() const override;
  std::shared_ptr<Spatial_reference> get_output_SR() const override;
  std::shared_ptr<Projection_transformation> get_inverse() const override;
  bool is_identity() const override { return identity_; }
  Extended_params get_extended_params() const override { return params_; }
  // The box of the projection operator's plain road, worked out on first
  // use; the transformation does not change after it is made.
  const Projection_plain_road& plain_road() const;
  // Whether the datum step leaves every position as it is (no steps, the
  // same prime meridian and angular unit), worked out on first use.
  bool datum_keeps_positions() const;

  // Exactly these parts; no choice, no cache.
  static std::shared_ptr<Projection_transformation_impl>
  create_impl(const std::shared_ptr<Spatial_reference>& input,
              const std::shared_ptr<Spatial_reference>& output,
              const std::shared_ptr<Composite_geographic_transformation>& geog_trans,
              const Extended_params* params);
  // Chooses the datum steps (area, quick cache, defaults, engine) and caches.
  static std::shared_ptr<Projection_transformation>
  create_impl(const std::shared_ptr<Spatial_reference>& input,
              const std::shared_ptr<Spatial_reference>& output, Envelope_2D area);
  static void initialize_caches();
  static std::shared_ptr<Composite_geographic_transformation> quick_lookup_(int input_gcs,
                                                                            int output_gcs);

  static std::recursive_mutex st_crisec_cache;
  static std::atomic<bool> st_caches_initialized;

private:
  void init_(const std::shared_ptr<Spatial_reference>& input,
             const std::shared_ptr<Spatial_reference>& output,
             const std::shared_ptr<Composite_geographic_transformation>& geog_trans,
             const Extended_params* params);
  static std::shared_ptr<Object_cache_table<Proj_transform_key, Projection_transformation>>
      st_projection_cache;

  std::shared_ptr<Spatial_reference_impl> input_;
  std::shared_ptr<Spatial_reference_impl> output_;
  Extended_params params_;
  bool identity_ = true;
  mutable std::once_flag plain_road_once_;
  mutable std::once_flag datum_once_;
  mutable bool datum_keeps_positions_ = false;
  mutable std::unique_ptr<const Projection_plain_road> plain_road_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
