// Ranks read from a record field, optionally through the rank table.
#include "engine/ranking_strategy.h"

#include "engine/candidate.h"

#include "common/string_utils.h"

namespace Wexo_ostrel {
namespace Geocoding {

// Turns the text of one record field into a candidate's rank. initialize and map set up the field
// and the code table beforehand, and calculate_rank then only reads them.
void Ranking_strategy::initialize(std::uint32_t field_index, bool order, bool)
{
  field_index_ = field_index;
  ranking_order_ = order;
}

void Ranking_strategy::map(const std::wstring& value, const std::wstring& rank)
{
  rank_map_[value] = rank;
}

void Ranking_strategy::calculate_rank(const std::shared_ptr<Database_record>& record,
                                      const std::shared_ptr<Candidate>& candidate) const
{
  double rank = 0.0;
  std::wstring text;
  if (record != nullptr && field_index_ != no_field && record->get_value(field_index_, text)) {
    // With "A10" mapped to "2" the rank is 2, while an unmapped "7" is parsed as it stands and
    // gives 7.
    const auto mapped = rank_map_.find(text);
    const std::wstring& t = mapped != rank_map_.end() ? mapped->second : text;
    if (!t.empty()) {
      std::string utf8;
      Common::String_utils::wstring_to_string(t, utf8);
      Common::String_utils::str_to_double(utf8.c_str(), utf8.size(), rank);
    }
  }
  // Set on every path, so a rank the candidate had before is overwritten even when nothing was
  // read.
  candidate->set_rank(rank);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
