// Default datum transformations per pair of geographic coordinate systems,
// read once per process from the optional "gtdefaults.json" in the
// projection-engine data folder. Whether the file exists also decides
// whether the quick cache starts with its special transformations and
// whether projection transformations may ask the engine for its list.
#pragma once

#include "geometry/geographic_transformation.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geog_tran_defaults {
public:
  // The path from the first system to the second; a negative transformation
  // ID stands for its absolute value inverted, 0 for no step.
  struct Geog_tran_record {
    int gcs1 = 0, gcs2 = 0, gt1 = 0, gt2 = 0;
    void construct(int a, int b, int t1, int t2)
    {
      gcs1 = a;
      gcs2 = b;
      gt1 = t1;
      gt2 = t2;
    }
    bool operator<(const Geog_tran_record& o) const
    {
      return gcs1 != o.gcs1 ? gcs1 < o.gcs1 : gcs2 < o.gcs2;
    }
  };

  // The file's character scanner, fed in chunks; throws the I/O exception
  // "Error parsing gtdefaults.json." on the first fault.
  class Scanner {
  public:
    explicit Scanner(std::vector<Geog_tran_record>& out) : out_(out) {}
    void feed(const char* data, std::size_t size);
    void finish();

  private:
    void end_number_();
    std::vector<Geog_tran_record>& out_;
    int brace_depth_ = 0;
    int bracket_depth_ = 0;
    long long digits_value_ = 0;
    bool have_digits_ = false;
    bool previous_was_digit_ = false;
    int numbers_[6] = {};
    int number_count_ = 0;
  };

  // The process-wide table: loaded on first use from the data folder.
  // Throws the loading failure to every caller, every time.
  static std::shared_ptr<Geog_tran_defaults> get_instance();
  static bool has_gt_defaults();
  static std::shared_ptr<Composite_geographic_transformation> look_up(int gcs1, int gcs2);
  static std::shared_ptr<Composite_geographic_transformation>
  create_composition_geo_transform(int first_id, bool first_inverse, int second_id,
                                   bool second_inverse, bool invert_all);

  // A table over the file in folder (empty: no file), loaded on first use.
  explicit Geog_tran_defaults(std::string folder);
  bool has_defaults();
  std::shared_ptr<Composite_geographic_transformation> find(int gcs1, int gcs2);

  static bool g_check_gtdefaults_on_load;
  static std::mutex st_crisec;

private:
  // Loads once; later calls rethrow a remembered failure.
  void init_();
  void load_(std::vector<Geog_tran_record>& records);
  std::string folder_;
  std::vector<Geog_tran_record> records_;
  bool has_defaults_ = false;
  bool needs_loading_ = true;
  std::string failure_; // the message of a failed load; empty when none
};

} // namespace Geometry
} // namespace Wexo_ostrel
