// Cost matrices: cells never set read as the default, the dense table is
// row-major, and the sparse one answers untouched rows and columns alike.
#include "matrix.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using Wexo_ostrel::Trevan::Details::Dense_matrix;
using Wexo_ostrel::Trevan::Details::Matrix;
using Wexo_ostrel::Trevan::Details::Sparse_matrix;

TEST(Cost_matrix, a_dense_matrix_is_row_major_and_starts_at_its_default)
{
  Dense_matrix<double> matrix(3, 2, DBL_MAX);
  EXPECT_EQ(matrix.get_row_count(), 3);
  EXPECT_EQ(matrix.get_column_count(), 2);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(matrix.get_value(r, c), DBL_MAX);
  matrix.set_value(2, 1, 5.0);
  EXPECT_EQ(matrix.values()[5], 5.0);
  matrix.set_value(1, 0, 7.0);
  EXPECT_EQ(matrix.values()[2], 7.0);
  EXPECT_EQ(matrix.get_value(2, 1), 5.0);
}

TEST(Cost_matrix, a_sparse_matrix_answers_the_default_for_every_cell_not_set)
{
  Sparse_matrix<double> sparse(4, 4, DBL_MAX);
  Matrix<double>& matrix = sparse;
  matrix.set_value(1, 2, 3.0);
  EXPECT_EQ(matrix.get_value(1, 2), 3.0);
  EXPECT_EQ(matrix.get_value(1, 3), DBL_MAX);
  EXPECT_EQ(matrix.get_value(0, 2), DBL_MAX);
  matrix.set_value(1, 2, 4.0);
  EXPECT_EQ(matrix.get_value(1, 2), 4.0);
  EXPECT_EQ(matrix.get_row_count(), 4);
}

} // namespace
