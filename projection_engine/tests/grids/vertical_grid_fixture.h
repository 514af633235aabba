// Fixtures shared by vertical_grid_test.cpp and vertical_grid_concurrency_test.cpp.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "grid_files.h"
#include "grids/vertical_formats.h"
#include "pe/pe.h"

namespace {

using pe_test::Data_home;

using pe_test::file_bytes;

using pe_test::text_of;

using pe_test::Vertical_grid;

constexpr double kDeg = 0.017453292519943295;

const char *kGcs =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

const char *kVcs =
    "VERTCS[\"V\",VDATUM[\"D\"],PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],UNIT["
    "\"Meter\",1.0]]";

// A vertical transformation by one method on one dataset, its constants
// loaded, deleted at scope end.
struct Vertical {
  pe_verttran_t *t = nullptr;
  const pe_vtm_vector_t *r = nullptr;
  int status = 0;
  Vertical(const char *method, const std::string &dataset, int in_memory, int interpolation = 0) {
    std::string text =
        std::string("VERTTRAN[\"VT\",") + kGcs + "," + kVcs + "," + kVcs + ",VTMETHOD[\"" + method + "\"]";
    // VTGridFile needs its interpolation type; the others take it when given.
    if (!interpolation && std::string(method) == "VTGridFile") interpolation = 2;
    if (interpolation) text += ",PARAMETER[\"Interpolation_Type\"," + std::to_string(interpolation) + "]";
    text += ",PARAMETER[\"Dataset_" + dataset + "\",0]]";
    t = pe_verttran_from_string(text.c_str());
    r = pe_vtmethlist_from_name(method);
    if (t) status = pe_verttran_load_constants(t, in_memory) == 1 ? 1 : pe_verttran_constants_status(t);
  }
  ~Vertical() { pe_verttran_del(t); }
  const pe_vtm_hdr_t *grid() const { return pe_vtm_hdr_of(t); }
  // Heights after the forward (direction 0) or inverse change; -1 where the
  // point was not counted.
  int run(int direction, double lon, double lat, double &z) const {
    double xy[1][2] = {{lon, lat}};
    const auto f = direction == 0 ? r->forward : r->inverse;
    return f(t, nullptr, kDeg, 0, 1, 1, nullptr, 1, xy, &z);
  }
};

}  // namespace
