// The public symbol dictionary over the test dictionary file in a scratch
// install tree: where each constructor looks for the file, the searches
// against the committed expected names, one symbol's attributes, and the
// symbol images. The process keeps one open dictionary per type while it
// is held, so each test lets go of its dictionaries before it ends.
#include "qt_api/symbols/symbol_dictionary.h"

#include "qt_api/torvik_runtime.h"

#include "common/runtime_environment.h"

#include "dictionary_fixture.h"
#include "message_rule_engine.h"

#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>

namespace {

using namespace Gavlin;
namespace rule = Wexo_ostrel::Cim_rule_engine;

// Counts the statements a dictionary's connection runs while it lives.
class Statement_count {
public:
  // SQLite keeps this object's address as the callback context, so the object must stay where it
  // is and the connection must outlive it. A connection has one trace callback, and setting this
  // one replaces any earlier one.
  explicit Statement_count(sqlite3* connection) : connection_(connection)
  {
    sqlite3_trace_v2(connection_, SQLITE_TRACE_STMT, &Statement_count::count_, this);
  }
  // An empty event mask and a null callback end the tracing before the address SQLite holds goes
  // stale.
  ~Statement_count() { sqlite3_trace_v2(connection_, 0, nullptr, nullptr); }
  // Starts at zero with the object, so statements run before the counter was made are not in it.
  int statements = 0;

private:
  // Static, because the C interface takes a plain function. The second argument is the context
  // given at registration and leads back to the counter. Only statement events are asked for, so
  // each call counts as one statement.
  static int count_(unsigned, void* self, void*, void*)
  {
    ++static_cast<Statement_count*>(self)->statements;
    return 0;
  }
  // Borrowed: the counter never closes the connection.
  sqlite3* connection_;
};

QStringList qt_list(const std::vector<std::string>& texts)
{
  QStringList list;
  for (const auto& text : texts)
    list << QString::fromStdString(text);
  return list;
}

// Keeps the order of the result, so comparing two name lists also checks the order in which
// symbols were found.
QStringList names_of(const QList<SymbolProperties>& symbols)
{
  QStringList names;
  for (const auto& symbol : symbols)
    names << symbol.name();
  return names;
}

class Symbol_dictionary_test : public ::testing::Test {
protected:
  // Registers the test rule engine under both type names before a test opens a dictionary, and
  // remembers the resource path because tests point it into the scratch tree.
  Symbol_dictionary_test()
  {
    map_renderer_test::Message_rule_engine::register_as("mil2525c");
    map_renderer_test::Message_rule_engine::register_as("app6b");
    previous_resources_ = environment()->resource_path();
  }
  // The environment is shared between tests, so the old path is put back. This body runs before
  // scratch_ is destroyed, so the path is restored before the directory goes.
  ~Symbol_dictionary_test() override { environment()->set_resource_path(previous_resources_); }

  static std::shared_ptr<Wexo_ostrel::Common::Runtime_environment> environment()
  {
    return Wexo_ostrel::Common::Runtime_environment::query_instance();
  }
  // The test dictionary as <folder>/<type>.dat, folders made as needed.
  QString write_dictionary(const QString& folder, const QString& type) const
  {
    // Creates the parent folders as well and does no harm if the folder exists. The folder is
    // returned so that a call can stand as a constructor argument: the file is then written before
    // the dictionary looks for it.
    QDir().mkpath(folder);
    dictionary_test::write_dictionary((folder + "/" + type + ".dat").toStdString());
    return folder;
  }
  QString dir(const QString& relative) const { return scratch_.path() + "/" + relative; }

  QTemporaryDir scratch_;
  std::string previous_resources_;
};

TEST_F(Symbol_dictionary_test, app6b_opens_the_dat_file_of_the_install_trees_symbol_folder)
{
  // Has to come before the dictionary is made, since its constructor gets no path and derives the
  // folder from the install directory.
  TorvikRuntime::setInstallDirectory(scratch_.path());
  write_dictionary(dir("resources/symbols/app6b"), "app6b");
  SymbolDictionary dictionary(SymbolDictionaryType::App6B);
  const QChar sep = QDir::separator();
  // The path names the folder, not the .dat file in it, and is joined with the platform's
  // separator.
  EXPECT_EQ(dictionary.path(), scratch_.path() + sep + "resources" + sep + "symbols" + sep + "app6b");
  EXPECT_EQ(dictionary.type(), SymbolDictionaryType::App6B);
  ASSERT_TRUE(dictionary.isValid());
  EXPECT_EQ(dictionary.findSymbols().size(), 30);
}

TEST_F(Symbol_dictionary_test, a_path_naming_no_directory_opens_the_engines_folder_of_the_type)
{
  // The fallback folder is symbols/<type> below the resource path. The dictionary file is written
  // exactly there, so a valid result proves that the fallback was used.
  environment()->set_resource_path(dir("engine").toStdString());
  write_dictionary(dir("engine/symbols/mil2525c"), "mil2525c");
  std::ofstream((dir("file.txt")).toStdString()) << "a file, not a folder";
  // Three ways to name no directory: a folder that does not exist, an empty path and a path to a
  // plain file. Each pass closes its dictionary before the next opens one of the same type.
  for (const QString& path : {QString("/no/such/folder"), QString(), dir("file.txt")}) {
    SCOPED_TRACE(path.toStdString());
    SymbolDictionary dictionary(SymbolDictionaryType::Mil2525C, path);
    // path() goes on reporting what the caller passed, even though the file came from the engine's
    // folder.
    EXPECT_EQ(dictionary.path(), path);
    ASSERT_TRUE(dictionary.isValid());
    EXPECT_FALSE(dictionary.keywords().isEmpty());
  }
}

TEST_F(Symbol_dictionary_test, a_second_dictionary_of_the_type_works_on_the_first_ones_file)
{
  SymbolDictionary first(SymbolDictionaryType::Mil2525C, write_dictionary(dir("first"), "mil2525c"));
  ASSERT_TRUE(first.isValid());
  QDir().mkpath(dir("second"));
  std::ofstream((dir("second/mil2525c.dat")).toStdString()) << ""; // a dictionary without symbols
  // The folder of the second dictionary holds only an empty file. Had it been opened, the searches
  // would find nothing. Because first is still held, the second works on the first one's data and
  // differs only in the path it reports.
  SymbolDictionary second(SymbolDictionaryType::Mil2525C, dir("second"));
  EXPECT_EQ(second.path(), dir("second"));
  EXPECT_EQ(names_of(second.findSymbols()), names_of(first.findSymbols()));
  EXPECT_EQ(second.keywords(), first.keywords());
}

TEST_F(Symbol_dictionary_test, without_a_dictionary_nothing_is_found_but_names_are_kept)
{
  // Points the fallback to a folder that was never made, so no dictionary can come from there.
  environment()->set_resource_path(dir("empty").toStdString());
  QDir().mkpath(dir("no_file"));
  std::vector<std::unique_ptr<SymbolDictionary>> closed;
  // The first case has an existing folder without a file in it. The second has a real dictionary
  // file, but its type is the value 2 cast in, and it stays closed as well.
  closed.push_back(std::make_unique<SymbolDictionary>(SymbolDictionaryType::Mil2525C, dir("no_file")));
  closed.push_back(std::make_unique<SymbolDictionary>(static_cast<SymbolDictionaryType>(2),
                                                      write_dictionary(dir("other"), "mil2525c")));
  for (const auto& dictionary : closed) {
    EXPECT_FALSE(dictionary->isValid());
    EXPECT_TRUE(dictionary->keywords().isEmpty());
    EXPECT_TRUE(dictionary->filters().isEmpty());
    EXPECT_TRUE(dictionary->findSymbols().isEmpty());
    EXPECT_TRUE(dictionary->symbolImage("Infantry Friend", 32, 32).isNull());
    // The name is echoed although nothing was looked up, so a result with a name does not mean
    // that the symbol exists. The attributes have to be checked for that.
    const SymbolProperties symbol = dictionary->findSymbol("Infantry Friend");
    EXPECT_EQ(symbol.name(), "Infantry Friend");
    EXPECT_TRUE(symbol.keywords().isEmpty());
    EXPECT_TRUE(symbol.values().isEmpty());
    EXPECT_TRUE(symbol.geometryType().isEmpty());
  }
}

TEST_F(Symbol_dictionary_test, keywords_and_filters_find_the_names_the_script_derived)
{
  SymbolDictionary dictionary(SymbolDictionaryType::Mil2525C, write_dictionary(dir("d"), "mil2525c"));
  ASSERT_TRUE(dictionary.isValid());
  // The expected lists come from the fixture, in the order the dictionary has to return them.
  const auto expected = dictionary_test::expected();
  EXPECT_EQ(dictionary.keywords(), qt_list(expected.keywords));
  const QMap<QString, QStringList> filters{{"CATEGORY", qt_list(expected.categories)},
                                           {"CLASS", qt_list(expected.classes)}};
  EXPECT_EQ(dictionary.filters(), filters);

  int checked = 0;
  for (const auto& c : expected.searches) {
    if (!c.text.empty())
      continue; // name text is the core's alone
    SCOPED_TRACE(c.label);
    // Filters on the same field are gathered under one key: two CATEGORY entries become one list
    // with two values. Indexing the map makes the empty list on first use.
    QMap<QString, QStringList> chosen;
    for (const auto& filter : c.filters)
      chosen[QString::fromStdString(filter.first)] << QString::fromStdString(filter.second);
    // A new set of conditions goes in on each pass through the same dictionary, so conditions kept
    // from an earlier search would show up as wrong names.
    const QList<SymbolProperties> found = dictionary.findSymbols(qt_list(c.keywords), chosen);
    EXPECT_EQ(names_of(found), qt_list(c.names));
    for (const auto& symbol : found)
      EXPECT_FALSE(symbol.isEmpty());
    ++checked;
  }
  // Searches by name text are skipped above. This count makes sure that enough cases were left and
  // that the loop did not pass by checking nothing.
  EXPECT_GT(checked, 15);
  // The shorter forms, and no condition left over from the searches before.
  EXPECT_EQ(names_of(dictionary.findSymbols({"armour"})).size(), 2);
  // Filters without keywords, given as the only argument. The result is compared as a list, so the
  // order of the three names counts.
  EXPECT_EQ(names_of(dictionary.findSymbols(QMap<QString, QStringList>{{"CATEGORY", {"Air"}}})),
            QStringList({"Fighter", "Bomber", "Helicopter"}));
  EXPECT_EQ(dictionary.findSymbols().size(), 30);
}

TEST_F(Symbol_dictionary_test, a_dictionary_that_cannot_be_searched_finds_nothing_instead_of_throwing)
{
  // A database without the dictionary's tables: it opens, its lists
  // cannot be read, and every search fails in the core.
  QDir().mkpath(dir("tableless"));
  std::ofstream((dir("tableless/app6b.dat")).toStdString()) << "";
  // SQLite accepts an empty file as a database without tables, so opening succeeds. isValid()
  // therefore says only that a dictionary is open, not that it can be searched.
  SymbolDictionary dictionary(SymbolDictionaryType::App6B, dir("tableless"));
  EXPECT_TRUE(dictionary.isValid());
  EXPECT_TRUE(dictionary.keywords().isEmpty());
  // Starts with one element, so that the empty list checked below has to come from the search and
  // not from the initial value.
  QList<SymbolProperties> found{SymbolProperties()};
  EXPECT_NO_THROW(found = dictionary.findSymbols({"Air"}, {{"CLASS", {"Point Symbol"}}}));
  EXPECT_TRUE(found.isEmpty());
  EXPECT_NO_THROW(found = dictionary.findSymbols());
  EXPECT_TRUE(found.isEmpty());
  const SymbolProperties symbol = dictionary.findSymbol("Fighter");
  EXPECT_NO_THROW(symbol.keywords());
  // An absent key also gives an empty string here, so the check holds whether or not the key is
  // present.
  EXPECT_EQ(symbol.values().value("SymbolID"), "");
  EXPECT_TRUE(dictionary.symbolImage("Fighter", 32, 32).isNull());
}

TEST_F(Symbol_dictionary_test, a_symbols_attributes_come_from_its_row)
{
  SymbolDictionary dictionary(SymbolDictionaryType::Mil2525C, write_dictionary(dir("d"), "mil2525c"));
  // The rows cover one case each: an empty entry among the keywords that has to be kept, a symbol
  // without an identifier, one whose geometry is unknown and, as Nobody, a name that is not in the
  // dictionary.
  const struct {
    const char* name;
    QStringList keywords;
    const char* category;
    const char* id;
    const char* geometry;
  } cases[] = {
      {"Armour Friend", {"Armour", "Friend", "Land", ""}, "Land Unit", "SFGPUCA----", "Point"},
      {"Medical Point", {"Medical", "Point"}, "Sustainment", "GFSPPM-----", "Point"},
      {"Boundary", {"Boundary", "Line"}, "Control Measure", "GFGPGLB----", "Line"},
      {"Restricted Zone", {"Restricted", "Zone", "Area", ""}, "Control Measure", "GFGPGAY----", "Polygon"},
      {"Label Text", {"Text", "Label"}, "Annotation", "TXT1", "Text Symbol"}, // other class names kept
      {"Orphan Class", {"Orphan"}, "Other", "ORPH1", ""},
      {"Frame Part", {"Infantry", "Friend", "Part"}, "Land Unit", "", "Point"},
      {"Nobody", {}, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SymbolProperties symbol = dictionary.findSymbol(c.name);
    EXPECT_EQ(symbol.name(), c.name);
    EXPECT_EQ(symbol.keywords(), c.keywords);
    // The whole hash is compared, so there must be exactly these three keys. They are present even
    // for Nobody, where each value is empty. Without any open dictionary values() itself is empty.
    const QHash<QString, QString> values{{"Category", c.category}, {"SymbolID", c.id}, {"GeometryType", c.geometry}};
    EXPECT_EQ(symbol.values(), values);
    EXPECT_EQ(symbol.geometryType(), c.geometry);
    EXPECT_TRUE(symbol.geometryDescription().isEmpty());
  }
}

TEST_F(Symbol_dictionary_test, symbol_values_load_once_copy_deeply_and_clear_for_good)
{
  SymbolDictionary dictionary(SymbolDictionaryType::Mil2525C, write_dictionary(dir("d"), "mil2525c"));

  SymbolProperties fresh;
  EXPECT_TRUE(fresh.isEmpty());
  // This call is what marks the value as loaded, so it has to stand between the two isEmpty()
  // checks. Even a value without a dictionary behind it changes state when it is read.
  EXPECT_TRUE(fresh.geometryType().isEmpty());
  EXPECT_FALSE(fresh.isEmpty()); // an access counts as loaded

  SymbolProperties found = dictionary.findSymbol("Fighter");
  EXPECT_FALSE(found.isEmpty());
  // Copied before the first read of an attribute, so this copy has no values yet and must load
  // them for itself later.
  const SymbolProperties unloaded_copy = found;
  EXPECT_EQ(found.values().value("SymbolID"), "SFAPMFF----");
  // Taken after values() has loaded the row, so this copy carries the values with it. It is used
  // again below, once the row has changed.
  const SymbolProperties loaded_copy = found;
  EXPECT_EQ(loaded_copy.keywords(), found.keywords());
  EXPECT_EQ(loaded_copy.values(), found.values());
  EXPECT_EQ(unloaded_copy.values(), found.values()); // loads from the shared dictionary itself

  SymbolProperties assigned;
  assigned = loaded_copy;
  // Assigning a value to itself must not clear it before it is copied; the geometry type read next
  // proves that it did not.
  assigned = assigned;
  EXPECT_EQ(assigned.geometryType(), "Point");

  SymbolProperties moved = std::move(found);
  // Moving leaves the source empty and without a name. isEmpty() is asked first because reading an
  // attribute would count as loading.
  EXPECT_TRUE(found.isEmpty()); // NOLINT: moved from
  EXPECT_TRUE(found.name().isEmpty());
  EXPECT_EQ(moved.name(), "Fighter");

  // Another writer changes the row: a loaded value keeps what it read, a
  // value that has not loaded yet reads the row as it is now. The writer
  // stands for another program: the library turns on SQLite's shared cache
  // for the process, and a connection of this process would share the
  // dictionary's read-only cache.
  const SymbolProperties later = dictionary.findSymbol("Fighter");
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir("d/mil2525c.dat").toUtf8().constData(), &writer,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE, nullptr),
            SQLITE_OK);
  // The statement commits by itself, so the new key is visible to other connections before the
  // reads below. SymbolID is read from the Key column.
  ASSERT_EQ(sqlite3_exec(writer, "UPDATE ITEMS SET Key = 'CHANGED' WHERE NAME = 'Fighter'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(writer);
  // The two checks differ only in when the value loaded: before the update it keeps the old
  // identifier, after it the new one is read. Asking later for an attribute any earlier would
  // spoil the second check.
  EXPECT_EQ(loaded_copy.values().value("SymbolID"), "SFAPMFF----");
  EXPECT_EQ(later.values().value("SymbolID"), "CHANGED");

  // Clearing also drops the link to the dictionary, so the value cannot load again, although the
  // dictionary is still open.
  moved.clear();
  EXPECT_TRUE(moved.isEmpty());
  EXPECT_TRUE(moved.name().isEmpty());
  EXPECT_TRUE(moved.values().isEmpty());                    // nothing left to load from
  EXPECT_EQ(loaded_copy.values().value("Category"), "Air"); // copies keep their own
}

TEST_F(Symbol_dictionary_test, symbol_images_have_the_asked_size_and_refuse_sizes_before_the_core)
{
  // The dictionary's own engine: the assembly area's identifier is a key of
  // a polygon symbol, whose piece is a red fill.
  SymbolDictionary dictionary(SymbolDictionaryType::Mil2525C, write_dictionary(dir("d"), "mil2525c"));
  ASSERT_TRUE(dictionary.isValid());

  // Width and height differ, so a picture with the two exchanged would fail the size check.
  const QImage image = dictionary.symbolImage("Assembly Area", 64, 48);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(64, 48));
  EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
  // The middle of the 64 by 48 picture lies inside the filled polygon, away from the smoothed
  // edges, so the colour can be compared exactly.
  const QColor centre = image.pixelColor(32, 24);
  EXPECT_EQ(centre, QColor(255, 0, 0)) << centre.name(QColor::HexArgb).toStdString();

  // The dictionary is still held, so this returns the instance already open for the type. The
  // counter then watches the connection that symbolImage uses.
  const auto core = rule::Symbol_dictionary::get_instance_by_name("mil2525c", "");
  ASSERT_TRUE(core);
  // Made after the first image, whose statements are not counted. It is declared after core and
  // dictionary and so destroyed before them, which leaves the connection open when tracing is
  // switched off.
  Statement_count count(core->data_provider()->database().connection());
  // Zero, negative and very large sizes, each wrong in one direction or both. The product of two
  // INT_MAX values does not fit an int, so such a size has to be turned down before any area is
  // computed.
  const struct {
    int width, height;
  } refused[] = {{0, 32}, {32, 0}, {-5, 32}, {32, -1}, {8193, 32}, {32, 8193}, {INT_MAX, INT_MAX}, {INT_MIN, 5}};
  for (const auto& size : refused)
    EXPECT_TRUE(dictionary.symbolImage("Assembly Area", size.width, size.height).isNull())
        << size.width << " x " << size.height;
  // No statement ran, so the sizes were refused before the database was asked for the symbol.
  EXPECT_EQ(count.statements, 0);
  EXPECT_FALSE(dictionary.symbolImage("Assembly Area", 20, 20).isNull());
  // The valid request shows that the counter does see the statements of this connection. Without
  // it the zero above could also mean that the trace was not working.
  EXPECT_GT(count.statements, 0);
}

} // namespace
