// Table validation asks a field's domain about every value written. This
// measures a coded-value domain of 10,000 codes answering 1,000,000 values
// beside a std::unordered_set of the same codes, the index a caller would
// build instead.
#include "geodatabase/coded_value_domain.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_set>
#include <vector>

using namespace Wexo_ostrel::Geodatabase;

namespace {

constexpr int code_count = 10000;
constexpr int value_count = 1000000;

const std::vector<int>& values()
{
  static const std::vector<int> made = [] {
    std::mt19937 random(106);
    std::vector<int> v(value_count);
    for (int& x : v)
      x = static_cast<int>(random() % (2 * code_count)) * 3;
    return v;
  }();
  return made;
}

void BM_coded_domain_is_valid_ours(benchmark::State& state)
{
  Coded_value_domain domain("Codes", Value_type::int32);
  for (int i = 0; i < code_count; ++i)
    domain.add_code(Row_value(i * 3), "code " + std::to_string(i));
  std::vector<Row_value> rows;
  rows.reserve(values().size());
  for (int x : values())
    rows.emplace_back(x);
  for (auto _ : state) {
    int valid = 0;
    for (const Row_value& row : rows)
      valid += domain.is_valid(row);
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(BM_coded_domain_is_valid_ours);

void BM_coded_domain_is_valid_unordered_set(benchmark::State& state)
{
  std::unordered_set<int> codes;
  for (int i = 0; i < code_count; ++i)
    codes.insert(i * 3);
  for (auto _ : state) {
    int valid = 0;
    for (int x : values())
      valid += codes.count(x) != 0;
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(BM_coded_domain_is_valid_unordered_set);

} // namespace
