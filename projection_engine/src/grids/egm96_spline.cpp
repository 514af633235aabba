// The EGM96 natural-spline height change: the quarter-degree geoid is
// sampled on a coarser lattice (every 2, 4 or 8 nodes, finer in the regions
// of steep geoid listed below and nearer the equator) and the four lattice
// nodes around a point are blended with smoothstep weights.
#include <cmath>

#include "grids/vertical_formats.h"

namespace {

// Bounds in degrees, with longitudes running from 0 to 360. lattice_step takes the lower bounds as
// inside and the upper ones as outside, so latitude 75.5 is no longer in the first box.
struct Region {
  double lat_min, lat_max, lon_min, lon_max;
};

// Where the global quarter-degree grid is sampled every second node.
const Region kFineRegions[] = {
    {74.5, 75.5, 273.5, 280}, {66.5, 67.5, 293.5, 295}, {62.5, 64, 133, 136.5},   {60.5, 61.5, 208.5, 210},
    {60.5, 61, 219, 220.5},   {51, 53, 172, 174.5},     {52, 53, 192.5, 194},     {51, 52, 188.5, 191},
    {50, 52, 178, 182.5},     {43, 46, 148, 153.5},     {43, 45, 84, 89.5},       {40, 41, 70.5, 72},
    {36.5, 37, 78.5, 79},     {36, 37, 348, 349.5},     {35, 36, 171, 172.5},     {34, 35, 140.5, 142},
    {29.5, 31, 78.5, 81},     {28.5, 30, 81.5, 83},     {26.5, 30, 142, 143.5},   {26, 29, 91.5, 96},
    {27.5, 29, 84, 86.5},     {28, 29, 342.5, 344},     {26.5, 28, 88.5, 90},     {25, 26, 189, 190.5},
    {23, 24, 195, 196.5},     {21, 21.5, 204, 204.5},   {20, 21, 283.5, 288},     {18.5, 20.5, 204, 205.5},
    {18, 20, 291, 296.5},     {17, 18, 298, 299.5},     {15, 16, 122, 123.5},     {12, 14, 144.5, 147},
    {11, 12, 141.5, 144},     {9.5, 11.5, 125, 127.5},  {10, 11, 286, 287.5},     {6, 9.5, 287, 289.5},
    {5, 7, 124, 128.5},       {-1, 1, 125, 128.5},      {-3, -1.5, 281, 282.5},   {-7, -5, 150.5, 155},
    {-8, -7, 107, 108.5},     {-9, -7, 147, 149.5},     {-11, -10, 161.5, 163},   {-14.5, -13.5, 166, 167.5},
    {-18.5, -17, 186.5, 188}, {-20.5, -20, 168, 169.5}, {-23, -20, 184.5, 187},   {-27, -24, 288, 290.5},
    {-53, -52, 312, 313.5},   {-56, -55, 333, 334.5},   {-61.5, -60, 312.5, 317}, {-61.5, -60.5, 300.5, 303},
    {-73, -72, 24.5, 26},
};

// Only a grid with exactly these bounds and spacing uses the regions and latitude bands; type 12
// on another grid gets one step from its spacing. The constants are exact in binary, so plain
// equality works.
bool global_quarter_degree(const pe_vtm_hdr_t *h) {
  return h->lat_min == -90 && h->lat_max == 90 && h->lon_min == 0 && h->lon_max == 360 &&
         h->delta_lat == 0.25 && h->delta_lon == 0.25;
}

int lattice_step(double lam, double phi) {
  for (const Region &r : kFineRegions)
    if (r.lat_min <= phi && phi < r.lat_max && r.lon_min <= lam && lam < r.lon_max) return 2;
  // Away from the listed regions latitude 59.9 gets 4 nodes, which is one degree, while 60 gets 8
  // nodes, or two degrees.
  return -60 <= phi && phi < 60 ? 4 : 8;
}

// The range test comes before the cast, because converting NaN or a value too large for int is
// undefined; both give 1 here, so a step is never 0 when it divides.
int at_least_one(double v) {
  const int n = v >= 1 && v < 1e6 ? static_cast<int>(v) : 1;
  return n < 1 ? 1 : n;
}

// A node value, the rows in memory from the south and in the file from
// the north.
bool node(const pe_vtm_hdr_t *h, int row, int col, double &v) {
  if (h->data) {
    v = h->data[static_cast<size_t>(row) * h->ncols + col];
    return true;
  }
  // Row 0 is the southernmost and thus the last record: in a grid of 721 rows it lies 720 records
  // past the header.
  const int64_t at =
      static_cast<int64_t>(h->hdrlen) + 4LL * col + static_cast<int64_t>(h->reclen) * (h->nrows - 1 - row);
  float f;
  if (!pe_vtm_impl::read_values(h, at, 1, &f)) return false;
  v = f;
  return true;
}

}  // namespace

extern "C" {

int pe_vtm_egm96_ns_transform(const pe_verttran_t *tran, double factor, double lon_offset, double k1,
                              double k2, int direction, int n, double coord[][2], double *heights) {
  const pe_vtm_hdr_t *h = pe_vtm_hdr_of(tran);
  if (!h || !coord || !heights || n < 1) return 0;
  double s;
  if (!pe_vtm_impl::mode_sign(h, s)) return 0;
  const int type = h->interpolation;
  if (type != 2 && type != 12) return 0;
  const bool global = global_quarter_degree(h);
  int done = 0;
  for (int i = 0; i < n; ++i) {
    double lam, phi;
    if (!pe_vtm_impl::grid_point(h, factor, lon_offset, coord[i], lam, phi)) continue;
    const double u = (lam - h->lon_min) / h->delta_lon, g = (phi - h->lat_min) / h->delta_lat;
    const int iu = static_cast<int>(std::fmin(u, h->ncols - 1)),
              ig = static_cast<int>(std::fmin(g, h->nrows - 1));
    int cstep = 1, rstep = 1;
    if (type == 12) {
      if (global) {
        cstep = rstep = lattice_step(lam, phi);
      } else {
        // Rounds the number of nodes in a quarter degree: a spacing of 0.05 gives 5.5 and so 5
        // nodes, one of 0.5 gives exactly 1.
        cstep = at_least_one(0.25 / h->delta_lon + 0.5);
        rstep = at_least_one(0.25 / h->delta_lat + 0.5);
      }
    }
    // Rounds down to a lattice node: column 10 with a step of 4 gives 8, and a point at 10.5 then
    // has the fraction (10.5 - 8) / 4 = 0.625.
    const int e = cstep * (iu / cstep), d = rstep * (ig / rstep);
    const int e2 = (e + cstep) % h->ncols;
    // Where no lattice row lies to the north, the southern row serves as both, so the cell still
    // has four nodes.
    const int d2 = d + rstep < h->nrows ? d + rstep : d;
    double w[4];
    if (!node(h, d, e, w[0]) || !node(h, d, e2, w[1]) || !node(h, d2, e, w[2]) || !node(h, d2, e2, w[3]))
      continue;
    const double hgt = pe_vtm_interpolate(type, (u - e) / cstep, (g - d) / rstep, w);
    // Direction 0 adds the signed grid height, any other value takes it off. With k1 and k2 each 1
    // or -1 the second form undoes the first, since their squares are 1.
    heights[i] = direction == 0 ? k2 * (s * hgt + k1 * heights[i]) : k1 * (k2 * heights[i] - s * hgt);
    ++done;
  }
  return done;
}

}  // extern "C"
