// Core of the projection drivers.
//
// Points go to the module in chunks, each kept in a small stack buffer as the
// caller gave it. When a module call fails (returns 0 or less while leaving
// points untouched), the untouched points of that chunk get their input values
// back exactly, points the module converted before failing are finished like
// any converted point (never "restored" with the inverse unit conversion,
// which would turn them into garbage), the remaining chunks are not touched,
// and the failure is logged. A point the module leaves non-finite is a NaN pair
// and is not counted.
#include "drivers/projection_driver.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numerics/math_constants.h"
#include "internal/numerics.h"
#include "pe/pe_errors.h"
#include "pe/pe_messages.h"

using namespace pe_math;

namespace pe_drv {

namespace {

constexpr int chunk = 256;

// The bit patterns, not the values: a NaN the module left is the same NaN.
bool same_bits(const double a[2], const double b[2]) {
  std::uint64_t x[2], y[2];
  std::memcpy(x, a, sizeof x);
  std::memcpy(y, b, sizeof y);
  return x[0] == y[0] && x[1] == y[1];
}

bool finite_pair(const double p[2]) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

void report_failure(const char *source, int converted, int n) {
  pe_err_fmt(nullptr, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_OPERATION_NOT_SUPPORTED,
             source ? source : "projection driver",
             "The projection failed after %d of %d points; the remaining points are unchanged", converted, n);
}

// What happened to one chunk.
struct Chunk_result {
  int converted;
  bool failed;
  int module_result;
};

// Sorts the points of a chunk after the module call. given: the points as the
// caller passed them (the value to restore); passed: the values handed to the
// module; finish converts a point into its final units.
template <typename Finish>
Chunk_result settle(double coord[][2], int m, const double given[][2], const double passed[][2], int r,
                    Finish finish) {
  Chunk_result out{0, false, r};
  if (r > 0) {
    // finish keeps a non-finite coordinate non-finite, so one test after it
    // sorts the points.
    for (int i = 0; i < m; ++i) {
      finish(coord[i]);
      if (finite_pair(coord[i])) {
        ++out.converted;
      } else {
        coord[i][0] = coord[i][1] = nan();
      }
    }
    return out;
  }
  // Converted nothing: either every point has no image, or the module failed.
  for (int i = 0; i < m; ++i) {
    bool had_value = finite_pair(passed[i]);
    if (had_value && same_bits(coord[i], passed[i])) {
      out.failed = true;
      coord[i][0] = given[i][0];
      coord[i][1] = given[i][1];
    } else if (finite_pair(coord[i])) {
      finish(coord[i]);
      if (finite_pair(coord[i])) {
        ++out.converted;
      } else {
        coord[i][0] = coord[i][1] = nan();
      }
    } else {
      coord[i][0] = coord[i][1] = nan();
    }
  }
  if (r < 0) out.failed = true;
  return out;
}

}  // namespace

int forward(const Projection_setup &s, int n, double coord[][2]) {
  if (n == 0) return s.forward(s.sphere, s.parm, 0, coord, s.ivals, s.dvals);
  const double fa = s.angular, fl = s.linear, fe = s.parm[0], fn = s.parm[1];
  // Metres, the common unit, divide by 1: the same values without the two
  // divisions a point.
  const bool metres = fl == 1.0;
  auto finish = [fe, fn, fl, metres](double p[2]) {
    if (metres) {
      p[0] += fe;
      p[1] += fn;
      return;
    }
    p[0] = (p[0] + fe) / fl;
    p[1] = (p[1] + fn) / fl;
  };
  // Latitudes beyond a pole project as the pole, and come back as the pole
  // when the projection fails.
  auto to_radians = [fa](const double p[2], double out[2]) {
    double y = p[1] * fa;
    out[0] = p[0] * fa;
    out[1] = y > half_pi ? half_pi : (y < -half_pi ? -half_pi : y);
  };
  int total = 0;
  for (int start = 0; start < n; start += chunk) {
    int m = n - start < chunk ? n - start : chunk;
    double(*c)[2] = coord + start;
    // Only the caller's points are kept on the way: the values handed to the
    // module and the clamped ones to restore are made again from them in the
    // rare chunk that fails.
    double given[chunk][2], passed[chunk][2];
    std::memcpy(given, c, sizeof(double[2]) * static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) to_radians(c[i], c[i]);
    int r = s.forward(s.sphere, s.parm, m, c, s.ivals, s.dvals);
    if (r <= 0) {
      for (int i = 0; i < m; ++i) {
        double y = given[i][1] * fa;
        to_radians(given[i], passed[i]);
        if (y > half_pi) {
          given[i][1] = half_pi / fa;
        } else if (y < -half_pi) {
          given[i][1] = -half_pi / fa;
        }
      }
    }
    Chunk_result cr = settle(c, m, given, passed, r, finish);
    total += cr.converted;
    if (cr.failed) {
      if (total > 0 || start > 0) report_failure(s.source, total, n);
      return total > 0 ? total : (r <= 0 ? r : 0);
    }
  }
  return total;
}

int inverse(const Projection_setup &s, int n, double coord[][2], double center) {
  if (n == 0) {
    int r = s.inverse(s.sphere, s.parm, 0, coord, s.ivals, s.dvals);
    return r;
  }
  const double fa = s.angular, fl = s.linear, fe = s.parm[0], fn = s.parm[1];
  const double c_rad = center * fa;
  const bool fold = !near_zero(c_rad);
  auto finish = [fa, c_rad, fold](double p[2]) {
    p[0] = (fold ? pe_delta_center(p[0], c_rad) : p[0]) / fa;
    p[1] = p[1] / fa;
  };
  int total = 0;
  for (int start = 0; start < n; start += chunk) {
    int m = n - start < chunk ? n - start : chunk;
    double(*c)[2] = coord + start;
    double given[chunk][2], passed[chunk][2];
    for (int i = 0; i < m; ++i) {
      given[i][0] = c[i][0];
      given[i][1] = c[i][1];
      c[i][0] = passed[i][0] = c[i][0] * fl - fe;
      c[i][1] = passed[i][1] = c[i][1] * fl - fn;
    }
    int r = s.inverse(s.sphere, s.parm, m, c, s.ivals, s.dvals);
    Chunk_result cr = settle(c, m, given, passed, r, finish);
    total += cr.converted;
    if (cr.failed) {
      if (total > 0 || start > 0) report_failure(s.source, total, n);
      return total > 0 ? total : (r <= 0 ? r : 0);
    }
  }
  return total;
}

}  // namespace pe_drv
