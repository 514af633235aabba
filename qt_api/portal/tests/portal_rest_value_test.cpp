// The portal JSON value: views that write through to the root, the typed
// readers' defaults for members of the wrong kind, and upload contents.
#include "qt_api/portal_group_info.h"
#include "qt_api/portal_rest_value.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

using Gavlin::PortalRestValue;

// A view knows its place in the value it came from, so a write through it also makes the members
// in between.
TEST(Portal_rest_value, views_create_and_rewrite_the_members_on_their_way_to_the_root)
{
  PortalRestValue root;
  {
    // Neither "a" nor "b" exists yet. The write below goes through two views and creates both,
    // giving {"a":{"b":3}}.
    PortalRestValue a = root.item(QStringLiteral("a"));
    a[QStringLiteral("b")].fromInt(3);
  }
  EXPECT_EQ(root.toJson(), QStringLiteral("{\"a\":{\"b\":3}}"));

  // Written as z then m, but the text has them as a, m, z: the order follows the keys, not the
  // writes.
  root[QStringLiteral("z")].fromString(QStringLiteral("last"));
  root[QStringLiteral("m")].fromBool(true);
  EXPECT_EQ(root.toJson(), QStringLiteral("{\"a\":{\"b\":3},\"m\":true,\"z\":\"last\"}")) << "ascending key order";

  // Clearing a member leaves it in place with a null value. It then counts as both contained and
  // empty, so contains() is no test for a usable value.
  root[QStringLiteral("a")].clear();
  EXPECT_TRUE(root.contains(QStringLiteral("a")));
  EXPECT_TRUE(root[QStringLiteral("a")].isEmpty());
  EXPECT_EQ(root.toJson(), QStringLiteral("{\"a\":null,\"m\":true,\"z\":\"last\"}"));
  // Unlike clear(), this takes the key itself away.
  root.remove(QStringLiteral("a"));
  EXPECT_FALSE(root.contains(QStringLiteral("a")));

  // A root holds only an object.
  root.fromString(QStringLiteral("text"));
  // The text is not kept, and the members m and z that were still there are gone too.
  EXPECT_TRUE(root.isEmpty());
  EXPECT_EQ(root.toJson(), QStringLiteral("{}"));
}

// A JSON text, the reader to use on its member "v", and what that reader must return.
struct Read_case {
  const char* json;   // the member "v"
  const char* reader; // which reader
  QVariant expected;
};

// Picks the reader by name so that one table can cover them all. The defaults differ from what a
// failed conversion would give by itself: -7 is not 0 and true is not false, so a default can be
// told from a converted value.
QVariant read(const PortalRestValue& value, const QString& reader)
{
  const PortalRestValue v = value[QStringLiteral("v")];
  if (reader == QLatin1String("int"))
    return v.toInt(-7);
  // The cast gives the variant the same type as the table's LL literals.
  if (reader == QLatin1String("longlong"))
    return static_cast<qlonglong>(v.toLongLong(-7));
  if (reader == QLatin1String("double"))
    return v.toDouble(-7.5);
  if (reader == QLatin1String("bool"))
    return v.toBool(true);
  // The remaining readers are called without a default; for a member they cannot read they give an
  // empty string, address or list.
  if (reader == QLatin1String("string"))
    return v.toString();
  if (reader == QLatin1String("url"))
    return v.toUrl();
  if (reader == QLatin1String("list"))
    return v.toStringList();
  // Reached by no name in the table. A misspelt reader would give an invalid variant here.
  return QVariant();
}

TEST(Portal_rest_value, readers_take_the_default_for_members_of_another_kind)
{
  // The two integer readers differ. longlong rounds, so 2.5 gives 3, while int cuts towards zero,
  // so 2.9 gives 2 and -2.9 gives -2. 9223372036854775808 is one past the largest qint64 and gives
  // the default. 12345678901 read as int keeps its low 32 bits, which is -539222987. A number read
  // as text has six significant digits, so 1234567.5 becomes 1.23457e+06.
  const Read_case cases[] = {
      {"{\"v\":\"12\"}", "int", -7}, // text is no number for the int reader
      {"{\"v\":\"12\"}", "longlong", 12LL},
      {"{\"v\":\"x\"}", "longlong", 0LL}, // unconvertible text is 0, not the default
      {"{}", "longlong", -7LL},
      {"{\"v\":2.5}", "longlong", 3LL}, // rounded to the nearest
      {"{\"v\":-9.2e18}", "longlong", -9200000000000000000LL},
      {"{\"v\":1e300}", "longlong", -7LL}, // no qint64 holds these
      {"{\"v\":-1e300}", "longlong", -7LL},
      {"{\"v\":1e999}", "longlong", -7LL},
      {"{\"v\":9223372036854775808}", "longlong", -7LL},
      {"{\"v\":2.9}", "int", 2},
      {"{\"v\":-2.9}", "int", -2},
      {"{\"v\":1e300}", "int", -7}, // no int holds it
      {"{\"v\":12345678901}", "int", static_cast<int>(12345678901LL)},
      {"{\"v\":12}", "double", 12.0},
      {"{\"v\":\"12\"}", "double", -7.5},
      {"{\"v\":0}", "bool", false},
      {"{\"v\":{}}", "bool", true},
      {"{\"v\":null}", "bool", true},
      {"{\"v\":1234567.5}", "string", QStringLiteral("1.23457e+06")},
      {"{\"v\":0.5}", "string", QStringLiteral("0.5")},
      {"{\"v\":42}", "string", QStringLiteral("42")},
      {"{}", "string", QString()},
      {"{\"v\":\"http://a.example/x y\"}", "url", QUrl(QStringLiteral("http://a.example/x y"), QUrl::TolerantMode)},
      {"{\"v\":7}", "url", QUrl()},
      {"{\"v\":[\"a\",2,0.5]}", "list", QStringList{"a", "2", "0.5"}},
      {"{\"v\":\"a\"}", "list", QStringList()},
  };
  for (const Read_case& c : cases) {
    // A new value for every row, so that no member is left over from the row before.
    PortalRestValue value;
    value.fromJson(QString::fromUtf8(c.json));
    EXPECT_EQ(read(value, QString::fromUtf8(c.reader)), c.expected) << c.json << " read as " << c.reader;
  }
}

TEST(Portal_rest_value, dates_are_milliseconds_and_envelopes_read_both_forms)
{
  PortalRestValue value;
  // A missing date reads as the start of 1970 and is valid, so isValid() does not tell whether the
  // member was there.
  EXPECT_EQ(value[QStringLiteral("when")].toDateTime(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
  EXPECT_TRUE(value[QStringLiteral("when")].toDateTime().isValid());
  // The milliseconds are kept: 4:05:06.007 on that day gives a number ending in 6007.
  value[QStringLiteral("when")].fromDateTime(QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6, 7), Qt::UTC));
  EXPECT_EQ(value.toJson(), QStringLiteral("{\"when\":1580702706007}"));
  // An invalid date is written as null and the member stays, in the same way as clear().
  value[QStringLiteral("when")].fromDateTime(QDateTime());
  EXPECT_EQ(value.toJson(), QStringLiteral("{\"when\":null}"));
  // A QDateTime or QStringList variant takes the stored form too.
  value[QStringLiteral("when")].fromVariant(QDateTime::fromMSecsSinceEpoch(5, Qt::UTC));
  value[QStringLiteral("tags")].fromVariant(QStringList{"x", "y"});
  EXPECT_EQ(value.toJson(), QStringLiteral("{\"tags\":[\"x\",\"y\"],\"when\":5}"));

  // Four shapes of extent: two full corner pairs, a pair short of one number, plain text, and the
  // envelope's own object with a spatial reference.
  value.fromJson(QStringLiteral("{\"pairs\":[[-10,20],[30,40]],\"short\":[[-10,20],[30]],\"text\":\"x\","
                                "\"object\":{\"xmin\":1,\"ymin\":2,\"xmax\":3,\"ymax\":4,"
                                "\"spatialReference\":{\"wkid\":4326}}}"));
  // The first pair is the lower corner and the second the upper one, each as x then y.
  const Gavlin::Envelope pairs = value[QStringLiteral("pairs")].toEnvelope();
  EXPECT_EQ(pairs.xMin(), -10);
  EXPECT_EQ(pairs.yMin(), 20);
  EXPECT_EQ(pairs.xMax(), 30);
  EXPECT_EQ(pairs.yMax(), 40);
  // The pair form has no place for a spatial reference, so the envelope comes back without one.
  EXPECT_TRUE(pairs.spatialReference().isEmpty());
  // One missing number makes the whole envelope empty; it is not filled in part.
  EXPECT_TRUE(value[QStringLiteral("short")].toEnvelope().isEmpty());
  EXPECT_TRUE(value[QStringLiteral("text")].toEnvelope().isEmpty());
  const Gavlin::Envelope object = value[QStringLiteral("object")].toEnvelope();
  EXPECT_EQ(object.xMax(), 3);
  EXPECT_EQ(object.spatialReference().wkid(), 4326);
  // Written back, an extent is always the envelope's object.
  value[QStringLiteral("pairs")].fromEnvelope(pairs);
  EXPECT_EQ(value[QStringLiteral("pairs")].toVariant().type(), QVariant::Map);
  // Reads back through the object form what was first read from the pairs.
  EXPECT_EQ(value[QStringLiteral("pairs")].toEnvelope().yMax(), 40);

  EXPECT_EQ(PortalRestValue::variantToSpatialReference(QVariant(3857)).wkid(), 3857);
  // A whole number held as a double is not taken for a wkid; the same number as an int is, in the
  // line above.
  EXPECT_TRUE(PortalRestValue::variantToSpatialReference(QVariant(3857.0)).isEmpty());
  EXPECT_FALSE(PortalRestValue::spatialReferenceToVariant(Gavlin::SpatialReference(4326)).isNull());
  // An empty reference becomes a null variant, not an empty object.
  EXPECT_TRUE(PortalRestValue::spatialReferenceToVariant(Gavlin::SpatialReference()).isNull());
}

// Copying and moving into a view do different things: a copy changes the owner's member, a move
// replaces the view itself.
TEST(Portal_rest_value, assignment_into_a_view_writes_through_only_when_copied)
{
  PortalRestValue source;
  source[QStringLiteral("k")].fromInt(1);

  PortalRestValue owner;
  // The view needs a name here, because it is the target of the assignment and is looked at
  // afterwards.
  PortalRestValue view = owner.item(QStringLiteral("member"));
  view = source; // copy: written into the owner
  EXPECT_EQ(owner.toJson(), QStringLiteral("{\"member\":{\"k\":1}}"));

  PortalRestValue other_owner;
  PortalRestValue other_view = other_owner.item(QStringLiteral("member"));
  PortalRestValue moved;
  moved[QStringLiteral("k")].fromInt(2);
  other_view = std::move(moved); // move: nothing written; the view becomes a root
  // The owner never got the member, and the view no longer refers to it. Code that wants the owner
  // changed has to copy.
  EXPECT_TRUE(other_owner.isEmpty());
  EXPECT_TRUE(other_view.isRoot());
  EXPECT_EQ(other_view.toJson(), QStringLiteral("{\"k\":2}"));

  // fromRestValue on a view: the object goes to the owner, the contents stay
  // with the view.
  PortalRestValue with_file;
  // Attaches bytes to the member "file"; they are kept in the content map, apart from the JSON.
  with_file[QStringLiteral("file")].setContentBytes("abc");
  PortalRestValue target_owner;
  PortalRestValue target = target_owner.item(QStringLiteral("t"));
  target.fromRestValue(with_file);
  // Whoever uploads from the owner would not find the file there; it has to be taken from the
  // view.
  EXPECT_TRUE(target_owner.contentMap().isEmpty());
  EXPECT_TRUE(target.contentMap().contains(QStringLiteral("file")));
}

// A content is a path, bytes or a device, stored in the root's map under the member's key. Setting
// one kind replaces the kind set before.
TEST(Portal_rest_value, contents_attach_to_members_one_entry_per_key)
{
  PortalRestValue value;
  value.setContentPath(QStringLiteral("/tmp/ignored")); // a root has no member to attach to
  EXPECT_TRUE(value.contentMap().isEmpty());

  value[QStringLiteral("file")].setContentPath(QStringLiteral("/data/a.zip"));
  // The entry is seen from the root although it was set through a view.
  EXPECT_EQ(value.contentMap().keys(), QStringList{"file"});
  EXPECT_EQ(value[QStringLiteral("file")].contentPath(), QStringLiteral("/data/a.zip"));
  EXPECT_TRUE(value[QStringLiteral("file")].contentBytes().isEmpty());

  value[QStringLiteral("file")].setContentBytes("bytes"); // replaces the path
  EXPECT_TRUE(value[QStringLiteral("file")].contentPath().isEmpty());
  EXPECT_EQ(value[QStringLiteral("file")].contentText(), QStringLiteral("bytes"));

  QBuffer device;
  value[QStringLiteral("file")].setContentDevice(&device);
  EXPECT_EQ(value[QStringLiteral("file")].contentDevice(), &device);
  // A null device removes the entry altogether; the bytes set before do not come back.
  value[QStringLiteral("file")].setContentDevice(nullptr);
  EXPECT_TRUE(value.contentMap().isEmpty());

  EXPECT_TRUE(value[QStringLiteral("other")].contentPath().isEmpty());
  // A lookup that inserted an empty entry would make the upload believe there is a file.
  EXPECT_TRUE(value.contentMap().isEmpty()) << "reading makes no entry";

  value[QStringLiteral("thumbnail")].setContentBytes("png");
  // The same member has both a value in the JSON and an attached content, and the two are set
  // separately.
  value[QStringLiteral("thumbnail")].fromString(QStringLiteral("t.png"));
  PortalRestValue copy(value);
  // A copy takes the attached contents along with the members.
  EXPECT_EQ(copy.contentMap(), value.contentMap());
  // Removes the member and its content together, so no content is left without its member.
  value.remove(QStringLiteral("thumbnail"));
  EXPECT_FALSE(value.contains(QStringLiteral("thumbnail")));
  EXPECT_TRUE(value.contentMap().isEmpty());
}

// The conversion keeps positions: an element that is no object still gives a record.
TEST(Portal_rest_value, lists_of_records_read_every_element)
{
  PortalRestValue value;
  value.fromJson(QStringLiteral("{\"groups\":[{\"id\":\"g1\"},{\"id\":\"g2\",\"title\":\"T\"},3],\"n\":1}"));
  const QList<Gavlin::PortalGroupInfo> groups = value[QStringLiteral("groups")].toList<Gavlin::PortalGroupInfo>();
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].groupId(), QStringLiteral("g1"));
  EXPECT_EQ(groups[1].title(), QStringLiteral("T"));
  // The number 3 becomes an empty record instead of being skipped, so index 2 still means the
  // third element.
  EXPECT_TRUE(groups[2].isEmpty());
  // A member that is no list reads as an empty list, not as a list of one.
  EXPECT_TRUE(value[QStringLiteral("n")].toList<Gavlin::PortalGroupInfo>().isEmpty());

  // A listed record reads its element's members until it is written; the
  // writes stay in the record, never in the list or a copy taken before.
  QList<Gavlin::PortalGroupInfo> again = value[QStringLiteral("groups")].toList<Gavlin::PortalGroupInfo>();
  // Taken before the writes, to show that they do not reach a copy that shared the same element.
  const Gavlin::PortalGroupInfo before = again[1];
  again[1].setTitle(QStringLiteral("U"));
  again[1].remove(QStringLiteral("id"));
  again[0][QStringLiteral("owner")].fromString(QStringLiteral("ann"));
  // The id is gone and the title is the new one, so both the write and the removal took effect in
  // the record.
  EXPECT_EQ(again[1].toJson(), QStringLiteral("{\"title\":\"U\"}"));
  EXPECT_EQ(again[0].toJson(), QStringLiteral("{\"id\":\"g1\",\"owner\":\"ann\"}"));
  EXPECT_EQ(before.toJson(), QStringLiteral("{\"id\":\"g2\",\"title\":\"T\"}"));
  // This list was read earlier from the same value and is untouched as well.
  EXPECT_EQ(groups[1].title(), QStringLiteral("T"));
  EXPECT_EQ(value.toJson(), QStringLiteral("{\"groups\":[{\"id\":\"g1\"},{\"id\":\"g2\",\"title\":\"T\"},3],\"n\":1}"));

  PortalRestValue written;
  // Takes the first two records and leaves out the empty one made from the number 3.
  written[QStringLiteral("groups")].fromList(groups.mid(0, 2));
  EXPECT_EQ(written.toJson(), QStringLiteral("{\"groups\":[{\"id\":\"g1\"},{\"id\":\"g2\",\"title\":\"T\"}]}"));
}

// The members in and out of a root against a QVariantMap given the same
// writes: keys of every kind (other letter case, beyond ASCII, empty, long)
// in any order, overwritten, removed and read back.
TEST(Portal_rest_value, members_keep_the_order_and_values_a_map_would)
{
  const QString long_key(200, QLatin1Char('k'));
  // Chosen to collide if keys were compared loosely: two that differ just in letter case, one that
  // is a prefix of another, an empty one and one beyond ASCII.
  const QStringList keys = {QStringLiteral("title"),
                            QStringLiteral("Title"),
                            QStringLiteral("id"),
                            QString(),
                            QStringLiteral("\u00e9t\u00e9"),
                            long_key,
                            QStringLiteral("a"),
                            QStringLiteral("zz"),
                            QStringLiteral("ab")};
  PortalRestValue root;
  QVariantMap expected;
  int n = 0;
  for (const QString& key : keys) {
    // The values run from 1 to 9 in the order of the list, so every key has a number of its own.
    root[key].fromInt(++n);
    expected.insert(key, n);
  }
  // Overwrites a number with text: the member must change its kind and keep its place.
  root[QStringLiteral("id")].fromString(QStringLiteral("again"));
  expected.insert(QStringLiteral("id"), QStringLiteral("again"));
  // Must leave "title" alone, which differs in its first letter only.
  root.remove(QStringLiteral("Title"));
  expected.remove(QStringLiteral("Title"));
  // Removing an unknown key changes nothing, in the map as in the value.
  root.remove(QStringLiteral("never there"));
  EXPECT_EQ(root.toVariantMap(), expected);
  // The map sorts by character code, so the empty key comes first and the one with accents last,
  // after "zz".
  EXPECT_EQ(root.toVariantMap().keys(), expected.keys()) << "ascending key order";
  // Goes through the removed "Title" too: both sides must say it is absent and give an invalid
  // variant for it.
  for (const QString& key : keys) {
    // The long key is cut to 20 characters to keep failure messages readable.
    SCOPED_TRACE(key.left(20).toStdString());
    EXPECT_EQ(root.contains(key), expected.contains(key));
    EXPECT_EQ(root[key].toVariant(), expected.value(key));
  }

  // The same members through a parsed answer, and through a copy.
  PortalRestValue parsed;
  // Takes the members through text and back, which must not change their order or values.
  parsed.fromJson(root.toJson());
  EXPECT_EQ(parsed.toJson(), root.toJson());
  PortalRestValue copy;
  copy = parsed;
  // "a" was the seventh key written, so the parsed value must still read 7 after this write to the
  // copy.
  copy[QStringLiteral("a")].fromInt(-1);
  EXPECT_EQ(parsed[QStringLiteral("a")].toInt(), expected.value(QStringLiteral("a")).toInt())
      << "a copy's writes stay in the copy";
}

// An answer may carry more distinct keys than the process keeps shared:
// every member is read all the same.
TEST(Portal_rest_value, answers_with_thousands_of_keys_read_every_member)
{
  QVariantMap many;
  for (int i = 0; i < 6000; ++i)
    many.insert(QStringLiteral("key number %1").arg(i), i);
  // Built straight from a map, without going through JSON text.
  const PortalRestValue value(many);
  EXPECT_EQ(value.toVariantMap(), many);
  // Reads 11 members spread from 0 to 5990. The default of -1 is no value in the map, so a member
  // that was not found would show.
  for (int i = 0; i < 6000; i += 599)
    EXPECT_EQ(value[QStringLiteral("key number %1").arg(i)].toInt(-1), i);
  // One past the last key, so the size of the map does not make unknown keys seem present.
  EXPECT_FALSE(value.contains(QStringLiteral("key number 6000")));
}

} // namespace
