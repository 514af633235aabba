// The message processor over the engine's military processor, with the
// engine tests' rule engine and dictionary folder: a message group layer
// whose core group is bound to a running map, graphics read back from the
// group's graphics layers; symbols of the standard are drawn by its own
// engine over geometry engine references.

#include <gtest/gtest.h>

#include "message_processor_fixture.h"
#include "symbol_dictionary_impl.h"

#include "map_renderer/military_message_names.h"

#include <sqlite3.h>

namespace {

using namespace Gavlin;

void expect_invalid(MessageProcessor& processor)
{
  EXPECT_FALSE(processor.isValid());
  EXPECT_FALSE(processor.processMessage(
      MessageHelper::createUpdateMessage(SymbolDictionaryType::Mil2525C, "a", "Unit", {Point(1, 2)})));
  EXPECT_EQ(processor.graphic("a"), nullptr);
  EXPECT_TRUE(processor.createMessageFrom(QString("a")).isEmpty());
  EXPECT_TRUE(processor.createMessageFrom(static_cast<Graphic*>(nullptr)).isEmpty());
  EXPECT_TRUE(processor.messageTypesSupported().isEmpty());
  EXPECT_TRUE(processor.messageTypesSupported().isEmpty());
  EXPECT_EQ(processor.symbolDictionary(), nullptr);
  processor.setDefaultMessageSpatialReference(SpatialReference(3857));
  EXPECT_TRUE(processor.defaultMessageSpatialReference().isEmpty());
}

TEST_F(Message_processor_test, scale_factors_from_a_tenth_to_ten_make_a_valid_processor)
{
  const struct {
    double scale;
    bool valid;
  } cases[] = {{0.1, true}, {10, true}, {1, true}, {0.09, false}, {10.01, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    auto processor = make(c.scale);
    if (c.valid) {
      EXPECT_TRUE(processor->isValid());
      EXPECT_EQ(processor->messageGroupLayer(), group.get());
      EXPECT_EQ(processor->messageTypesSupported(), QStringList({"Unit"}));
      ASSERT_NE(processor->symbolDictionary(), nullptr);
      EXPECT_EQ(processor->symbolDictionary()->parent(), processor.get());
      EXPECT_EQ(processor->symbolDictionary()->type(), SymbolDictionaryType::Mil2525C);
      EXPECT_EQ(processor->symbolDictionary()->path(), processor->path());
      EXPECT_TRUE(processor->symbolDictionary()->isValid());
    } else {
      expect_invalid(*processor);
    }
  }
}

TEST_F(Message_processor_test, processors_without_group_folder_or_settings_are_invalid)
{
  MessageProcessor bare;
  EXPECT_EQ(bare.dictionaryType(), SymbolDictionaryType::Mil2525C);
  expect_invalid(bare);

  MessageProcessor no_group(SymbolDictionaryType::App6B, nullptr, QString::fromStdString(folder.path()), 1.0);
  EXPECT_EQ(no_group.dictionaryType(), SymbolDictionaryType::App6B);
  expect_invalid(no_group);

  MessageProcessor no_folder(SymbolDictionaryType::Mil2525C, group.get(), "/no/such/folder", 1.0);
  expect_invalid(no_folder);
  EXPECT_EQ(no_folder.messageGroupLayer(), nullptr);
}

TEST_F(Message_processor_test, an_update_draws_a_graphic_that_reads_back_as_its_message)
{
  auto processor = make();
  ASSERT_TRUE(processor->processMessage(update("a", {{"uniquedesignation", "First"}})));
  ASSERT_EQ(group->size(), 1);
  EXPECT_EQ(group->get(0)->name(), "Units");
  EXPECT_NE(qobject_cast<GraphicsLayer*>(group->get(0)), nullptr);
  EXPECT_EQ(drawn("Units").size(), 1u);
  EXPECT_EQ(processor->graphic("unknown"), nullptr);
  EXPECT_EQ(processor->graphic(""), nullptr);

  const Message message = processor->createMessageFrom(QString("a"));
  EXPECT_EQ(message.messageId(), "a");
  EXPECT_EQ(message.property("_type").toString(), "Unit");
  EXPECT_EQ(message.property("uniquedesignation").toString(), "First");
  EXPECT_TRUE(processor->createMessageFrom(QString("unknown")).isEmpty());
}

TEST_F(Message_processor_test, graphic_finds_the_drawn_graphic_in_whichever_graphics_layer_holds_it)
{
  folder.add_types({"area.json"});
  auto processor = make();
  ASSERT_TRUE(processor->processMessage(update("a", {{"uniquedesignation", "First"}})));
  ASSERT_TRUE(processor->processMessage(MessageHelper::createUpdateMessage(
      SymbolDictionaryType::Mil2525C, "b", "Area", {Point(0, 0), Point(0, 10), Point(10, 10), Point(0, 0)})));
  ASSERT_EQ(group->size(), 2);
  // Areas go below the units, in a layer named by the type and its geometry.
  EXPECT_EQ(group->get(1)->name(), "Units");
  const std::vector<int> units = drawn("Units"), areas = drawn(group->get(0)->name().toStdString());
  ASSERT_EQ(units.size(), 1u);
  ASSERT_EQ(areas.size(), 1u);

  const struct {
    const char* id;
    int core_id;
  } cases[] = {{"a", units[0]}, {"b", areas[0]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Graphic* found = processor->graphic(c.id);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->uniqueId(), c.core_id);
    EXPECT_EQ(processor->createMessageFrom(found).messageId(), c.id);
    EXPECT_EQ(processor->graphic(c.id), found); // the layer keeps the one wrapper
  }
  Graphic* unit = processor->graphic("a");
  EXPECT_EQ(unit->attributeValue("uniquedesignation").toString(), "First");
  // The engine's later changes are read on the next call.
  ASSERT_TRUE(processor->processMessage(update("a", {{"uniquedesignation", "Second"}})));
  EXPECT_EQ(processor->graphic("a"), unit);
  EXPECT_EQ(unit->attributeValue("uniquedesignation").toString(), "Second");

  Message remove = MessageHelper::createRemoveMessage(SymbolDictionaryType::Mil2525C, "b", "Area");
  ASSERT_TRUE(processor->processMessage(remove));
  EXPECT_EQ(processor->graphic("b"), nullptr);
}

// Ids, property names and texts that start with a byte order mark come
// back from the engine with it as their first character.
TEST_F(Message_processor_test, ids_and_properties_keep_a_leading_byte_order_mark)
{
  auto processor = make();
  const QString mark(QChar(0xFEFF));
  for (const QString& id : {mark + "a", mark + mark + "b", mark}) {
    SCOPED_TRACE(id.size());
    ASSERT_TRUE(processor->processMessage(update(id, {{"uniquedesignation", mark + id}, {mark + "note", id}})));
    Graphic* drawn_graphic = processor->graphic(id);
    ASSERT_NE(drawn_graphic, nullptr);
    const Message read = processor->createMessageFrom(drawn_graphic);
    EXPECT_EQ(read.messageId(), id);
    EXPECT_EQ(read.property("uniquedesignation").toString(), mark + id);
    EXPECT_EQ(read.property(mark + "note").toString(), id);
  }
}

TEST_F(Message_processor_test, the_default_message_spatial_reference_is_kept_by_the_engine)
{
  auto processor = make();
  processor->setDefaultMessageSpatialReference(SpatialReference(3857));
  EXPECT_EQ(processor->defaultMessageSpatialReference().wkid(), 3857);
  processor->setDefaultMessageSpatialReference(SpatialReference());
  EXPECT_TRUE(processor->defaultMessageSpatialReference().isEmpty());
}

TEST_F(Message_processor_test, refused_messages_return_false_and_remove_takes_any_case)
{
  auto processor = make();
  ASSERT_TRUE(processor->processMessage(update("a")));

  Message no_action = update("a");
  no_action.setProperty("_action", QVariant());
  QMap<QString, QVariant> without = no_action.properties();
  without.remove("_action");
  EXPECT_FALSE(processor->processMessage(Message(without)));

  const struct {
    const char* action;
    const char* type;
  } refused[] = {{"None", "Unit"}, {"jump", "Unit"}, {"update", "NoSuchType"}, {"", "Unit"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.action);
    Message message = update("a");
    message.setProperty("_action", r.action);
    message.setProperty("_type", r.type);
    EXPECT_FALSE(processor->processMessage(message));
  }
  EXPECT_EQ(drawn("Units").size(), 1u);

  Message remove = MessageHelper::createRemoveMessage(SymbolDictionaryType::Mil2525C, "a", "Unit");
  remove.setProperty("_action", "REMOVE");
  EXPECT_TRUE(processor->processMessage(remove));
  EXPECT_TRUE(drawn("Units").empty());
  EXPECT_TRUE(processor->createMessageFrom(QString("a")).isEmpty());
}

TEST_F(Message_processor_test, a_key_held_twice_sends_the_value_the_message_reports)
{
  auto processor = make();
  Message message = update("a", {{"uniquedesignation", "old"}});
  message.addProperties({{"uniquedesignation", "new"}});
  ASSERT_EQ(message.property("uniquedesignation").toString(), "new");
  ASSERT_TRUE(processor->processMessage(message));
  EXPECT_EQ(processor->createMessageFrom(QString("a")).property("uniquedesignation").toString(), "new");

  // Keys equal but for case reach the engine as one, the later in key order.
  ASSERT_TRUE(processor->processMessage(update("b", {{"Echelon", "first"}, {"echelon", "second"}})));
  const Message read = processor->createMessageFrom(QString("b"));
  EXPECT_EQ(read.property("echelon").toString(), "second");
  EXPECT_FALSE(read.property("Echelon").isValid());
}

// The processor hands the engine the set of the last message again, its
// values overwritten, while the keys stay the same: every message must
// still arrive with its own id and values, of its own types, and none of
// an earlier message's keys.
TEST_F(Message_processor_test, messages_in_a_row_each_arrive_with_their_own_values)
{
  auto processor = make();
  const QString long_text = QStringLiteral("a designation longer than any short text");
  struct Step {
    const char* id;
    QMap<QString, QVariant> attributes;
    const char* key; // read back from the message's graphic
    QVariant expected;
  };
  const Step steps[] = {
      {"a", {{"uniquedesignation", long_text}}, "uniquedesignation", long_text},
      {"b", {{"uniquedesignation", "B"}}, "uniquedesignation", "B"},
      {"c", {{"uniquedesignation", 7}}, "uniquedesignation", 7},
      {"d", {{"uniquedesignation", QStringLiteral("Zürich")}}, "uniquedesignation", QStringLiteral("Zürich")},
      {"e", {{"uniquedesignation", "E"}}, "uniquedesignation", "E"},
      {"f", {{"uniquedesignation", "F"}, {"echelon", "team"}}, "echelon", "team"},
      {"g", {{"uniquedesignation", "G"}}, "echelon", QVariant()},
      {"h", {{"Echelon", "first"}, {"echelon", "second"}}, "echelon", "second"},
      {"i", {{"Echelon", "third"}, {"echelon", "fourth"}}, "echelon", "fourth"},
      // Keys folding onto one value, which the first of them replaces by
      // a number before the second writes a text over it.
      {"j", {{"Echelon", 5}, {"echelon", "fifth"}}, "echelon", "fifth"},
      {"k", {{"Echelon", "sixth"}, {"echelon", 6}}, "echelon", 6},
      {"l", {{"Echelon", 7}, {"echelon", "seventh"}}, "echelon", "seventh"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    ASSERT_TRUE(processor->processMessage(update(step.id, step.attributes)));
    const Message read = processor->createMessageFrom(QString(step.id));
    EXPECT_EQ(read.messageId(), step.id);
    const QVariant value = read.property(step.key);
    EXPECT_EQ(value.isValid(), step.expected.isValid());
    EXPECT_EQ(value.toString(), step.expected.toString());
    EXPECT_EQ(value.userType(), step.expected.userType());
  }
  // Each id names its own graphic.
  QSet<Graphic*> graphics;
  for (const auto& step : steps)
    graphics.insert(processor->graphic(step.id));
  graphics.remove(nullptr);
  EXPECT_EQ(graphics.size(), static_cast<int>(std::size(steps)));
  EXPECT_EQ(processor->createMessageFrom(QString("a")).property("uniquedesignation").toString(), long_text);
}

// Texts go to the engine by groups of characters where they are ASCII and
// as UTF-8 where they are not: every length around the group sizes, with
// one character outside ASCII (just past it, Latin-1 and beyond) at each
// place, or none, in a row of messages of the same keys.
TEST_F(Message_processor_test, texts_of_every_length_arrive_whole_whatever_their_characters)
{
  auto processor = make();
  const QChar others[] = {QChar(0x80), QChar(0xE9), QChar(0x20AC)};
  std::vector<QString> texts;
  for (int length = 0; length <= 19; ++length) {
    QString ascii;
    for (int i = 0; i < length; ++i)
      ascii += QChar(i == length / 2 ? 0x7F : 'a' + i);
    texts.push_back(ascii);
    for (int place = 0; place < length; ++place) {
      QString text = ascii;
      text[place] = others[place % 3];
      texts.push_back(text);
    }
  }
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    ASSERT_TRUE(processor->processMessage(update("t", {{"uniquedesignation", text}})));
    EXPECT_EQ(processor->createMessageFrom(QString("t")).property("uniquedesignation").toString(), text);
  }
}

// A graphic whose id is past the engine's 32-bit ids by a whole 2^32.
class Wide_id_impl : public Graphic_impl {
public:
  explicit Wide_id_impl(qint64 id) : wide_id(id) {}
  qint64 unique_id() const override { return wide_id; }
  qint64 wide_id;
};

TEST_F(Message_processor_test, a_graphic_id_beyond_the_engines_range_names_no_message)
{
  auto processor = make();
  ASSERT_TRUE(processor->processMessage(update("a")));
  const std::vector<int> ids = drawn("Units");
  ASSERT_EQ(ids.size(), 1u);
  Graphic exact(new Wide_id_impl(ids[0]), nullptr);
  EXPECT_EQ(processor->createMessageFrom(&exact).messageId(), "a");
  // Cut to 32 bits this id would name the graphic of "a".
  Graphic wide(new Wide_id_impl(ids[0] + (qint64(1) << 32)), nullptr);
  EXPECT_TRUE(processor->createMessageFrom(&wide).isEmpty());
}

TEST_F(Message_processor_test, after_the_group_is_destroyed_no_graphic_is_found)
{
  auto processor = make();
  ASSERT_TRUE(processor->processMessage(update("a")));
  const auto core_group = this->core_group();
  group.reset();
  EXPECT_EQ(processor->messageGroupLayer(), nullptr);
  EXPECT_EQ(processor->graphic("a"), nullptr);
  EXPECT_EQ(processor->graphic("b"), nullptr);
  group = std::make_unique<MessageGroupLayer>(); // for the fixture's tear-down
  wait_for_layers(core_group);
}

// The processor over the standard's own engine and a small dictionary of
// that standard's name: a unit icon, one line and one area of the
// conversion tables.
class Message_processor_standard_engine_test : public Message_processor_test {
protected:
  Message_processor_standard_engine_test() : Message_processor_test(true)
  {
    const std::string path = folder.path() + "/mil2525c.dat";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE DatabaseVersion (Version TEXT); INSERT INTO DatabaseVersion VALUES ('1');"
                           "CREATE TABLE CLASSES (ID INTEGER, NAME TEXT);"
                           "INSERT INTO CLASSES VALUES (1, 'Point Symbol'), (2, 'Line Symbol'), (3, 'Polygon Symbol');"
                           "CREATE TABLE ITEMS (ID INTEGER, NAME TEXT, Key TEXT, CATEGORY TEXT, CLASS INTEGER,"
                           " TAGS TEXT, CONTENT TEXT, LabelRules TEXT);"
                           "INSERT INTO ITEMS VALUES (1, 'Infantry', 'SFGPUCI---', 'Icon', 1, '', '{}', ''),"
                           " (2, 'Line', 'GFGPOLKA--', 'Icon', 2, '', '{}', ''),"
                           " (3, 'Area', 'GFFPACSR--', 'Icon', 3, '', '{}', '');"
                           "CREATE TABLE LabelRules (ID INTEGER, Symbol INTEGER, Expression TEXT, Placement INTEGER);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Symbol_dictionary_impl::register_engine(SymbolDictionaryType::Mil2525C);
    folder.add_types({"area.json", "route.json"});
  }

  // The conversion ordinal the engine stamped on the geometry drawn.
  int drawn_conversion(const std::string& layer) const
  {
    auto graphics = std::dynamic_pointer_cast<mr::Graphics_layer>(core_group()->get_layer_by_name(layer));
    if (!graphics || graphics->get_graphics_ids().size() != 1)
      return -1;
    const auto geometry = graphics->get_geometry(graphics->get_graphics_ids()[0]);
    return geometry ? mr::Military_message_processor::get_geometry_conversion_type_(*geometry) : -1;
  }
};

TEST_F(Message_processor_standard_engine_test, symbols_of_the_standard_draw_with_the_ordinal_of_their_conversion)
{
  auto processor = make();
  ASSERT_TRUE(processor->isValid());
  // The engine converts into the map's projection, which the default
  // reference stands for; the messages carry no reference of their own.
  processor->setDefaultMessageSpatialReference(SpatialReference(3857));
  ASSERT_TRUE(processor->processMessage(update("u", {{"sic", "SFGPUCI----"}})));
  ASSERT_TRUE(processor->processMessage(MessageHelper::createUpdateMessage(SymbolDictionaryType::Mil2525C, "b", "Area",
                                                                           {Point(10.0, 50.0), Point(10.02, 50.01)},
                                                                           {{"sic", "GFFPACSR-------"}})));
  ASSERT_TRUE(processor->processMessage(MessageHelper::createUpdateMessage(SymbolDictionaryType::Mil2525C, "l", "Route",
                                                                           {Point(10.0, 50.0), Point(10.02, 50.01)},
                                                                           {{"sic", "GFGPOLKA-------"}})));
  EXPECT_EQ(drawn("Units").size(), 1u);
  EXPECT_EQ(drawn_conversion("Units"), 0); // a point carries no ordinal

  const struct {
    const char* id;
    const char* icon;
    int ordinal; // the standard's conversion type
  } cases[] = {{"b", "GFFPACSR--", 19}, {"l", "GFGPOLKA--", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Graphic* graphic = processor->graphic(c.id);
    ASSERT_NE(graphic, nullptr);
    std::string layer;
    for (int i = 0; i < group->size(); ++i)
      for (int id : drawn(group->get(i)->name().toStdString()))
        if (id == graphic->uniqueId())
          layer = group->get(i)->name().toStdString();
    ASSERT_FALSE(layer.empty());
    EXPECT_EQ(drawn_conversion(layer), c.ordinal);
    const Message back = processor->createMessageFrom(QString(c.id));
    EXPECT_EQ(back.property("sic").toString().left(10), QString(c.icon));
    EXPECT_FALSE(back.property("_control_points").toString().isEmpty());
  }
}

} // namespace
