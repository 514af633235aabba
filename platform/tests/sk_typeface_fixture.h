// Fixtures shared by sk_typeface_test.cpp and sk_typeface_concurrency_test.cpp.
#pragma once

#include "platform/sk_canvas.h"
#include "platform/sk_typeface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Looks up the regular DejaVu Sans by name. A missing font is recorded as a failure but null is
// still returned, so callers assert before dereferencing.
inline std::shared_ptr<SkTypeface> sans()
{
  auto face = SkTypeface::CreateFromName("DejaVu Sans", SkTypeface::kNormal);
  EXPECT_TRUE(face) << "DejaVu Sans is a build dependency (fonts-dejavu-core)";
  return face;
}

} // namespace
