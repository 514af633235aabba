// Finding a compiled list's record by code. Making an object from the
// database looks its projection and parameters up by code several times, so
// the lists are indexed once, on first use (thread-safe as a function-local
// static), instead of walked each time.
#ifndef PE_SRC_OBJECTS_CODE_INDEX_H
#define PE_SRC_OBJECTS_CODE_INDEX_H

#include <algorithm>
#include <utility>
#include <vector>

namespace pe_impl {

// Records of type R (with an int `code`) sorted by code. Among records of
// one code the first in list order is found, as a walk of the list finds it.
template <typename R>
class Code_index {
 public:
  // `each(add)` calls add(record) for every record of the list in order.
  template <typename Each>
  explicit Code_index(Each each) {
    each([this](const R *r) { rows_.emplace_back(r->code, r); });
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row &a, const Row &b) { return a.first < b.first; });
  }

  const R *find(int code) const {
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), code,
                                     [](const Row &row, int c) { return row.first < c; });
    return it != rows_.end() && it->first == code ? it->second : nullptr;
  }

 private:
  using Row = std::pair<int, const R *>;
  std::vector<Row> rows_;
};

}  // namespace pe_impl

#endif
