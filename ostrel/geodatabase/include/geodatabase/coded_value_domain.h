// A domain of listed codes, each with a display name. The list keeps its
// order (documents and label drawing read it in order); validity is asked
// once per value written, so the codes are also indexed by value.
#pragma once

#include "geodatabase/domain.h"
#include "geodatabase/integer_code_set.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

// Row values as hash keys: equal values hash equally (0.0 and -0.0 too).
struct Row_value_hash {
  std::size_t operator()(const Row_value& value) const;
};

class Coded_value_domain : public Domain {
public:
  Coded_value_domain() = default;
  Coded_value_domain(const std::string& name, Value_type type);
  Coded_value_domain(const Coded_value_domain& other);
  Coded_value_domain(Coded_value_domain&& other) noexcept;
  // The name is taken without counting as a rename.
  Coded_value_domain& operator=(const Coded_value_domain& other);
  Coded_value_domain& operator=(Coded_value_domain&& other) noexcept;

  // Names byte for byte; codes in the same order.
  bool operator==(const Coded_value_domain& other) const;
  bool operator!=(const Coded_value_domain& other) const { return !(*this == other); }

  Item_type get_item_type() const override { return Item_type::coded_value_domain_item_type; }
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  // Bad_xml_exception for a document without codes: "CodedValues" must
  // hold at least one element.
  void read_(Xml_reader& reader) override;
  // Inline: tables ask once per value written, and the integer case is a
  // single probe.
  bool is_valid(const Row_value& value) const override
  {
    if (value.get_type() != field_type_)
      throw_type_mismatch_();
    if (uses_integer_index_())
      return integer_index_.contains(value.get_integer_());
    return index_.count(value) != 0;
  }
  void assign_(const Domain& other) override;

  // Common::Sqlite_mismatch_exception for another type,
  // Duplicate_code_exception for a code already listed.
  void add_code(const Row_value& code, const std::string& name);
  // Every pair with that code; Missing_code_exception when there is none.
  void delete_code(const Row_value& code);
  std::vector<std::pair<Row_value, std::string>> get_codes_and_values() const { return codes_; }

private:
  void rebuild_index_();
  bool uses_integer_index_() const
  {
    return field_type_ == Value_type::int16 || field_type_ == Value_type::int32 ||
           field_type_ == Value_type::int64 || field_type_ == Value_type::date;
  }
  [[noreturn]] static void throw_type_mismatch_();
  void index_add_(const Row_value& code);

  std::vector<std::pair<Row_value, std::string>> codes_;
  // The codes some pair holds: integer and date codes by their integer
  // payload (the common case, and a small key), others by value with the
  // number of pairs holding each.
  Integer_code_set integer_index_;
  std::unordered_map<Row_value, int, Row_value_hash> index_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
