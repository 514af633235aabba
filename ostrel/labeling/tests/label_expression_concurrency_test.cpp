// Label expressions: the edge table (parse errors, types, prefix signs,
// functions), FORMATDATETIME's pattern rewriting and dates, and agreement
// with Python for arithmetic and ROUND and with date(1) for dates
// (tests/data, made by tests/tools/make_expression_cases.py).
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in label_expression_test.cpp.

#include <gtest/gtest.h>

#include "label_expression_fixture.h"

using Wexo_ostrel::Map_renderer::Variant;

TEST(Label_expression_concurrency, one_expression_on_many_threads)
{
  L::Label_expression_ e("UCASE([NAME]) CONCAT \" \" CONCAT ROUND([V], 2) CONCAT \" \" CONCAT "
                         "FORMATDATETIME([D], \"yyyy\")");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const L::Attribute_map a = {
            {"NAME", Variant("elm")}, {"V", Variant(t + 0.125)}, {"D", date_ms(951782400000.0)}};
        // t + 0.125 is exact, so it rounds half to even.
        if (e.eval(a).value_as_string() != "ELM " + std::to_string(t) + ".12 2000")
          ++wrong;
      }
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(0, wrong.load());
}
