// Fixtures shared by ntv2_transform_test.cpp and ntv2_transform_concurrency_test.cpp.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "grid_files.h"
#include "grids/ntv2_transform.h"
#include "pe/pe_object.h"

namespace {

using pe_test::Data_home;

using pe_test::Ntv2_file;

using pe_test::Ntv2_subgrid;

// Radians per degree: the tests multiply degrees by it before a shift and divide by it after.
constexpr double kDeg = 0.017453292519943295;

// A file loaded into a constants container, unloaded at scope end.
struct Loaded {
  pe_constants_t *c = pe_constants_new();
  int status;
  Loaded(const std::string &name, int in_memory, const pe_gcs_extent_t *extent = nullptr) {
    pe_ntv2_t *h = pe_ntv2_open(name.c_str(), 1);
    // A failed open gives -1 without a load, so tests check for 1 before they use grid().
    status = h ? pe_ntv2_load(c, h, in_memory, extent) : -1;
  }
  ~Loaded() {
    // Unloading takes the container, so it has to come before the container's deletion.
    pe_ntv2_unload(c);
    pe_constants_del(c);
  }
  pe_ntv2_t *grid() const { return static_cast<pe_ntv2_t *>(pe_constants_data(c)); }
};

inline void save(const Data_home &home, const Ntv2_file &f, const std::string &name) {
  // ASSERT_TRUE returns from this helper alone, which must therefore be void; the calling test
  // runs on.
  ASSERT_TRUE(f.bytes().save(home.path("ntv2", name + ".gsb")));
}

}  // namespace
