// A writer killed while it updates rows: the file it leaves holds every row
// of one call at one committed state, never a call half written. The writer
// is a forked child that updates the wells over and over, each call giving
// every row the call's number; the test kills it at a random moment.
#include "gdb_test_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

using namespace Gavlin;

namespace {

class Update_crash : public gdb_test::Wells_geodatabase {};

const QList<qint64> well_ids = {1, 2, 3, 4, 5, 6, 7, 8};

// The child's loop: never returns. Each committed call is told to the
// parent with a byte on the pipe.
[[noreturn]] void update_until_killed(const std::string& file, int tell)
{
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
  if (!table)
    _exit(2);
  // Bounded, should the parent never kill it.
  for (int call = 1; call < 100000; ++call) {
    std::vector<std::unique_ptr<Feature>> owned;
    QList<Feature*> features;
    for (int i = 0; i < well_ids.size(); ++i) {
      owned.push_back(std::make_unique<Feature>());
      owned.back()->setAttributes({{"Depth", static_cast<double>(call)}});
      features.append(owned.back().get());
    }
    if (!table->updateFeatures(well_ids, features))
      _exit(3);
    const char byte = 1;
    if (write(tell, &byte, 1) != 1)
      _exit(4);
  }
  _exit(0);
}

// The depths of the wells in id order; NaN for a NULL depth.
std::vector<double> depths(const std::string& file)
{
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
  std::vector<double> out;
  if (!table)
    return out;
  for (qint64 id : well_ids) {
    std::unique_ptr<Feature> well(table->feature(id));
    const QVariant depth = well ? well->attributeValue("Depth") : QVariant();
    out.push_back(depth.isValid() ? depth.toDouble() : std::nan(""));
  }
  return out;
}

TEST_F(Update_crash, a_killed_writer_leaves_each_call_whole)
{
  wells_.reset();
  cache_.reset();
  std::mt19937 random(183);
  for (int run = 0; run < 10; ++run) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      update_until_killed(file_, pipe_ends[1]);
    }
    close(pipe_ends[1]);
    // The first committed call, within a generous deadline, then a random
    // moment among the calls after it.
    pollfd ready{pipe_ends[0], POLLIN, 0};
    const bool started = poll(&ready, 1, 60000) == 1;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 50000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipe_ends[0]);
    ASSERT_TRUE(started) << "run " << run << ": the writer never committed a call";
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << ": the writer stopped by itself, status " << status;

    // A call was committed before the kill: every row holds the number of
    // the last committed one.
    const std::vector<double> after = depths(file_);
    ASSERT_EQ(after.size(), static_cast<std::size_t>(well_ids.size())) << "run " << run << ": the file no longer opens";
    EXPECT_GE(after.front(), 1) << "run " << run;
    for (std::size_t i = 1; i < after.size(); ++i)
      EXPECT_EQ(after[i], after.front()) << "run " << run << ": well " << well_ids.at(static_cast<int>(i))
                                         << " is of another call than well 1";
  }
}

} // namespace
