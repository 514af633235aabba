// Datum transformations over engine geographic transformations, and their
// chains. A step shares its engine definition with its inverse; a chain is
// frozen once a projection transformation takes it.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geographic_transformation.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace WEXO_Torvik_PE {
class PeGeogtran;
class PeGTlistExtendedEntry;
class PeCoordsys;
} // namespace WEXO_Torvik_PE

namespace Wexo_ostrel {
namespace Geometry {

class Spatial_reference;

class Geographic_transformation_impl final : public Geographic_transformation {
public:
  // Owns one engine transformation; old and latest IDs on first request.
  class Geogtran_wrapper {
  public:
    explicit Geogtran_wrapper(WEXO_Torvik_PE::PeGeogtran* gt);
    ~Geogtran_wrapper();
    Geogtran_wrapper(const Geogtran_wrapper&) = delete;
    Geogtran_wrapper& operator=(const Geogtran_wrapper&) = delete;
    int get_ID() const { return ID_; }
    int get_latest_id() const;
    int get_old_id() const;
    WEXO_Torvik_PE::PeGeogtran* get() const { return geogtran_; }

  private:
    void update_oldnew_() const;
    mutable std::mutex mutex_;
    mutable int old_ID_ = -1;
    mutable int latest_ID_ = -1;
    int ID_;
    WEXO_Torvik_PE::PeGeogtran* geogtran_;
  };

  Geographic_transformation_impl() = default;
  // Wraps gt (taken over).
  Geographic_transformation_impl(WEXO_Torvik_PE::PeGeogtran* gt, bool inverse);

  int get_ID() const override { return definition_ ? definition_->get_ID() : 0; }
  int get_latest_ID() const override { return definition_ ? definition_->get_latest_id() : 0; }
  int get_old_ID() const override { return definition_ ? definition_->get_old_id() : 0; }
  std::string get_text() const override;
  std::shared_ptr<Geographic_transformation> get_inverse() const override;
  int get_hash_code() const override { return hash_code_; }
  bool equals(const Geographic_transformation& other) const override;
  bool is_inverted() const override { return inverse_; }

  void set_ID(int id);
  void SetText(const std::string& text);
  void toggle_inverse() { inverse_ = !inverse_; }
  WEXO_Torvik_PE::PeGeogtran* get_pe_geogtran() const
  {
    return definition_ ? definition_->get() : nullptr;
  }

private:
  void set_definition_(WEXO_Torvik_PE::PeGeogtran* gt);
  bool inverse_ = false;
  std::shared_ptr<Geogtran_wrapper> definition_;
  int hash_code_ = 0;
};

class Composite_geographic_transformation_impl final : public Composite_geographic_transformation {
public:
  Composite_geographic_transformation_impl() { steps_.reserve(3); }

  int count() const override { return static_cast<int>(steps_.size()); }
  std::shared_ptr<Geographic_transformation> get_geog_tran(int index) const override;
  void set_geog_tran(int index, const std::shared_ptr<Geographic_transformation>& step) override;
  void add(const std::shared_ptr<Geographic_transformation>& step) override;
  void clear() override;
  void remove(int index) override;
  std::shared_ptr<Composite_geographic_transformation> get_inverse() const override;
  bool equals(const Composite_geographic_transformation& other) const override;
  int get_hash_code() const override;
  bool is_frozen() const override { return frozen_; }
  void freeze() { frozen_ = true; }

  // Applies the chain to n (longitude, latitude) pairs in place; the factors
  // are radians per unit of the coordinates on entry and wanted on exit.
  int transform(double (*points)[2], int n, double input_unit_factor,
                double output_unit_factor) const;

  // One path of the engine's list; null for a path without steps.
  static std::shared_ptr<Composite_geographic_transformation_impl>
  create_impl(const WEXO_Torvik_PE::PeGTlistExtendedEntry& path);
  // The candidate paths between the geographic systems of two spatial
  // references, most preferred first; max_count 0 means no limit.
  static std::vector<std::shared_ptr<Composite_geographic_transformation>>
  query_gt_list(const std::shared_ptr<Spatial_reference>& input,
                const std::shared_ptr<Spatial_reference>& output, const Envelope_2D& area,
                unsigned max_count);
  // The engine's paths between two engine coordinate systems (a projected
  // one stands for its geographic system) within a geographic area.
  static std::vector<std::shared_ptr<Composite_geographic_transformation>>
  list_paths(WEXO_Torvik_PE::PeCoordsys* from, WEXO_Torvik_PE::PeCoordsys* to,
             const Envelope_2D& area, unsigned max_count);

private:
  void check_index_(int index) const;
  std::vector<std::shared_ptr<Geographic_transformation>> steps_;
  bool frozen_ = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel
