// Packs boxes into a new two-dimensional R*Tree: the boxes are ordered
// slice by slice (sorted on x into vertical slices, each slice on y), cut
// into full nodes, and the nodes' boxes are packed the same way level by
// level up to the root, which is node 1 and carries the tree's depth. The
// node, row-id and parent tables are then written as the R*Tree itself
// writes them, so that it reads, changes and checks the tree as its own.
#include "spatial_sql/rtree_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace Gavlin_spatial_sql {

namespace {

// The R*Tree keeps 32-bit floats, a minimum rounded down and a maximum up
// so that the stored box contains the given one.
constexpr double toward_zero = 1.0 - 1.0 / 8388608.0;
constexpr double away_from_zero = 1.0 + 1.0 / 8388608.0;

float rounded_down_(double d)
{
  float f = static_cast<float>(d);
  if (f > d)
    f = static_cast<float>(d * (d < 0 ? away_from_zero : toward_zero));
  return f;
}

float rounded_up_(double d)
{
  float f = static_cast<float>(d);
  if (f < d)
    f = static_cast<float>(d * (d < 0 ? toward_zero : away_from_zero));
  return f;
}

struct Cell {
  sqlite3_int64 id; // row id in a leaf, child node number above
  float box[4];     // min x, max x, min y, max y
};

void put_int64_(unsigned char* p, sqlite3_int64 value)
{
  const auto v = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i)
    p[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
}

void put_float_(unsigned char* p, float value)
{
  std::uint32_t v = 0;
  std::memcpy(&v, &value, 4);
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Orders cells so that each run of per_node cells is one compact node.
void order_for_packing_(std::vector<Cell>& cells, std::size_t per_node)
{
  const std::size_t nodes = (cells.size() + per_node - 1) / per_node;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  const std::size_t per_slice = slices * per_node;
  auto centre = [](const Cell& c, int axis) {
    return double(c.box[2 * axis]) + double(c.box[2 * axis + 1]);
  };
  std::sort(cells.begin(), cells.end(),
            [&](const Cell& a, const Cell& b) { return centre(a, 0) < centre(b, 0); });
  for (std::size_t start = 0; start < cells.size(); start += per_slice) {
    const auto end =
        cells.begin() + static_cast<std::ptrdiff_t>(std::min(cells.size(), start + per_slice));
    std::sort(cells.begin() + static_cast<std::ptrdiff_t>(start), end,
              [&](const Cell& a, const Cell& b) { return centre(a, 1) < centre(b, 1); });
  }
}

class Writer {
public:
  Writer(sqlite3* db, const wchar16* schema, const wchar16* name, std::size_t boxes)
      : db_(db), schema_(schema), name_(name)
  {
    leaf_of_.reserve(boxes);
  }
  ~Writer()
  {
    sqlite3_finalize(node_);
    sqlite3_finalize(rowid_);
    sqlite3_finalize(rowids_);
    sqlite3_finalize(parent_);
  }

  // Empties the tree's tables and learns its node size.
  int open(int* node_size)
  {
    static const char* const suffixes[3] = {"node", "rowid", "parent"};
    for (const char* suffix : suffixes) {
      int rc = run_("DELETE FROM \"%U\".\"%U_%s\"", suffix);
      if (rc != SQLITE_OK)
        return rc;
    }
    int rc = prepare_("INSERT INTO \"%U\".\"%U_node\" (nodeno, data) VALUES (?, ?)", &node_);
    if (rc == SQLITE_OK)
      rc = prepare_("INSERT INTO \"%U\".\"%U_rowid\" (rowid, nodeno) VALUES (?, ?)", &rowid_);
    if (rc == SQLITE_OK)
      rc =
          prepare_("INSERT INTO \"%U\".\"%U_parent\" (nodeno, parentnode) VALUES (?, ?)", &parent_);
    *node_size = node_size_;
    return rc;
  }

  int node(sqlite3_int64 number, const Cell* cells, std::size_t count, int depth, bool leaf)
  {
    std::vector<unsigned char> data(static_cast<std::size_t>(node_size_), 0);
    if (number == 1) {
      data[0] = static_cast<unsigned char>(depth >> 8);
      data[1] = static_cast<unsigned char>(depth);
    }
    data[2] = static_cast<unsigned char>(count >> 8);
    data[3] = static_cast<unsigned char>(count);
    for (std::size_t i = 0; i < count; ++i) {
      unsigned char* p = data.data() + 4 + 24 * i;
      put_int64_(p, cells[i].id);
      for (int k = 0; k < 4; ++k)
        put_float_(p + 8 + 4 * k, cells[i].box[k]);
    }
    sqlite3_bind_int64(node_, 1, number);
    sqlite3_bind_blob(node_, 2, data.data(), node_size_, SQLITE_STATIC);
    int rc = step_(node_);
    if (leaf) {
      for (std::size_t i = 0; i < count; ++i)
        leaf_of_.emplace_back(cells[i].id, number);
      return rc;
    }
    for (std::size_t i = 0; i < count && rc == SQLITE_OK; ++i) {
      sqlite3_bind_int64(parent_, 1, cells[i].id);
      sqlite3_bind_int64(parent_, 2, number);
      rc = step_(parent_);
    }
    return rc;
  }

  // Writes the row-id table: the leaf of every box, in the order of the
  // row ids, so that each row is appended to the table's last page and
  // leaves it full, and many rows to a statement run, so that one row
  // costs an insert and not a statement's start and end.
  int finish()
  {
    std::sort(leaf_of_.begin(), leaf_of_.end());
    std::size_t done = 0;
    int rc = SQLITE_OK;
    if (leaf_of_.size() >= rows_per_insert) {
      std::string sql = "INSERT INTO \"%U\".\"%U_rowid\" (rowid, nodeno) VALUES (?, ?)";
      for (std::size_t i = 1; i < rows_per_insert; ++i)
        sql += ", (?, ?)";
      rc = prepare_(sql.c_str(), &rowids_);
      for (; rc == SQLITE_OK && leaf_of_.size() - done >= rows_per_insert;
           done += rows_per_insert) {
        for (std::size_t i = 0; i < rows_per_insert; ++i) {
          sqlite3_bind_int64(rowids_, static_cast<int>(2 * i + 1), leaf_of_[done + i].first);
          sqlite3_bind_int64(rowids_, static_cast<int>(2 * i + 2), leaf_of_[done + i].second);
        }
        rc = step_(rowids_);
      }
    }
    for (; rc == SQLITE_OK && done < leaf_of_.size(); ++done) {
      sqlite3_bind_int64(rowid_, 1, leaf_of_[done].first);
      sqlite3_bind_int64(rowid_, 2, leaf_of_[done].second);
      rc = step_(rowid_);
    }
    return rc;
  }

private:
  int build_(const char* tmpl, const char* suffix, db_wide_buffer* sql)
  {
    return (suffix != nullptr ? VMS_wsprintf(sql, tmpl, schema_, name_, suffix)
                              : VMS_wsprintf(sql, tmpl, schema_, name_)) == 0
               ? SQLITE_OK
               : SQLITE_NOMEM;
  }
  int prepare_(const char* tmpl, sqlite3_stmt** stmt)
  {
    db_wide_buffer sql;
    int rc = build_(tmpl, nullptr, &sql);
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare16_v2(db_, db_wide_buffer_text(&sql), -1, stmt, nullptr);
    db_wide_buffer_free(&sql);
    return rc;
  }
  // The node size is that of the root the R*Tree made when it was created.
  int run_(const char* tmpl, const char* suffix)
  {
    db_wide_buffer sql;
    int rc = SQLITE_OK;
    if (node_size_ == 0) {
      rc = build_("SELECT length(data) FROM \"%U\".\"%U_node\" WHERE nodeno = 1", nullptr, &sql);
      sqlite3_stmt* size = nullptr;
      if (rc == SQLITE_OK)
        rc = sqlite3_prepare16_v2(db_, db_wide_buffer_text(&sql), -1, &size, nullptr);
      db_wide_buffer_free(&sql);
      if (rc == SQLITE_OK) {
        rc = sqlite3_step(size);
        node_size_ = rc == SQLITE_ROW ? sqlite3_column_int(size, 0) : 0;
        rc = node_size_ >= 4 + 24 * 2 ? SQLITE_OK : SQLITE_CORRUPT;
      }
      sqlite3_finalize(size);
      if (rc != SQLITE_OK)
        return rc;
    }
    rc = build_(tmpl, suffix, &sql);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec16_(db_wide_buffer_text(&sql));
    db_wide_buffer_free(&sql);
    return rc;
  }
  int sqlite3_exec16_(const wchar16* text)
  {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare16_v2(db_, text, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    sqlite3_finalize(stmt);
    return rc;
  }
  int step_(sqlite3_stmt* stmt)
  {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
  }

  sqlite3* db_;
  const wchar16* schema_;
  const wchar16* name_;
  int node_size_ = 0;
  sqlite3_stmt* node_ = nullptr;
  sqlite3_stmt* rowid_ = nullptr;
  sqlite3_stmt* parent_ = nullptr;
  // Rows of the row-id table a statement of many rows takes: few enough
  // parameters for any SQLite build.
  static constexpr std::size_t rows_per_insert = 128;
  sqlite3_stmt* rowids_ = nullptr;
  // (row id, leaf node) of every box written so far.
  std::vector<std::pair<sqlite3_int64, sqlite3_int64>> leaf_of_;
};

std::uint32_t get_u32_(const unsigned char* p)
{
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

float get_float_(const unsigned char* p)
{
  const std::uint32_t v = get_u32_(p);
  float f = 0;
  std::memcpy(&f, &v, 4);
  return f;
}

} // namespace

int db_rtree_search(sqlite3* db, const char* schema, const char* name, double min_x, double max_x,
                    double min_y, double max_y, std::vector<sqlite3_int64>* ids)
{
  const std::string node_table = std::string(name) + "_node";
  sqlite3_blob* blob = nullptr;
  int rc = sqlite3_blob_open(db, schema, node_table.c_str(), "data", 1, 0, &blob);
  if (rc != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return rc;
  }
  const int size = sqlite3_blob_bytes(blob);
  std::vector<unsigned char> node(static_cast<std::size_t>(size > 4 ? size : 4));
  // Nodes still to read, each with its height above the leaves; a child is
  // always one lower, so even a damaged tree is read to an end.
  std::vector<std::pair<sqlite3_int64, int>> pending;
  bool first = true;
  pending.push_back({1, 0});
  while (rc == SQLITE_OK && !pending.empty()) {
    const auto [number, given_height] = pending.back();
    pending.pop_back();
    if (!first)
      rc = sqlite3_blob_reopen(blob, number);
    if (rc == SQLITE_OK && sqlite3_blob_bytes(blob) != size)
      rc = SQLITE_CORRUPT;
    if (rc == SQLITE_OK)
      rc = sqlite3_blob_read(blob, node.data(), size, 0);
    if (rc != SQLITE_OK)
      break;
    const int height = first ? (node[0] << 8 | node[1]) : given_height;
    first = false;
    const int count = node[2] << 8 | node[3];
    if (size < 4 + 24 * count || height > 40) {
      rc = SQLITE_CORRUPT;
      break;
    }
    for (int i = 0; i < count; ++i) {
      const unsigned char* cell = node.data() + 4 + 24 * i;
      if (double(get_float_(cell + 8)) > max_x || double(get_float_(cell + 12)) < min_x ||
          double(get_float_(cell + 16)) > max_y || double(get_float_(cell + 20)) < min_y)
        continue;
      const auto id =
          static_cast<sqlite3_int64>((std::uint64_t(get_u32_(cell)) << 32) | get_u32_(cell + 4));
      if (height == 0)
        ids->push_back(id);
      else
        pending.push_back({id, height - 1});
    }
  }
  sqlite3_blob_close(blob);
  return rc;
}

bool db_rtree_can_pack(sqlite3* db, const std::vector<rtree_entry>& entries)
{
  int defensive = 1;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive) != SQLITE_OK ||
      defensive != 0)
    return false;
  for (const rtree_entry& e : entries) {
    // Comparisons with NaN are false: such a box is refused here.
    if (!(e.min_x <= e.max_x) || !(e.min_y <= e.max_y))
      return false;
  }
  return true;
}

int db_rtree_pack(sqlite3* db, const wchar16* schema, const wchar16* name,
                  std::vector<rtree_entry>& entries)
{
  Writer writer(db, schema, name, entries.size());
  int node_size = 0;
  int rc = writer.open(&node_size);
  if (rc != SQLITE_OK)
    return rc;
  const auto per_node = static_cast<std::size_t>((node_size - 4) / 24);

  std::vector<Cell> cells;
  cells.reserve(entries.size());
  for (const rtree_entry& e : entries)
    cells.push_back({e.id,
                     {rounded_down_(e.min_x), rounded_up_(e.max_x), rounded_down_(e.min_y),
                      rounded_up_(e.max_y)}});
  std::vector<rtree_entry>().swap(entries);

  int depth = 0;
  sqlite3_int64 next_node = 2;
  while (cells.size() > per_node) {
    order_for_packing_(cells, per_node);
    std::vector<Cell> parents;
    parents.reserve(cells.size() / per_node + 1);
    for (std::size_t start = 0; start < cells.size() && rc == SQLITE_OK; start += per_node) {
      const std::size_t count = std::min(per_node, cells.size() - start);
      const Cell* run = cells.data() + start;
      Cell parent{next_node++, {run[0].box[0], run[0].box[1], run[0].box[2], run[0].box[3]}};
      for (std::size_t i = 1; i < count; ++i) {
        parent.box[0] = std::min(parent.box[0], run[i].box[0]);
        parent.box[1] = std::max(parent.box[1], run[i].box[1]);
        parent.box[2] = std::min(parent.box[2], run[i].box[2]);
        parent.box[3] = std::max(parent.box[3], run[i].box[3]);
      }
      rc = writer.node(parent.id, run, count, 0, depth == 0);
      parents.push_back(parent);
    }
    if (rc != SQLITE_OK)
      return rc;
    cells.swap(parents);
    ++depth;
  }
  rc = writer.node(1, cells.data(), cells.size(), depth, depth == 0);
  return rc == SQLITE_OK ? writer.finish() : rc;
}

} // namespace Gavlin_spatial_sql
