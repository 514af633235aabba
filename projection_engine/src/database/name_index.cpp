// Positions of a data table sorted by name: a lookup by name costs a binary
// search, and each change of the table a shift of the positions after it,
// which the table's own ordered insert costs anyway.
#include "database/name_index.h"

#include "pe/pe_strings.h"

#include <algorithm>
#include <new>
#include <vector>

struct pe_db_name_index_s {
  size_t name_offset;
  std::vector<int> positions;
};

namespace {

const char *name_at(const pe_db_name_index_t *index, const pe_vector_t *table, int position) {
  return static_cast<const char *>(pe_vector_get_ptr(table, position)) + index->name_offset;
}

// Order of the index: name, then position, so that the first of equal names
// is the one a walk from the front meets first.
struct By_name {
  const pe_db_name_index_t *index;
  const pe_vector_t *table;
  bool operator()(int a, int b) const {
    const int c = pe_strcmp_ci(name_at(index, table, a), name_at(index, table, b));
    return c != 0 ? c < 0 : a < b;
  }
};

int add_position(pe_db_name_index_t *index, const pe_vector_t *table, int position) {
  try {
    auto &p = index->positions;
    p.insert(std::upper_bound(p.begin(), p.end(), position, By_name{index, table}), position);
    return 0;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

void drop_position(pe_db_name_index_t *index, int position) {
  auto &p = index->positions;
  const auto it = std::find(p.begin(), p.end(), position);
  if (it != p.end()) p.erase(it);
}

}  // namespace

extern "C" {

pe_db_name_index_t *pe_db_name_index_build(const pe_vector_t *table, size_t name_offset) {
  auto *index = new (std::nothrow) pe_db_name_index_t;
  if (!index) return nullptr;
  index->name_offset = name_offset;
  try {
    const int n = pe_vector_length(table);
    index->positions.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) index->positions[static_cast<size_t>(i)] = i;
    std::sort(index->positions.begin(), index->positions.end(), By_name{index, table});
  } catch (const std::bad_alloc &) {
    delete index;
    return nullptr;
  }
  return index;
}

void pe_db_name_index_free(pe_db_name_index_t *index) { delete index; }

void *pe_db_name_index_find(const pe_db_name_index_t *index, const pe_vector_t *table, const char *name) {
  if (!index || !name) return nullptr;
  const auto &p = index->positions;
  const auto it = std::partition_point(
      p.begin(), p.end(), [&](int pos) { return pe_strcmp_ci(name_at(index, table, pos), name) < 0; });
  if (it == p.end() || pe_strcmp_ci(name_at(index, table, *it), name) != 0) return nullptr;
  return pe_vector_get_ptr(table, *it);
}

int pe_db_name_index_inserted(pe_db_name_index_t *index, const pe_vector_t *table, int position) {
  if (!index) return -1;
  for (int &p : index->positions)
    if (p >= position) ++p;
  return add_position(index, table, position);
}

int pe_db_name_index_replaced(pe_db_name_index_t *index, const pe_vector_t *table, int position) {
  if (!index) return -1;
  drop_position(index, position);
  return add_position(index, table, position);
}

void pe_db_name_index_removed(pe_db_name_index_t *index, int position) {
  if (!index) return;
  drop_position(index, position);
  for (int &p : index->positions)
    if (p > position) --p;
}

void pe_db_name_index_cleared(pe_db_name_index_t *index) {
  if (index) index->positions.clear();
}

}  // extern "C"
