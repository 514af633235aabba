// Fixtures shared by vertex_description_test.cpp and vertex_description_concurrency_test.cpp.
#pragma once

#include "geometry/vertex_description.h"
#include "model/vertex_description_hash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;

using VD = Vertex_description;

using Designer = Vertex_description_designer;
