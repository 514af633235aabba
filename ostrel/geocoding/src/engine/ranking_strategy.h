// The rank of a candidate, read from one field of its reference record,
// directly as a number or through a table from codes to ranks. Candidates
// of equal score are ordered by rank. Read-only once the locator is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Geocoding {

class Candidate;
class Database_record;

class Ranking_strategy {
public:
  static constexpr std::uint32_t no_field = 0xFFFFFFFFu;

  // The third flag is passed by the locator configuration and has no
  // effect.
  void initialize(std::uint32_t field_index, bool order, bool unused);
  // Codes compare exactly; a code given twice keeps the last rank.
  void map(const std::wstring& value, const std::wstring& rank);
  // Rank 0 without a record or field; otherwise the leading number of the
  // (mapped) field text, 0 when it has none.
  void calculate_rank(const std::shared_ptr<Database_record>& record,
                      const std::shared_ptr<Candidate>& candidate) const;

  std::uint32_t field_index() const { return field_index_; }
  // True: the lower rank first.
  bool ranking_order() const { return ranking_order_; }

private:
  std::uint32_t field_index_ = no_field;
  bool ranking_order_ = true;
  std::unordered_map<std::wstring, std::wstring> rank_map_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
