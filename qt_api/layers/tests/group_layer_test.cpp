// Group layers: one report for the whole group whatever order the children
// complete or fail in, the parallel child lists under add, insert and
// remove, children the application deletes, and the graphics layers a
// message group makes on request.
#include "qt_api/internal/group_layer_impl.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/group_layer.h"
#include "test_layers.h"

#include <gtest/gtest.h>

namespace {

using layers_test::Test_layer;
using layers_test::Test_layer_impl;

// A child that waits for its scripted answer.
std::unique_ptr<Test_layer> waiting_child(const QString& name = QString())
{
  // The flag must be set before initialize runs: such a child then stays in
  // LayerStatusInitializing until answer is called on it, which lets a test choose the order of
  // completion.
  auto* impl = new Test_layer_impl(true);
  impl->needs_service = true;
  auto layer = std::make_unique<Test_layer>(impl);
  if (!name.isEmpty())
    layer->setName(name);
  return layer;
}

// Plays the part of the service. The status is set before the signal is emitted, so that a
// directly connected slot which reads the child's status finds the final value.
void answer(Test_layer& child, bool ok)
{
  if (ok) {
    child.test_impl()->set_status(Gavlin::LayerStatusInitialized);
    emit child.test_impl()->layer_create_complete();
  } else {
    child.test_impl()->set_status(Gavlin::LayerStatusErrored);
    emit child.test_impl()->layer_create_error("no service");
  }
}

TEST(Group_layer, completes_once_when_the_last_awaited_child_completes)
{
  for (const bool first_answers_first : {true, false}) {
    SCOPED_TRACE(first_answers_first);
    Gavlin::GroupLayer group;
    // The children are declared after the group and so are destroyed first, while still listed in
    // it. The group has to cope with that, as it does when the application deletes a child.
    auto a = waiting_child("a");
    auto b = waiting_child("b");
    ASSERT_EQ(group.add(a.get()), 0);
    ASSERT_EQ(group.add(b.get()), 1);
    // The spies are attached before initialize because a group can complete inside that call, as
    // an empty one does.
    QSignalSpy complete(&group, &Gavlin::Layer::layerCreateComplete);
    QSignalSpy errors(&group, &Gavlin::Layer::layerCreateError);
    group.initialize();
    EXPECT_EQ(group.status(), Gavlin::LayerStatusInitializing);
    EXPECT_EQ(a->status(), Gavlin::LayerStatusInitializing);

    answer(first_answers_first ? *a : *b, true);
    EXPECT_EQ(group.status(), Gavlin::LayerStatusInitializing);
    EXPECT_EQ(complete.count(), 0);
    answer(first_answers_first ? *b : *a, true);
    EXPECT_EQ(group.status(), Gavlin::LayerStatusInitialized);
    EXPECT_EQ(complete.count(), 1);
    // A child that reports again does not complete the group twice.
    emit a->test_impl()->layer_create_complete();
    // The count stays at 1 because the repeated signal finds no child still awaited.
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(errors.count(), 0);
  }
}

TEST(Group_layer, one_failing_child_fails_the_group_once_in_any_order)
{
  struct Case {
    bool a_first;
    bool a_ok, b_ok;
  };
  // One failure is tried from either child and in either position, and the last row lets both
  // fail. A success that arrives after the failure must not turn the group back to initialised.
  const Case cases[] = {
      {true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a_first << c.a_ok << c.b_ok);
    Gavlin::GroupLayer group;
    auto a = waiting_child("a");
    auto b = waiting_child("b");
    group.add(a.get());
    group.add(b.get());
    QSignalSpy complete(&group, &Gavlin::Layer::layerCreateComplete);
    QSignalSpy errors(&group, &Gavlin::Layer::layerCreateError);
    group.initialize();
    // The outcome belongs to the child, not to its turn: in the row {false, false, true}, b
    // answers first and succeeds, then a fails.
    answer(c.a_first ? *a : *b, c.a_first ? c.a_ok : c.b_ok);
    answer(c.a_first ? *b : *a, c.a_first ? c.b_ok : c.a_ok);
    EXPECT_EQ(group.status(), Gavlin::LayerStatusErrored);
    EXPECT_EQ(complete.count(), 0);
    // Holds even where both children fail: the second failure is not reported again.
    ASSERT_EQ(errors.count(), 1);
    // The text is the group's own; the child's "no service" is not passed on here.
    EXPECT_EQ(errors[0][0].toString(), "One or more layers failed to initialize in the GroupLayer.");
    // Still -1 after both answers, whichever failed: an answer that comes after the failure does
    // not count it down further.
    EXPECT_EQ(static_cast<Gavlin::Group_layer_base_impl*>(group.getImpl())->pending_children(), -1);
  }
}

TEST(Group_layer, a_group_with_nothing_to_wait_for_is_initialised_at_once)
{
  Gavlin::GroupLayer empty;
  QSignalSpy empty_complete(&empty, &Gavlin::Layer::layerCreateComplete);
  empty.initialize();
  EXPECT_EQ(empty.status(), Gavlin::LayerStatusInitialized);
  // No event loop runs in between, so the signal must have been emitted within initialize itself.
  EXPECT_EQ(empty_complete.count(), 1);

  Gavlin::GroupLayer group;
  // Without needs_service the child completes in its own initialize, and the group finds it ready
  // and does not wait for it.
  Test_layer ready(new Test_layer_impl(true));
  ready.initialize();
  ASSERT_EQ(ready.status(), Gavlin::LayerStatusInitialized);
  group.add(&ready);
  QSignalSpy complete(&group, &Gavlin::Layer::layerCreateComplete);
  group.initialize();
  EXPECT_EQ(group.status(), Gavlin::LayerStatusInitialized);
  EXPECT_EQ(complete.count(), 1);

  Gavlin::MessageGroupLayer messages;
  QSignalSpy message_complete(&messages, &Gavlin::Layer::layerCreateComplete);
  messages.initialize();
  EXPECT_EQ(message_complete.count(), 1);
  EXPECT_EQ(messages.layerType(), Gavlin::LayerTypeMessageGroup);
  EXPECT_EQ(group.layerType(), Gavlin::LayerTypeGroup);
}

TEST(Group_layer, children_are_held_once_in_both_lists)
{
  Gavlin::GroupLayer group;
  auto a = waiting_child("a");
  auto b = waiting_child("b");
  Gavlin::Layer without_impl;
  EXPECT_EQ(group.add(nullptr), -1);
  EXPECT_EQ(group.add(&without_impl), -1);
  // The two calls signal refusal differently. For add, 0 is a valid index and -1 means refused;
  // for addLayerAt, 0 means refused and a nonzero value means inserted.
  EXPECT_EQ(group.addLayerAt(nullptr, 0), 0);
  EXPECT_EQ(group.size(), 0);

  EXPECT_EQ(group.add(a.get()), 0);
  EXPECT_EQ(group.add(a.get()), -1);
  // A layer already held is refused even at a valid position, so it is neither moved nor listed
  // twice.
  EXPECT_EQ(group.addLayerAt(a.get(), 0), 0);
  EXPECT_EQ(group.size(), 1);
  EXPECT_EQ(group.getLayers(), QList<Gavlin::Layer*>{a.get()});
  EXPECT_TRUE(group.contains(a.get()));
  EXPECT_FALSE(group.contains(b.get()));

  // Inserting at 0 pushes a to index 1; the index is a position, not a slot to overwrite.
  EXPECT_NE(group.addLayerAt(b.get(), 0), 0);
  EXPECT_EQ(group.getLayers(), (QList<Gavlin::Layer*>{b.get(), a.get()}));
  EXPECT_EQ(group.get(0), b.get());
  EXPECT_EQ(group.get(5), nullptr);
  EXPECT_EQ(group.get(-1), nullptr);
  EXPECT_EQ(group.getLayer("a"), a.get());
  EXPECT_EQ(group.getLayer("none"), nullptr);

  // An index past the end is ignored rather than reported, just as get answers null for one.
  group.remove(7);
  EXPECT_EQ(group.size(), 2);
  group.remove(0);
  EXPECT_EQ(group.getLayers(), QList<Gavlin::Layer*>{a.get()});
  group.removeAllLayers();
  EXPECT_EQ(group.size(), 0);
  EXPECT_TRUE(group.getLayers().isEmpty());
  // Removing never deletes.
  EXPECT_EQ(a->name(), "a");
}

TEST(Group_layer, removing_by_name_takes_every_child_of_that_name)
{
  Gavlin::GroupLayer group;
  auto first = waiting_child("roads");
  auto other = waiting_child("rivers");
  auto second = waiting_child("roads");
  // The two matches sit at 0 and 2 with another child between them. Once the first is removed the
  // second moves to 1, so a removal that kept using the old positions would miss it.
  group.addAll({first.get(), other.get(), second.get()});
  ASSERT_EQ(group.size(), 3);
  group.remove(QString("roads"));
  EXPECT_EQ(group.getLayers(), QList<Gavlin::Layer*>{other.get()});
  EXPECT_EQ(group.size(), 1);
}

TEST(Group_layer, a_child_the_application_deletes_leaves_the_group)
{
  Gavlin::GroupLayer group;
  auto kept = waiting_child("kept");
  auto gone = waiting_child("gone");
  group.add(gone.get());
  group.add(kept.get());
  // Deleted without being removed first. The group must drop it by itself, and kept moves from
  // index 1 to 0.
  gone.reset();
  EXPECT_EQ(group.size(), 1);
  EXPECT_EQ(group.getLayers(), QList<Gavlin::Layer*>{kept.get()});
  EXPECT_EQ(group.get(0), kept.get());
  group.initialize();
  // Only kept is awaited now. Were the deleted child still counted, the answer below would not
  // complete the group.
  EXPECT_EQ(group.status(), Gavlin::LayerStatusInitializing);
  answer(*kept, true);
  EXPECT_EQ(group.status(), Gavlin::LayerStatusInitialized);
}

TEST(Group_layer, scales_span_the_children)
{
  Gavlin::GroupLayer group;
  EXPECT_EQ(group.maxScale(), 0.0);
  EXPECT_EQ(group.minScale(), 0.0);
  auto a = waiting_child("a");
  auto b = waiting_child("b");
  a->getImpl()->core_layer()->set_maximum_scale(500);
  a->getImpl()->core_layer()->set_minimum_scale(100000);
  b->getImpl()->core_layer()->set_maximum_scale(2000);
  b->getImpl()->core_layer()->set_minimum_scale(50000);
  group.addAll({a.get(), b.get()});
  // The larger of the maxima 500 and 2000, and the smaller of the minima 100000 and 50000: the
  // group reports the range that both children share.
  EXPECT_EQ(group.maxScale(), 2000.0);
  EXPECT_EQ(group.minScale(), 50000.0);
  EXPECT_GE(group.groupLayerId(), 0);
}

TEST(Group_layer, a_message_group_makes_the_graphics_layers_its_processor_asks_for)
{
  Gavlin::MessageGroupLayer group(2, "/symbols", 1.5);
  EXPECT_EQ(group.symbolDictionaryType(), 2);
  EXPECT_EQ(group.path(), "/symbols");
  EXPECT_EQ(group.scaleFactor(), 1.5);
  auto a = waiting_child("a");
  auto b = waiting_child("b");
  group.addAll({a.get(), b.get()});
  auto* impl = static_cast<Gavlin::Message_group_layer_impl*>(group.getImpl());

  Gavlin::MessageProcessor* processor = group.messageProcessor();
  ASSERT_NE(processor, nullptr);
  // A second call returns the same processor, not a new one.
  EXPECT_EQ(group.messageProcessor(), processor);
  // Being a QObject child of the implementation, the processor is deleted with it, so the test
  // must not delete it.
  EXPECT_EQ(processor->parent(), impl);
  // No dictionary folder at that path: the processor is invalid and
  // answers for no group, while its group still serves layer requests.
  EXPECT_FALSE(processor->isValid());
  EXPECT_EQ(processor->messageGroupLayer(), nullptr);
  EXPECT_EQ(processor->symbolDictionaryType(), 2);
  EXPECT_EQ(processor->path(), "/symbols");
  EXPECT_EQ(processor->scaleFactor(), 1.5);
  const auto callback = processor->graphicsLayerRequestCallback();
  ASSERT_TRUE(callback);
  // The processor hands out the group's own callback object, which is why requests work although
  // the processor is invalid.
  EXPECT_EQ(callback, impl->graphics_layer_add_request_callback());

  // Past the end: appended; the name arrives from UTF-8.
  callback->request_graphics_layer(u8"Spuren \u00fc", 7);
  // With two children held, position 7 is beyond the end and the new layer lands at index 2.
  ASSERT_EQ(group.size(), 3);
  auto* appended = qobject_cast<Gavlin::GraphicsLayer*>(group.get(2));
  ASSERT_NE(appended, nullptr);
  EXPECT_EQ(appended->name(), QString::fromUtf8(u8"Spuren \u00fc"));
  // A requested layer belongs to the group's implementation, unlike a and b, which the test owns.
  EXPECT_EQ(appended->parent(), impl);

  callback->request_graphics_layer("units", 0);
  ASSERT_EQ(group.size(), 4);
  EXPECT_EQ(group.get(0)->name(), "units");
  EXPECT_EQ(group.get(1), a.get());
}

// The name a message asks for starts with a byte order mark: the layer made
// for it is named with the mark as its first character.
TEST(Group_layer, a_requested_layer_name_keeps_a_leading_byte_order_mark)
{
  Gavlin::MessageGroupLayer group(2, "/symbols", 1.5);
  const auto callback = group.messageProcessor()->graphicsLayerRequestCallback();
  ASSERT_TRUE(callback);
  const QString mark(QChar(0xFEFF));
  // One mark, two marks and a mark alone: dropping a single leading mark would alter each of them,
  // and would leave the last name empty.
  for (const QString& name : {mark + "units", mark + mark + "units", mark}) {
    // The name travels as UTF-8, where a leading mark can be taken for an encoding signature and
    // dropped on decoding. Each request inserts at 0, so get(0) is the newest layer.
    callback->request_graphics_layer(name.toStdString(), 0);
    ASSERT_NE(group.get(0), nullptr);
    // The mark is invisible in printed text, so the length tells the cases apart: 6, 7 and 1.
    EXPECT_EQ(group.get(0)->name(), name) << name.size();
  }
}

} // namespace
