// Remembers, for up to 64 pairs of geographic coordinate systems, which datum
// steps were chosen, so later requests without an area of interest are
// answered at once. Without a defaults file it starts with the special
// transformations.
#pragma once

#include "geometry/geographic_transformation.h"
#include "model/object_cache_table.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Geometry {

class Geog_tran_quick_ID_cache {
public:
  // The pair (smaller ID, larger ID).
  class Geog_transform_key {
  public:
    Geog_transform_key(int a, int b);
    std::uint32_t get_hash_code() const { return hash_; }
    bool equals(const Geog_transform_key& o) const { return a_ == o.a_ && b_ == o.b_; }
    bool less(const Geog_transform_key& o) const { return a_ != o.a_ ? a_ < o.a_ : b_ < o.b_; }

  private:
    int a_, b_;
    std::uint32_t hash_;
  };

  // The path from the key's smaller ID to its larger one; first ID 0: none.
  struct GeogTransformDescriptor {
    GeogTransformDescriptor(int first, bool first_inv, int second, bool second_inv)
        : first_ID(first), second_ID(second), first_inverse(first_inv), second_inverse(second_inv)
    {
    }
    int first_ID, second_ID;
    bool first_inverse, second_inverse;
  };

  static std::shared_ptr<Geog_tran_quick_ID_cache> get_instance();
  static std::shared_ptr<Composite_geographic_transformation> Lookup(int gcs1, int gcs2);
  // Records nothing for chains of more than two steps or with a step that
  // has no well-known ID: replaying them would drop the step.
  static void Register(int gcs1, int gcs2,
                       const std::shared_ptr<Composite_geographic_transformation>& composite);

  // A cache of its own; with_special_gts preloads the special entries.
  explicit Geog_tran_quick_ID_cache(bool with_special_gts);
  std::shared_ptr<Composite_geographic_transformation> lookup(int gcs1, int gcs2);
  void register_(int gcs1, int gcs2,
                 const std::shared_ptr<Composite_geographic_transformation>& composite);
  // The stored decision for the pair (smaller ID first), or null.
  std::shared_ptr<const GeogTransformDescriptor> find_descriptor(int gcs1, int gcs2);

  static std::recursive_mutex st_crisec;

private:
  void add_(int gcs1, int gcs2, int first, bool first_inv, int second, bool second_inv);
  void add_special_gts_to_cache_();
  Object_cache_table<Geog_transform_key, GeogTransformDescriptor> table_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
