// The tile relay's bookkeeping against scripted answers: what is sent to
// the network thread, what reaches the core, and the progress it reports.
#include "torvik_tiled_map_service_layer_impl.h"
#include "qt_wait_until.h"

#include "qt_api/torvik_tiled_map_service_layer.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what would reach the core's set_tile.
class Recording_impl : public Gavlin::Torvik_tiled_map_service_layer_impl {
public:
  struct Delivery {
    int level, col, row, size;
    bool operator==(const Delivery& o) const
    {
      return level == o.level && col == o.col && row == o.row && size == o.size;
    }
  };

  // Returns a copy made under the lock, so comparing it does not race with a delivery from another
  // thread.
  std::vector<Delivery> deliveries()
  {
    QMutexLocker lock(&mutex_);
    return deliveries_;
  }
  using Gavlin::Torvik_tiled_map_service_layer_impl::on_request_tile_async;
  QString no_data_etag() const { return no_data_etag_; }
  void set_hide_no_data(bool hide) { hide_no_data_tiles_ = hide; }

protected:
  // Keeps the size in place of the bytes, so a tile settled as empty shows up as size 0. The base
  // is not called, so nothing goes on to a core layer.
  void deliver_to_core(int level, int col, int row, const QByteArray& data) override
  {
    QMutexLocker lock(&mutex_);
    deliveries_.push_back({level, col, row, data.size()});
  }

private:
  QMutex mutex_;
  std::vector<Delivery> deliveries_;
};

// Only the column varies between steps; the runner fixes level 3 and row 1. The bytes matter to an
// answer step alone, as a failure is sent with an empty array.
struct Step {
  enum Kind { request, answer, fail, cancel } kind;
  int col;
  QByteArray bytes = QByteArray();
};

struct Relay_case {
  const char* name;
  bool initialized;
  std::vector<Step> steps;
  // The cases expect a 1 for a request that was sent and a 5 for a cancel that was passed on.
  std::vector<int> sent_statuses; // of the tile messages, in order
  std::vector<Recording_impl::Delivery> deliveries;
  // Percentages in the order reported. With two tiles requested, cancelling one gives 50 and
  // answering the other 100; the late answer to the cancelled one adds no entry.
  std::vector<int> progress;
  int pending_after;
};

const QByteArray tile_bytes("tile-bytes");
const QByteArray json_error(R"({"error":{"code":500,"message":"x"}})");

// Level and row must match those the tests request, or the answer would belong to another tile.
Gavlin::Tile_request_message answer_of(int col, int status, const QByteArray& bytes)
{
  Gavlin::Tile_request_message m;
  m.status = status;
  m.level = 3;
  m.row = 1;
  m.column = col;
  m.bytes = bytes;
  return m;
}

TEST(Tile_relay_concurrency, scripted_answers_reach_the_core_and_the_progress_once_each)
{
  const int big = tile_bytes.size();
  const int err = json_error.size();
  const Relay_case cases[] = {
      {"four tiles answered",
       true,
       {{Step::request, 0},
        {Step::request, 1},
        {Step::request, 2},
        {Step::request, 3},
        {Step::answer, 0, tile_bytes},
        {Step::answer, 1, tile_bytes},
        {Step::answer, 2, tile_bytes},
        {Step::answer, 3, tile_bytes}},
       {1, 1, 1, 1},
       {{3, 0, 1, big}, {3, 1, 1, big}, {3, 2, 1, big}, {3, 3, 1, big}},
       {25, 50, 75, 100},
       0},
      {"a failed answer settles the tile, which can be asked again",
       true,
       {{Step::request, 0}, {Step::fail, 0}, {Step::request, 0}},
       {1, 1},
       {{3, 0, 1, 0}},
       {100},
       1},
      {"an empty answer is a failure",
       true,
       {{Step::request, 0}, {Step::answer, 0, QByteArray()}},
       {1},
       {{3, 0, 1, 0}},
       {100},
       0},
      {"a JSON error body goes to the core, which cannot decode it",
       true,
       {{Step::request, 0}, {Step::answer, 0, json_error}},
       {1},
       {{3, 0, 1, err}},
       {100},
       0},
      {"cancel before the answer counts once; the late answer is still delivered",
       true,
       {{Step::request, 0},
        {Step::request, 1},
        {Step::cancel, 0},
        {Step::answer, 0, tile_bytes},
        {Step::answer, 1, tile_bytes}},
       {1, 1, 5},
       {{3, 0, 1, 0}, {3, 0, 1, big}, {3, 1, 1, big}},
       {50, 100},
       0},
      {"cancel after the answer changes nothing",
       true,
       {{Step::request, 0}, {Step::answer, 0, tile_bytes}, {Step::cancel, 0}},
       {1},
       {{3, 0, 1, big}},
       {100},
       0},
      {"duplicate requests send one download",
       true,
       {{Step::request, 0}, {Step::request, 0}, {Step::answer, 0, tile_bytes}},
       {1},
       {{3, 0, 1, big}},
       {100},
       0},
      {"requests before initialisation are dropped uncounted",
       false,
       {{Step::request, 0}, {Step::cancel, 0}},
       {},
       {},
       {},
       0},
  };
  for (const Relay_case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* impl = new Recording_impl();
    Gavlin::Layer layer(impl, nullptr);
    // The uninitialised case keeps the status the layer starts with, and its request must leave no
    // message, delivery or progress.
    if (c.initialized)
      impl->set_status(Gavlin::LayerStatusInitialized);
    std::vector<int> sent;
    // Connected without a receiver object, so the lambda runs directly in the emitting thread and
    // needs no event loop.
    QObject::connect(impl, &Gavlin::Layer_impl::signal_tile_request,
                     [&sent](const Gavlin::Tile_request_message& m) { sent.push_back(m.status); });
    QSignalSpy progress(impl, &Gavlin::Layer_impl::layer_progress);
    for (const Step& step : c.steps) {
      switch (step.kind) {
      case Step::request:
        impl->on_request_tile_async(3, step.col, 1);
        break;
      case Step::answer:
        impl->on_receive_tile_response(answer_of(step.col, 4, step.bytes));
        break;
      case Step::fail:
        impl->on_receive_tile_response(answer_of(step.col, 6, QByteArray()));
        break;
      case Step::cancel:
        impl->on_cancel_tile_async(3, step.col, 1);
        break;
      }
      // Waiting after every step fixes the order: each step finds the bookkeeping of the one
      // before finished, so deliveries and percentages can be compared as exact sequences.
      impl->wait_for_background_tasks();
    }
    EXPECT_EQ(sent, c.sent_statuses);
    EXPECT_EQ(impl->deliveries(), c.deliveries);
    std::vector<int> values;
    for (const QList<QVariant>& args : progress)
      values.push_back(args.at(0).toInt());
    EXPECT_EQ(values, c.progress);
    // The layer answers the last progress it reported.
    EXPECT_EQ(layer.progress(), values.empty() ? 0 : values.back());
    EXPECT_EQ(impl->pending_count(), c.pending_after);
    // Both counters are expected back at zero once nothing is pending, so the next batch starts
    // its percentage afresh. The failed tile asked for again ends with one pending and is left out
    // here.
    if (c.pending_after == 0) {
      EXPECT_EQ(impl->tiles_requested(), 0.0);
      EXPECT_EQ(impl->tiles_done(), 0.0);
    }
  }
}

namespace {

// A Qt message handler is a plain function and cannot capture, so it finds the test's list through
// this pointer. While it is null, messages are dropped.
QStringList* captured_messages = nullptr;

void capture_message(QtMsgType, const QMessageLogContext&, const QString& text)
{
  if (captured_messages)
    captured_messages->append(text);
}

} // namespace

TEST(Tile_relay_concurrency, a_tile_request_carries_the_byte_limit_and_an_answer_stopped_there_is_told_as_too_large)
{
  auto* impl = new Recording_impl();
  Gavlin::Layer layer(impl, nullptr);
  impl->set_status(Gavlin::LayerStatusInitialized);
  // Set before the request, because the limit travels in the message.
  impl->set_maximum_tile_bytes(20000);
  std::vector<qint64> limits;
  QObject::connect(impl, &Gavlin::Layer_impl::signal_tile_request,
                   [&limits](const Gavlin::Tile_request_message& m) { limits.push_back(m.maximum_bytes); });
  impl->on_request_tile_async(3, 0, 1);
  impl->wait_for_background_tasks();
  EXPECT_EQ(limits, std::vector<qint64>{20000});

  QStringList messages;
  captured_messages = &messages;
  const QtMessageHandler previous = qInstallMessageHandler(capture_message);
  Gavlin::Tile_request_message stopped = answer_of(0, 6, QByteArray());
  stopped.too_large = true;
  impl->on_receive_tile_response(stopped);
  impl->wait_for_background_tasks();
  // Restored ahead of the checks: a failing ASSERT returns from the test at once and would leave
  // the handler installed with a pointer to a dead list.
  qInstallMessageHandler(previous);
  captured_messages = nullptr;
  // The parentheses around the vector keep the macro from splitting it at the commas inside the
  // braces.
  EXPECT_EQ(impl->deliveries(), (std::vector<Recording_impl::Delivery>{{3, 0, 1, 0}})) << "settled as empty";
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("a tile was larger than the layer accepts")) << messages[0].toStdString();
}

TEST(Tile_relay_concurrency, core_requests_travel_through_the_pool_to_the_service_kind)
{
  auto* impl = new Recording_impl();
  Gavlin::Layer layer(impl, nullptr);
  impl->set_status(Gavlin::LayerStatusInitialized);
  // With impl as the context, a signal emitted from a pool thread is queued to impl's own thread.
  // That is why the test waits for the message as well as for the background tasks.
  QObject::connect(impl, &Gavlin::Tiled_map_service_layer_impl::request_tile_async, impl,
                   &Recording_impl::on_request_tile_async);
  QSignalSpy sent(impl, &Gavlin::Layer_impl::signal_tile_request);
  // The order is level, column, row, so the message must carry column 5 and row 7. The same tile
  // is asked for twice to show that one message results.
  impl->on_request_tile(2, 5, 7);
  impl->on_request_tile(2, 5, 7);
  impl->wait_for_background_tasks();
  // Both asks are through: the first message stands for the two.
  ASSERT_TRUE(gavlin_test::wait_for_signals(sent, 1, "the tile request message"));
  ASSERT_EQ(sent.count(), 1);
  const auto message = sent.at(0).at(0).value<Gavlin::Tile_request_message>();
  EXPECT_EQ(message.level, 2);
  EXPECT_EQ(message.column, 5);
  EXPECT_EQ(message.row, 7);
  EXPECT_EQ(message.request_type, 1);
  EXPECT_EQ(message.id, layer.layerId());
}

// One alpha value fills the whole image, and PNG is lossless, so the decoded pixels still have
// exactly that alpha.
QByteArray png_with_alpha(int alpha)
{
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(QColor(255, 255, 255, alpha));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// First checks which no-data samples have their ETag kept: fully transparent (0) and fully opaque
// (255) ones do, one with alpha 19 does not. Then checks that a tile with the learnt ETag reaches
// the core empty, while one with another ETag arrives whole.
TEST(Tile_relay_concurrency, no_data_tiles_are_learnt_and_hidden_as_empty_tiles)
{
  const struct {
    int alpha;
    bool learnt;
  } rows[] = {{0, true}, {19, false}, {255, true}};
  for (const auto& row : rows) {
    auto* impl = new Recording_impl();
    Gavlin::Layer layer(impl, nullptr);
    impl->set_status(Gavlin::LayerStatusInitializing);
    Gavlin::Tile_request_message no_data = answer_of(0, 4, png_with_alpha(row.alpha));
    no_data.level = -1;
    no_data.no_data = true;
    no_data.etag = "\"nodata\"";
    // The sample comes before the ready call, which must complete the initialisation whether or
    // not the ETag was learnt.
    impl->on_receive_tile_response(no_data);
    impl->on_no_data_tile_etag_ready();
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitialized);
    EXPECT_EQ(impl->no_data_etag().isEmpty(), !row.learnt) << row.alpha;
    // The sample itself is not a map tile and must not be delivered.
    EXPECT_TRUE(impl->deliveries().empty());
  }

  auto* impl = new Recording_impl();
  Gavlin::Layer layer(impl, nullptr);
  impl->set_status(Gavlin::LayerStatusInitializing);
  Gavlin::Tile_request_message no_data = answer_of(0, 4, png_with_alpha(0));
  no_data.no_data = true;
  no_data.etag = "\"nodata\"";
  impl->on_receive_tile_response(no_data);
  impl->on_no_data_tile_etag_ready();
  impl->set_hide_no_data(true);
  impl->on_request_tile_async(3, 0, 1);
  // Carries real bytes, so a delivery of size 0 can only come from the matching ETag.
  Gavlin::Tile_request_message hidden = answer_of(0, 4, tile_bytes);
  hidden.etag = "\"nodata\"";
  impl->on_receive_tile_response(hidden);
  impl->wait_for_background_tasks();
  // Column 1 was never requested, yet its answer is expected at full size, much as a late answer
  // after a cancel is still delivered.
  Gavlin::Tile_request_message shown = answer_of(1, 4, tile_bytes);
  shown.etag = "\"other\"";
  impl->on_receive_tile_response(shown);
  impl->wait_for_background_tasks();
  EXPECT_EQ(impl->deliveries(), (std::vector<Recording_impl::Delivery>{{3, 0, 1, 0}, {3, 1, 1, tile_bytes.size()}}));
}

} // namespace
