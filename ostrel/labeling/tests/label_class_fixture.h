// Fixtures shared by label_class_test.cpp and label_class_concurrency_test.cpp.
#pragma once

#include "label_fakes.h"

#include "common/json_exception.h"
#include "labeling/label_class_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace L = Wexo_ostrel::Labeling;

using label_fakes::Fake_symbol;
