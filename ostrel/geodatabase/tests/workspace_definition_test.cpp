// The workspace item (document, assignment, sync lock) and historical
// markers. Written documents are compared byte for byte with fixtures that
// xmllint checked, and their element order with xmllint's reading.
#include "definition_document_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/historical_marker.h"
#include "geodatabase/workspace_definition.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using document_test::fixture;
using document_test::read_document;
using document_test::stored_document;

namespace {

// Checks that workspace definitions and historical markers survive being written and read, that a
// failed read leaves a workspace as it was, and what assignment, copy and move carry over. This
// function supplies one workspace with everything set, used as a value to write, as the expected
// result and as the state a failed read must not disturb. Documents that are not fixtures are put
// together from workspace_head, a tail for the case and the closing tag. The reader walks the
// bytes of a string that stays alive beside it.
Workspace_definition locked_workspace()
{
  Workspace_definition workspace;
  workspace.set_version(10, 2, 5);
  // The realm and the user hold characters that XML has to escape, so the round trip covers
  // escaping too.
  workspace.set_realm("R&D");
  workspace.set_user("<ann>");
  // The last argument says whether an existing lock may be replaced. A new workspace has none, so
  // false is enough.
  workspace.lock_for_sync("/data/a b.geodatabase", {0x01, 0xAB}, false);
  return workspace;
}

// The fixed part of a workspace document, up to where the optional elements begin. The root is
// left open for a test to add its tail. The reader insists on the order of these elements, and one
// test cuts the text at <MinorVersion>, so a change here reaches several tests.
const char* const workspace_head =
    "<DEWorkspace xsi:type=\"typens:DEWorkspace\"><CatalogPath>\\</CatalogPath><Name></Name>"
    "<ChildrenExpanded>false</ChildrenExpanded><WorkspaceType>wexoLocalDatabaseWorkspace"
    "</WorkspaceType><WorkspaceFactoryProgID /><ConnectionString /><ConnectionInfo "
    "xsi:nil=\"true\" /><Domains xsi:type=\"typens:ArrayOfDomain\" /><MajorVersion>3"
    "</MajorVersion><MinorVersion>0</MinorVersion><BugfixVersion>0</BugfixVersion>";

} // namespace

// The two cases are the extremes, a workspace with nothing set and one with version, realm, user,
// path and device set. Each is checked both ways: the object gives the fixture's bytes, and the
// bytes give an equal object.
TEST(Workspace_definition, documents_are_written_as_the_checked_fixtures_and_read_back_equal)
{
  struct Case {
    const char* file;
    Workspace_definition workspace;
  } cases[] = {{"workspace_default.xml", Workspace_definition()},
               {"workspace_locked.xml", locked_workspace()}};
  for (const Case& c : cases) {
    const std::string document = stored_document(c.workspace);
    EXPECT_EQ(fixture(c.file), document) << c.file;
    EXPECT_EQ(document_test::xmllint_order(c.file), document_test::reader_order(document));
    const Workspace_definition read = read_document<Workspace_definition>(document);
    EXPECT_EQ(c.workspace, read) << c.file;
  }
  // Equality leaves some state out, such as the name, so the values are also asked for one by one.
  const Workspace_definition fresh =
      read_document<Workspace_definition>(fixture("workspace_default.xml"));
  // The starting values differ from the expected 3, 0 and 0, so a get_version that wrote nothing
  // would be noticed.
  int major = 0, minor = 1, bugfix = 1;
  fresh.get_version(major, minor, bugfix);
  EXPECT_EQ(3, major);
  EXPECT_EQ(0, minor);
  EXPECT_EQ(0, bugfix);
  EXPECT_EQ("", fresh.get_user());
  EXPECT_EQ("", fresh.get_realm());
  EXPECT_EQ("", fresh.get_path());
  EXPECT_TRUE(fresh.get_device_id().empty());
  EXPECT_EQ("Workspace", fresh.get_name());

  const Workspace_definition locked =
      read_document<Workspace_definition>(fixture("workspace_locked.xml"));
  EXPECT_EQ((std::vector<unsigned char>{0x01, 0xAB}), locked.get_device_id());
  EXPECT_EQ("<ann>", locked.get_user());
}

// The reader only moves forward and takes an element when it is the current one at its turn. With
// User before Realm, the turn of Realm finds User and leaves it, User is then taken as "u", and
// the late Realm is passed over. An unknown element holds up those behind it, so the User after it
// is not read. An empty Realm leaves the earlier value standing.
TEST(Workspace_definition, optional_elements_are_taken_only_in_their_order)
{
  struct Case {
    const char* tail;
    const char* realm;
    const char* user;
    const char* path;
  } cases[] = {
      {"<Path>/p</Path>", "kept", "", "/p"},
      // Path before Realm: the realm is passed over.
      {"<Path>/p</Path><Realm>r</Realm>", "kept", "", "/p"},
      {"<Realm>r</Realm><User>u</User>", "r", "u", ""},
      {"<User>u</User><Realm>r</Realm>", "kept", "u", ""},
      {"<Realm/><Unknown>x</Unknown><User>u</User>", "kept", "", ""},
      {"", "kept", "", ""},
  };
  for (const Case& c : cases) {
    const std::string document = std::string(workspace_head) + c.tail + "</DEWorkspace>";
    Workspace_definition workspace;
    // A preset realm tells "left alone" apart from "read as empty".
    workspace.set_realm("kept");
    Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    workspace.read_(reader);
    EXPECT_EQ(c.realm, workspace.get_realm()) << c.tail;
    EXPECT_EQ(c.user, workspace.get_user()) << c.tail;
    EXPECT_EQ(c.path, workspace.get_path()) << c.tail;
  }
}

// Reading is all or nothing: each read starts from a known workspace and must find it equal after
// the exception. A reader that stored values as it went would leave a mixture behind.
TEST(Workspace_definition, a_document_that_does_not_fit_changes_nothing)
{
  // The one document here that fits. It serves at the end, with its root renamed.
  const std::string full = std::string(workspace_head) + "<Realm>r</Realm></DEWorkspace>";
  // The cases fail at later and later points: at the root's name, at the missing children, where
  // Name is due but ChildrenExpanded stands, and after MajorVersion.
  const std::string cases[] = {
      "<DEWorkspaces><CatalogPath/></DEWorkspaces>",
      "<DEWorkspace>text</DEWorkspace>",
      // An element of the fixed part missing.
      "<DEWorkspace><CatalogPath>\\</CatalogPath><ChildrenExpanded/></DEWorkspace>",
      // The versions end the document early: nothing to advance to.
      std::string(workspace_head).substr(0, std::string(workspace_head).find("<MinorVersion>")) +
          "</DEWorkspace>",
  };
  for (const std::string& document : cases) {
    Workspace_definition workspace = locked_workspace();
    Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    EXPECT_THROW(workspace.read_(reader), Bad_xml_exception) << document;
    EXPECT_EQ(locked_workspace(), workspace);
  }
  // "01A" has an odd number of hex digits and "0G" a character that is no hex digit. Such a device
  // id fails with Invalid_argument_exception and not with Bad_xml_exception, so a caller has to
  // expect both.
  for (const char* device : {"01A", "0G"}) {
    const std::string document =
        std::string(workspace_head) + "<Realm/><DeviceID>" + device + "</DeviceID></DEWorkspace>";
    Workspace_definition workspace;
    Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    EXPECT_THROW(workspace.read_(reader), Common::Invalid_argument_exception) << device;
    EXPECT_EQ(Workspace_definition(), workspace);
  }
  // The typens spelling of the root is read as well.
  std::string typens = full;
  typens.replace(0, std::string("<DEWorkspace").size(), "<typens:DEWorkspace");
  // 14 is the length of "</DEWorkspace>". Searching from the end finds the closing tag of the
  // root.
  typens.replace(typens.rfind("</DEWorkspace>"), 14, "</typens:DEWorkspace>");
  EXPECT_EQ("r", read_document<Workspace_definition>(typens).get_realm());
}

// A realm holding NUL bytes (found by fuzzing the reader) was read whole,
// written up to its first NUL as an empty element, and read back as no
// realm: each write gave another document. XML has no NUL, so the reader
// refuses such text and the definition keeps what it had.
TEST(Workspace_definition, text_holding_nul_bytes_is_refused)
{
  // Opened as binary so that the bytes arrive exactly as stored.
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) +
                       "/round_trips/workspace_realm_with_nul_bytes.xml",
                   std::ios::binary);
  const std::string fuzzed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The length 8 takes in the seven characters of "<Realm>" and the NUL. Without it the literal
  // would end at the NUL and match any realm, and the test could run on a fixture that had lost
  // its NUL bytes.
  ASSERT_NE(fuzzed.find(std::string("<Realm>\0", 8)), std::string::npos);
  // The NUL is added as a single character, since inside a literal it would end the text. Here it
  // stands between other characters, not at the start.
  const std::string user_with_nul =
      std::string(workspace_head) + "<Realm>r</Realm><User>a" + '\0' + "b</User></DEWorkspace>";
  for (const std::string& document : {fuzzed, user_with_nul}) {
    Workspace_definition workspace = locked_workspace();
    Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    EXPECT_THROW(workspace.read_(reader), Bad_xml_exception);
    EXPECT_EQ(locked_workspace(), workspace);
  }
  // Without the NUL bytes the same document reads, and its rewrites settle.
  std::string cleaned = fuzzed;
  cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\0'), cleaned.end());
  // One rewrite may still change the document. From then on, reading and writing must give the
  // same bytes.
  const std::string first = stored_document(read_document<Workspace_definition>(cleaned));
  EXPECT_EQ(stored_document(read_document<Workspace_definition>(first)), first);
}

// Assignment takes what equality compares and leaves the target its own dataset id and change
// tracking, so assigning to a stored item does not turn it into another item.
TEST(Workspace_definition, assignment_takes_the_values_and_keeps_the_base)
{
  Workspace_definition target;
  target.set_dataset_id_(4);
  target.set_change_tracked(true);
  const Workspace_definition source = locked_workspace();
  target = source;
  EXPECT_EQ(source, target);
  EXPECT_EQ(4, target.get_dataset_id());
  EXPECT_TRUE(target.get_change_tracked());
  int major = 0, minor = 0, bugfix = 0;
  target.get_version(major, minor, bugfix);
  EXPECT_EQ(10, major);
  EXPECT_EQ(2, minor);
  EXPECT_EQ(5, bugfix);
  // Self-assignment must not clear a value before it has been taken.
  target = target;
  EXPECT_EQ(source, target);

  // A copy counts as a new item: name and dataset id are not carried over, so "Other" with id 9
  // becomes "Workspace" with id -1.
  Workspace_definition copied_from_renamed;
  copied_from_renamed.set_name("Other");
  copied_from_renamed.set_dataset_id_(9);
  const Workspace_definition copy(copied_from_renamed);
  EXPECT_EQ("Workspace", copy.get_name());
  EXPECT_EQ(-1, copy.get_dataset_id());

  // The version takes part in equality, the name does not: 3.1.0 differs from the default 3.0.0,
  // while a renamed default is still equal.
  Workspace_definition minor_differs;
  minor_differs.set_version(3, 1, 0);
  EXPECT_NE(Workspace_definition(), minor_differs);
  Workspace_definition renamed;
  renamed.set_name("Elsewhere");
  EXPECT_EQ(Workspace_definition(), renamed);
}

// Without a lock any pair may sync, even an empty path. Once locked, path and device must both
// match, and an empty one is refused, not taken as a wildcard.
TEST(Workspace_definition, sync_lock_admits_only_its_own_path_and_device)
{
  const std::vector<unsigned char> device{1, 2, 3};
  // Same length and different only in the last byte, so the whole id has to be compared.
  const std::vector<unsigned char> other_device{1, 2, 4};
  Workspace_definition workspace;
  EXPECT_TRUE(workspace.can_sync("/any", {}));
  EXPECT_TRUE(workspace.can_sync("", other_device));

  workspace.lock_for_sync("/data/replica.geodatabase", device, false);
  // Paths are compared in normalized form: in /data/./x/../replica.geodatabase the dot drops out
  // and x/.. cancels, which leaves the locked path.
  struct Case {
    const char* path;
    std::vector<unsigned char> device;
    bool can;
  } cases[] = {
      {"/data/replica.geodatabase", device, true},
      // Another spelling of the same path.
      {"/data/./x/../replica.geodatabase", device, true},
      {"/data//replica.geodatabase", device, true},
      {"/data/replica.geodatabase", other_device, false},
      {"/data/other.geodatabase", device, false},
      {"/data/replica.geodatabase", {}, false},
      {"", device, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.can, workspace.can_sync(c.path, c.device)) << c.path;

  try {
    workspace.lock_for_sync("/elsewhere", other_device, false);
    ADD_FAILURE();
  } catch (const Cannot_sync_copy_exception& e) {
    EXPECT_EQ(3074, e.code());
  }
  // The refused call must not have replaced either half of the lock.
  EXPECT_EQ("/data/replica.geodatabase", workspace.get_path());
  EXPECT_EQ(device, workspace.get_device_id());
  // With true the lock is replaced as a whole: the new pair may sync and the old one no longer
  // can.
  workspace.lock_for_sync("/elsewhere", other_device, true);
  EXPECT_TRUE(workspace.can_sync("/elsewhere", other_device));
  EXPECT_FALSE(workspace.can_sync("/data/replica.geodatabase", device));

  // A lock of the device alone is a lock too.
  Workspace_definition device_only;
  device_only.lock_for_sync("", device, false);
  EXPECT_THROW(device_only.lock_for_sync("/p", device, false), Cannot_sync_copy_exception);
}

TEST(Workspace_definition, stored_row_values_are_fixed)
{
  // Each output starts at a value that is not expected, so one that is never written shows up.
  std::string path = "x", info1 = "x", info2 = "x", text1 = "x", text2 = "x";
  int subtype1 = 0, subtype2 = 0, properties = 9;
  Workspace_definition().get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1,
                                                     text2, properties);
  // The joined text is empty only if all five strings are.
  EXPECT_EQ("", path + info1 + info2 + text1 + text2);
  EXPECT_EQ(-1, subtype1);
  EXPECT_EQ(-1, subtype2);
  EXPECT_EQ(0, properties);
  Historical_marker().get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1,
                                                  text2, properties);
  EXPECT_EQ(1, properties);
  EXPECT_EQ(Item_type::workspace_item_type, Workspace_definition().get_item_type());
  EXPECT_EQ(Item_type::historical_marker_item_type, Historical_marker().get_item_type());
}

TEST(Historical_marker, documents_round_the_moment_up_to_the_second)
{
  // 2026-12-27T17:00:00.200 is stored as 17:00:01.
  const auto written_at = Common::Date_time::from_unix_milliseconds(1798390800200);
  const Historical_marker marker("DEFAULT", written_at);
  const std::string document = stored_document(marker);
  EXPECT_EQ(fixture("marker_default.xml"), document);
  EXPECT_EQ(document_test::xmllint_order("marker_default.xml"),
            document_test::reader_order(document));
  const Historical_marker read = read_document<Historical_marker>(document);
  EXPECT_EQ("DEFAULT", read.get_name());
  EXPECT_EQ(Common::Date_time::from_unix_milliseconds(1798390801000), read.get_timestamp());
  // The moment read back is 800 ms after the one given, so the markers differ although their names
  // agree.
  EXPECT_NE(marker, read);

  // Whole seconds come back equal; names are escaped and unqualified.
  const Historical_marker whole("main.\"a<b\"", Common::Date_time::from_unix_milliseconds(5000));
  const Historical_marker back = read_document<Historical_marker>(stored_document(whole, false));
  // The qualifier main and the quotes are dropped, and the "<" survives its escaping.
  EXPECT_EQ("a<b", back.get_name());
  EXPECT_EQ(whole.get_timestamp(), back.get_timestamp());
}

// The second child is recognized by its xsi:type and not by its name: a TimeStamp without the type
// is refused, while an element T typed xs:dateTime is read. The first child must be called Name.
TEST(Historical_marker, documents_that_do_not_fit_fail)
{
  const char* cases[] = {
      "<GPHistoricalMarkers><Name>a</Name></GPHistoricalMarkers>",
      "<GPHistoricalMarker/>",
      "<GPHistoricalMarker><Name>a</Name></GPHistoricalMarker>",
      "<GPHistoricalMarker><Nom>a</Nom><TimeStamp xsi:type='xs:dateTime'>2020-01-01</TimeStamp>"
      "</GPHistoricalMarker>",
      "<GPHistoricalMarker><Name>a</Name><TimeStamp>2020-01-01</TimeStamp></GPHistoricalMarker>",
  };
  for (const char* document : cases)
    EXPECT_THROW(read_document<Historical_marker>(document), Bad_xml_exception) << document;
  // A type is given here, but the wrong one, and that has an exception of its own.
  EXPECT_THROW(
      read_document<Historical_marker>(
          "<GPHistoricalMarker><Name>a</Name><T xsi:type='xs:int'>1</T></GPHistoricalMarker>"),
      Common::Sqlite_mismatch_exception);
  EXPECT_EQ("a", read_document<Historical_marker>(
                     "<typens:GPHistoricalMarker><Name>a</Name><T xsi:type='xs:dateTime'>"
                     "2020-01-01T00:00:00</T></typens:GPHistoricalMarker>")
                     .get_name());
}

// The target keeps its dataset id and the original name of its earlier rename, so it remains the
// same stored item with new contents.
TEST(Historical_marker, assignment_takes_name_and_moment_and_keeps_the_rest)
{
  Historical_marker target("Before", Common::Date_time());
  target.set_dataset_id_(12);
  target.set_name("Renamed");
  const Historical_marker source("Source", Common::Date_time::from_unix_milliseconds(77));
  target = source;
  EXPECT_EQ(source, target);
  EXPECT_EQ(12, target.get_dataset_id());
  // The pending rename is the one made before, not the assignment.
  EXPECT_EQ("Before", target.get_original_name_());

  // Copying drops the dataset id and gives -1, while moving hands on the 3, as the moved object
  // takes the place of the old one.
  Historical_marker stored("M", Common::Date_time());
  stored.set_dataset_id_(3);
  const Historical_marker copy(stored);
  EXPECT_EQ(-1, copy.get_dataset_id());
  const Historical_marker moved(std::move(stored));
  EXPECT_EQ(3, moved.get_dataset_id());
  // Both moments are equal, so the names alone decide, and their case counts.
  EXPECT_NE(Historical_marker("m", Common::Date_time()),
            Historical_marker("M", Common::Date_time()));
}
