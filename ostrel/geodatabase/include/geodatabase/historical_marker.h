// A named moment of a geodatabase, stored as a catalog item. Every
// geodatabase has one, "DEFAULT", made when it is created. The stored
// moment is rounded up to the whole second, so a marker read back can be
// later than the one written.
#pragma once

#include "geodatabase/catalog_types.h"

#include "common/date_time.h"

#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Historical_marker : public Item_definition {
public:
  // No name, the zero moment.
  Historical_marker() = default;
  Historical_marker(const std::string& name, const Common::Date_time& timestamp);
  // Name and moment; the base is made afresh from the name.
  Historical_marker(const Historical_marker& other);
  Historical_marker(Historical_marker&& other) noexcept = default;
  // Name and moment; dataset id, change tracking and any pending rename
  // stay, and the assigned name is not a rename.
  Historical_marker& operator=(const Historical_marker& other);

  // Exact names and equal moments.
  bool operator==(const Historical_marker& other) const;
  bool operator!=(const Historical_marker& other) const { return !(*this == other); }

  Item_type get_item_type() const override { return Item_type::historical_marker_item_type; }
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  // Bad_xml_exception for another root or a missing element; a moment that
  // is not a typed date fails as the value read does.
  void read_(Xml_reader& reader) override;
  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;

  const Common::Date_time& get_timestamp() const { return timestamp_; }
  void set_timestamp(const Common::Date_time& timestamp) { timestamp_ = timestamp; }

private:
  Common::Date_time timestamp_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
