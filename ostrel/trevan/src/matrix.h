// Cost matrices between stops: a full row-major table for small stop sets
// and a map of the cells that were set for large ones whose matrix is
// mostly without paths. Every cell never set reads as the default value;
// the sequencing uses the largest finite double there, meaning no path.
#pragma once

#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

template <class T>
class Matrix {
public:
  Matrix(int rows, int columns, const T& default_value)
      : rows_(rows), columns_(columns), default_value_(default_value)
  {
  }
  virtual ~Matrix() = default;

  // Rows and columns are the caller's to keep in range.
  virtual const T& get_value(int row, int column) const = 0;
  virtual void set_value(int row, int column, const T& value) = 0;

  int get_row_count() const { return rows_; }
  int get_column_count() const { return columns_; }
  const T& default_value() const { return default_value_; }

private:
  int rows_;
  int columns_;

protected:
  T default_value_;
};

template <class T>
class Dense_matrix final : public Matrix<T> {
public:
  Dense_matrix(int rows, int columns, const T& default_value)
      : Matrix<T>(rows, columns, default_value),
        values_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), default_value)
  {
  }

  const T& get_value(int row, int column) const override { return values_[at_(row, column)]; }
  void set_value(int row, int column, const T& value) override
  {
    values_[at_(row, column)] = value;
  }

  // The row-major table, entry (row, column) at row * columns + column.
  const std::vector<T>& values() const { return values_; }

private:
  std::size_t at_(int row, int column) const
  {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(this->get_column_count()) +
           static_cast<std::size_t>(column);
  }

  std::vector<T> values_;
};

template <class T>
class Sparse_matrix final : public Matrix<T> {
public:
  Sparse_matrix(int rows, int columns, const T& default_value)
      : Matrix<T>(rows, columns, default_value)
  {
  }

  const T& get_value(int row, int column) const override
  {
    const auto r = entries_.find(row);
    if (r == entries_.end())
      return this->default_value_;
    const auto c = r->second.find(column);
    return c == r->second.end() ? this->default_value_ : c->second;
  }
  void set_value(int row, int column, const T& value) override { entries_[row][column] = value; }

private:
  std::unordered_map<int, std::unordered_map<int, T>> entries_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
