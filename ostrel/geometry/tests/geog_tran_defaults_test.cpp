/*
 * Checks how gtdefaults.json is scanned, how a pair of coordinate systems is looked up and how the
 * result becomes a chain of steps. scan() drives the Scanner alone, while Defaults_folder puts a
 * real file on disk for tests of the whole table. A record holds two system IDs, then two pairs of
 * transformation ID and inverse flag; scanning folds each flag into the sign of its ID, so 1172,1
 * becomes -1172. expect_steps() compares a chain's IDs and directions in order.
 */
#include "spatial_reference/geog_tran_defaults.h"

#include "common/exception_definitions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {
using Record = Geog_tran_defaults::Geog_tran_record;

// Feeds text in chunks of the given size; the parse error's message or "".
std::string scan(const std::string& text, std::vector<Record>& out, size_t chunk = 1024)
{
  try {
    Geog_tran_defaults::Scanner scanner(out);
    for (size_t i = 0; i < text.size(); i += chunk)
      scanner.feed(text.data() + i, std::min(chunk, text.size() - i));
    // Only finish() can tell that the text stopped too early, as with a missing closing brace;
    // feed() cannot know whether more is coming.
    scanner.finish();
  } catch (const Common::IO_exception& e) {
    return e.message();
  }
  return "";
}

// A folder with a gtdefaults.json of the given text, removed afterwards.
class Defaults_folder {
public:
  explicit Defaults_folder(const std::string& text)
  {
    // mkdtemp overwrites the X characters in place, so the template must be a writable array.
    char templ[] = "/tmp/gtdefaults_XXXXXX";
    path_ = mkdtemp(templ);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(path_ + "/gtdefaults.json") << text;
  }
  ~Defaults_folder()
  {
    // The file goes first because rmdir removes only empty directories.
    std::remove((path_ + "/gtdefaults.json").c_str());
    rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

void expect_steps(const std::shared_ptr<Composite_geographic_transformation>& c,
                  std::vector<std::pair<int, bool>> steps)
{
  // A fatal assertion returns from this function only: a null chain or wrong count never reaches
  // the loop, yet the calling test goes on.
  ASSERT_TRUE(c);
  ASSERT_EQ(c->count(), static_cast<int>(steps.size()));
  for (size_t i = 0; i < steps.size(); i++) {
    EXPECT_EQ(c->get_geog_tran(static_cast<int>(i))->get_ID(), steps[i].first);
    EXPECT_EQ(c->get_geog_tran(static_cast<int>(i))->is_inverted(), steps[i].second);
  }
}
} // namespace

TEST(Geog_tran_defaults, ScannerAcceptsTheFieldsFiles)
{
  struct Case {
    const char* text;
    Record first;
    size_t count;
  };
  const Case cases[] = {
      {R"({"d":[[4326,4267,1172,1,0,0]]})", {4326, 4267, -1172, 0}, 1},
      {"{\n \"a\" : [ [4326, 4267, 1172, 1, 0, 0],\n [4267,4203,0,0,0,0] ] }",
       {4326, 4267, -1172, 0},
       2},
      // The minus sign is skipped: -1172 forwards is read as 1172 forwards.
      {R"({"d":[[4326,4267,-1172,0,0,0]]})", {4326, 4267, 1172, 0}, 1},
      {R"({"d":[[4269,4267,1188,0,1172,1]]})", {4269, 4267, 1188, -1172}, 1},
      {R"({"no records": "at all"})", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // With chunk 1 the number 4326 arrives in four feeds, so a half-read number must survive
    // between calls.
    for (size_t chunk : {size_t(1), size_t(3), size_t(1024)}) {
      std::vector<Record> records;
      EXPECT_EQ(scan(c.text, records, chunk), "");
      ASSERT_EQ(records.size(), c.count);
      if (c.count) {
        EXPECT_EQ(records[0].gcs1, c.first.gcs1);
        EXPECT_EQ(records[0].gcs2, c.first.gcs2);
        EXPECT_EQ(records[0].gt1, c.first.gt1);
        EXPECT_EQ(records[0].gt2, c.first.gt2);
      }
    }
  }
}

TEST(Geog_tran_defaults, ScannerRejects)
{
  const char* texts[] = {
      R"({"d":[[4326 ,4267,1172,1,0,0]]})",      // a blank before a comma
      R"({"d":[[4326,4267,11 72,1,0,0]]})",      // an interrupted number
      R"({"d":[[4326,4267,1172,1,0]]})",         // five numbers
      R"({"d":[[4326,4267,1172,1,0,0,0]]})",     // seven numbers
      R"({"d":[[4326,4267,1172,1,0,x]]})",       // a letter in a record
      R"({"d":[[4326,4267,1172.5,1,0,0]]})",     // a "." in a record
      R"({"d":[[4326,,4267,1172,1,0]]})",        // an empty number
      R"({"d":{"e":[[4326,4267,1172,1,0,0]]}})", // a nested object
      R"({"d":[[4326,4267,1172,1,0,0]])",        // no closing brace
      R"([[4326,4267,1172,1,0,0]])",             // records outside an object
      R"({"d":[[4326,4267,1172,1,0,0]]]})",      // a stray "]"
      R"({"d":[[4326,4267,2147483648,1,0,0]]})", // does not fit an int32
      R"({"d":[[4326,4267,99999999999999999999,1,0,0]]})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::vector<Record> records;
    EXPECT_EQ(scan(text, records), "Error parsing gtdefaults.json.");
  }
  // 2147483647 is the largest int32 and passes; the rejected 2147483648 is one more.
  std::vector<Record> records;
  EXPECT_EQ(scan(R"({"d":[[4326,4267,2147483647,1,0,0]]})", records), "");
}

TEST(Geog_tran_defaults, LookUpBothDirections)
{
  Defaults_folder folder(
      R"({"d":[[4326,4267,1172,1,0,0],[4269,4267,1188,0,1172,1],[4326,4490,0,0,0,0],)"
      R"([4326,4258,0,0,1149,1],[4267,4267,1172,0,0,0]]})");
  Geog_tran_defaults defaults(folder.path());
  EXPECT_TRUE(defaults.has_defaults());
  expect_steps(defaults.find(4326, 4267), {{1172, true}});
  expect_steps(defaults.find(4267, 4326), {{1172, false}});
  expect_steps(defaults.find(4269, 4267), {{1188, false}, {1172, true}});
  // The opposite direction swaps the steps and flips each flag: 1188 forwards, 1172 inverted
  // becomes 1172 forwards, 1188 inverted.
  expect_steps(defaults.find(4267, 4269), {{1172, false}, {1188, true}});
  // Both transformation IDs are 0, so the chain exists with count 0, unlike the null for an
  // unlisted pair.
  expect_steps(defaults.find(4326, 4490), {});
  expect_steps(defaults.find(4326, 4258), {{1149, true}});
  EXPECT_FALSE(defaults.find(4267, 4267));
  EXPECT_FALSE(defaults.find(4326, 4203));
}

TEST(Geog_tran_defaults, UnknownTransformationGivesNullAtUse)
{
  Defaults_folder folder(R"({"d":[[4326,4269,108190,0,0,0]]})");
  Geog_tran_defaults defaults(folder.path());
  // The record scans without error; 108190 fails only when find() builds the step, and that gives
  // null, not an exception.
  EXPECT_FALSE(defaults.find(4326, 4269));
}

TEST(Geog_tran_defaults, NoFolderOrNoFileMeansNoDefaults)
{
  Geog_tran_defaults none("");
  EXPECT_FALSE(none.has_defaults());
  EXPECT_FALSE(none.find(4326, 4267));
  Geog_tran_defaults missing("/nonexistent/folder/");
  EXPECT_FALSE(missing.has_defaults());
}

TEST(Geog_tran_defaults, MalformedFileFailsEveryCallerAndIsNotRetried)
{
  Defaults_folder folder(R"({"d":[[4326 ,4267,1172,1,0,0]]})");
  // This stands outside the try block, so the constructor must not throw; the parse error surfaces
  // at the calls below.
  Geog_tran_defaults defaults(folder.path());
  for (int call = 0; call < 3; call++) {
    SCOPED_TRACE(call);
    try {
      defaults.find(4326, 4267);
      ADD_FAILURE() << "the failed table must not answer";
    } catch (const Common::IO_exception& e) {
      EXPECT_STREQ(e.message(), "Error parsing gtdefaults.json.");
    }
    EXPECT_THROW(defaults.has_defaults(), Common::IO_exception);
  }
  // Mending the file does not bring the table back: loading is not retried.
  std::ofstream(folder.path() + "/gtdefaults.json") << R"({"d":[[4326,4267,1172,1,0,0]]})";
  EXPECT_THROW(defaults.find(4326, 4267), Common::IO_exception);
}

TEST(Geog_tran_defaults, CompositionOfUpToTwoSteps)
{
  expect_steps(Geog_tran_defaults::create_composition_geo_transform(0, false, 0, false, false), {});
  // The last argument asks for the reverse direction, so 1188 then 1172 comes out as 1172 then
  // 1188, both flags flipped.
  expect_steps(Geog_tran_defaults::create_composition_geo_transform(1188, false, 1172, true, true),
               {{1172, false}, {1188, true}});
  EXPECT_FALSE(
      Geog_tran_defaults::create_composition_geo_transform(108190, false, 0, false, false));
  // 1172 can be built, but one failing step makes the whole result null instead of a shorter
  // chain.
  EXPECT_FALSE(
      Geog_tran_defaults::create_composition_geo_transform(1172, false, 108190, true, false));
}
