// Locator expressions at candidate rate: the candidate formatter joining
// five record fields of a million candidates, beside the same texts built
// with std::wstring::append over prepared values; and an OpAdd of three
// record fields evaluated once per candidate.
#include "engine/candidate.h"
#include "engine/candidate_formatter.h"
#include "engine/plugins/expression_plugins.h"
#include "engine/virtual_value.h"
#include "engine/virtual_value_host.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geocoding;

namespace {

// Three timed loops run over a small set of in-memory records, so the cost measured is that of
// building text or evaluating an expression rather than of reading an index. The two formatting
// loops take the same records from make_records and the same separators. One goes through
// Candidate and Candidate_formatter, the other appends straight from the stored vectors. The
// addition loop builds its own numeric records and moves a single host from record to record.
// Records, formatter and expression are set up before timing starts.
constexpr std::size_t candidate_count = 1000000;
constexpr std::size_t distinct_records = 1000;
constexpr std::size_t field_count = 5;

// A record whose field texts are already read, as a cursor's cached record.
class Cached_record final : public Database_record {
public:
  explicit Cached_record(std::vector<std::wstring> values) : values_(std::move(values)) {}
  // Every record answers 0, so ids can't tell these records apart.
  std::uint32_t get_id() override { return 0; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    if (field >= values_.size())
      return false;
    text = values_[field];
    return true;
  }
  // As the index's records do, the texts are handed out where they lie.
  const std::wstring* get_value_view(std::uint32_t field, std::wstring&) override
  {
    // The pointer refers into values_, so it is good only while the record lives; a field past the
    // end gives null.
    return field < values_.size() ? &values_[field] : nullptr;
  }
  bool get_geometry(std::shared_ptr<Wexo_ostrel::Geometry::Geometry>&) override { return false; }
  const std::vector<std::wstring>& values() const { return values_; }

private:
  std::vector<std::wstring> values_;
};

const wchar_t* const separators[field_count] = {L"", L" ", L", ", L" ", L" "};

std::vector<std::shared_ptr<Cached_record>> make_records()
{
  static const wchar_t* const streets[] = {L"MAIN", L"ELM", L"SPRINGFIELD", L"OAK",
                                           L"MARTIN LUTHER KING JR"};
  static const wchar_t* const cities[] = {L"SPRINGFIELD", L"RIVERSIDE", L"SALEM", L"FRANKLIN"};
  std::vector<std::shared_ptr<Cached_record>> records;
  for (std::size_t i = 0; i < distinct_records; ++i) {
    // The moduli vary the fields independently: record 0 is "100", "MAIN", "", "SPRINGFIELD",
    // "IL", while record 1 is "101", "ELM", "ST", "RIVERSIDE", "OR". Every seventh record has an
    // empty third field, which exercises the skipping of blanks.
    std::vector<std::wstring> values{std::to_wstring(100 + i), streets[i % 5],
                                     i % 7 == 0 ? L"" : L"ST", cities[i % 4],
                                     i % 3 == 0 ? L"IL" : L"OR"};
    records.push_back(std::make_shared<Cached_record>(std::move(values)));
  }
  return records;
}

void BM_format_candidates(benchmark::State& state)
{
  const auto records = make_records();
  std::vector<std::shared_ptr<Candidate>> candidates;
  for (const auto& r : records) {
    candidates.push_back(std::make_shared<Candidate>());
    candidates.back()->set_record(r);
  }
  Candidate_formatter formatter;
  for (std::uint32_t f = 0; f < field_count; ++f)
    formatter.add_entry(new Virtual_value_db(f), separators[f], L"", {});
  std::wstring text;
  for (auto _ : state) {
    // One iteration formats each of the 1,000 records 1,000 times.
    for (std::size_t i = 0; i < candidate_count; ++i) {
      formatter.format_candidate(candidates[i % distinct_records], text);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * candidate_count);
}
BENCHMARK(BM_format_candidates)->Unit(benchmark::kMillisecond);

void BM_peer_format_by_append(benchmark::State& state)
{
  const auto records = make_records();
  for (auto _ : state) {
    for (std::size_t i = 0; i < candidate_count; ++i) {
      const std::vector<std::wstring>& values = records[i % distinct_records]->values();
      std::wstring text;
      for (std::size_t f = 0; f < field_count; ++f) {
        // An empty field drops its own separator too, since separators[f] stands before field f.
        if (values[f].empty())
          continue;
        // Testing the text rather than f keeps a separator from leading when earlier fields were
        // empty.
        if (!text.empty())
          text.append(separators[f]);
        text.append(values[f]);
      }
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * candidate_count);
}
BENCHMARK(BM_peer_format_by_append)->Unit(benchmark::kMillisecond);

void BM_op_add_three_fields(benchmark::State& state)
{
  std::vector<std::shared_ptr<Database_record>> records;
  // Record 5 holds "5", "35" and "2.5", record 6 holds "6", "42" and "12", so a fifth of the sums
  // include a fraction.
  for (std::size_t i = 0; i < distinct_records; ++i)
    records.push_back(std::make_shared<Cached_record>(std::vector<std::wstring>{
        std::to_wstring(i), std::to_wstring(i * 7 % 1000), i % 5 == 0 ? L"2.5" : L"12"}));
  auto* sum = new Virtual_value_method();
  sum->set_method(std::make_shared<Plugin_op_add>());
  for (std::uint32_t f = 0; f < 3; ++f)
    sum->add_parameter(new Virtual_value_db(f));
  Virtual_record_base host;
  // The sum is the host's first value, hence index 0 in the loop.
  host.add_value(sum);
  Variant result;
  std::size_t i = 0;
  for (auto _ : state) {
    // The record must be set before get_value, as the three fields are read from it; i runs on
    // across iterations and wraps by the modulus.
    host.set_data(records[i++ % distinct_records], nullptr);
    host.get_value(0, result);
    benchmark::DoNotOptimize(&result);
  }
  // Each iteration evaluates one candidate, so there is no factor of candidate_count here.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_op_add_three_fields);

} // namespace
