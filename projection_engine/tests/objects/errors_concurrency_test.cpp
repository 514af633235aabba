// Error records, message texts, the callback and the log.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in errors_test.cpp.
#include "pe/pe_units.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Reports come from any thread while another sets and clears the callback:
// every report the callback sees is whole, and the first message text is
// looked up in one language whichever thread asks first.
void count_report(void *user, const pe_errext_t *report) {
  if (report->number == 320) static_cast<std::atomic<int> *>(user)->fetch_add(1);
}

TEST(PeErrors_concurrency, ReportsFromManyThreadsWhileTheCallbackChanges) {
  std::atomic<int> seen{0};
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    while (!stop) {
      pe_msg_setrtn(&seen, 4, 8, count_report);
      pe_msg_setrtn(nullptr, 0, 0, nullptr);
    }
  });
  std::vector<std::thread> reporters;
  for (int t = 0; t < 4; ++t) {
    reporters.emplace_back([] {
      char text[PE_ERR_TEXT_LEN];
      for (int i = 0; i < 2000; ++i) {
        pe_errext_t err;
        pe_err_clear(&err);
        pe_err_set(&err, 4, 8, 320, "f");
        EXPECT_EQ(err.number, 320);
        pe_err_num_to_str(text, 320);
      }
    });
  }
  for (auto &r : reporters) r.join();
  stop = true;
  setter.join();
  pe_msg_setrtn(&seen, 4, 8, count_report);
  pe_err_set(nullptr, 4, 8, 320, "f");
  pe_msg_setrtn(nullptr, 0, 0, nullptr);
  EXPECT_GE(seen.load(), 1);
}

}  // namespace
