// Horizon arrays: one block of records, each with its own vertex array, all
// from the engine's allocator so that callers free them with pe_horizon_del.
#include "horizons/horizon_support.h"

#include <cstring>

#include "pe/pe_memory.h"

extern "C" {

pe_horizon_t *pe_horizon_allocate(int n) {
  if (n < 1) return nullptr;
  auto *h = static_cast<pe_horizon_t *>(pe_allocate_rtn(sizeof(pe_horizon_t) * static_cast<size_t>(n)));
  if (!h) return nullptr;
  std::memset(h, 0, sizeof(pe_horizon_t) * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) h[i].nump = n;
  return h;
}

void pe_horizon_del(pe_horizon_t *horizon) {
  if (!horizon) return;
  for (int i = 0; i < horizon[0].nump; ++i) pe_deallocate_rtn(horizon[i].coord);
  pe_deallocate_rtn(horizon);
}

}  // extern "C"

namespace pe_hzn {

pe_horizon_t *single(int kind, int inclusive, int replicate, int size) {
  if (size < 1) return nullptr;
  pe_horizon_t *h = pe_horizon_allocate(1);
  if (!h) return nullptr;
  h->coord = static_cast<double *>(pe_allocate_rtn(sizeof(double) * 2 * static_cast<size_t>(size)));
  if (!h->coord) {
    pe_horizon_del(h);
    return nullptr;
  }
  h->kind = kind;
  h->inclusive = inclusive;
  h->replicate = replicate;
  h->size = size;
  return h;
}

bool set_ring(pe_horizon_t &r, const double *v, int n, int inclusive, int replicate) {
  r.kind = PE_HORIZON_POLYGON;
  r.inclusive = inclusive;
  r.replicate = replicate;
  r.size = n;
  r.coord = static_cast<double *>(pe_allocate_rtn(sizeof(double) * 2 * static_cast<size_t>(n)));
  if (!r.coord) return false;
  std::memcpy(r.coord, v, sizeof(double) * 2 * static_cast<size_t>(n));
  return true;
}

bool set_line(pe_horizon_t &r, double x0, double y0, double x1, double y1, int replicate) {
  const double v[4] = {x0, y0, x1, y1};
  if (!set_ring(r, v, 2, 1, replicate)) return false;
  r.kind = PE_HORIZON_LINE;
  return true;
}

pe_horizon_t *envelope(double x0, double y0, double x1, double y1, int replicate) {
  pe_horizon_t *h = single(PE_HORIZON_ENVELOPE, 1, replicate, 2);
  if (!h) return nullptr;
  h->coord[0] = x0;
  h->coord[1] = y0;
  h->coord[2] = x1;
  h->coord[3] = y1;
  return h;
}

int step_count(double span, double step) {
  // A step that is not a positive finite number of at most a full turn, or
  // a count that would not fit, makes no outline.
  if (!(step > 0.0) || !(step <= 360.0) || !std::isfinite(span) || span < 0.0) return -1;
  const double x = span / step + 0.5;
  if (!(x < 1e7)) return -1;
  return static_cast<int>(x);
}

}  // namespace pe_hzn

namespace pe_hzn {

pe_horizon_t *project(const pe_prj_vector_t &module, const double sphere[2], const double parm[PE_PARM_MAX],
                      pe_horizon_t *h) {
  if (!h) return nullptr;
  if (!module.forward) {
    pe_horizon_del(h);
    return nullptr;
  }
  for (int r = 0; r < h[0].nump; ++r)
    if (h[r].size > 0)
      module.forward(sphere, parm, h[r].size, reinterpret_cast<double(*)[2]>(h[r].coord), nullptr, nullptr);
  return h;
}

}  // namespace pe_hzn

namespace pe_hzn {

int option_value(double slot, int other) {
  const double v = slot + 0.001;
  // Converting NaN or a value beyond the int range is undefined.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return other;
  return static_cast<int>(v);
}

}  // namespace pe_hzn
