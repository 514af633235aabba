// The utility library's conversions, path resolution, files and QML literal
// texts, as tables of cases.
#include "quenfel_test_support.h"

#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/qml_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Quenfel_utility, flags_numbers_and_property_strings)
{
  // The first six rows pass the opposite of the expected value as the default, so falling back to
  // it would fail them. The last three hold texts that are neither true nor false and expect the
  // default back.
  struct Case {
    const char* text;
    bool defaultValue;
    bool expected;
  } cases[] = {{"Yes", false, true}, {"TRUE", false, true},   {"1", false, true},
               {"no", true, false},  {"F", true, false},      {"0", true, false},
               {"", true, true},     {"maybe", false, false}, {"2", true, true}};
  for (const Case& c : cases)
    EXPECT_EQ(Utility::toBool(c.text, c.defaultValue), c.expected) << c.text;
  EXPECT_EQ(Utility::toInt("12", 5), 12);
  EXPECT_EQ(Utility::toInt("x", 5), 5);
  // This is 2^53 + 1, the first whole number a double cannot hold; a conversion through double
  // would give 9007199254740992.
  EXPECT_EQ(Utility::fromQString("9007199254740993"), 9007199254740993LL);
  EXPECT_EQ(Utility::fromQString("abc"), 0);
  EXPECT_EQ(Utility::toQStringList({1, -2}), (QStringList{"1", "-2"}));

  // Blanks around names and values are trimmed. The entry "ab:1", with no blank beside its colon,
  // is expected to be left out.
  const QVariantMap parsed = Utility::parseProperties("color: red; ab:1; width : 3");
  EXPECT_EQ(parsed, (QVariantMap{{"color", "red"}, {"width", "3"}}));
  // With true as the second argument, "Color" and "color" become one lower-case key, and the later
  // entry wins.
  EXPECT_EQ(Utility::parseProperties("Color: a; color: b", true), (QVariantMap{{"color", "b"}}));
  // QVariantMap keeps its keys sorted, so a comes before b although b is given first.
  EXPECT_EQ(Utility::propertiesToString({{"b", 2}, {"a", "x"}}), "a: x; b: 2");
  EXPECT_EQ(Utility::toColor(QVariantList{1, 2, 3}), QColor(1, 2, 3, 255));
  EXPECT_EQ(Utility::toColor("#ff0000"), QColor(255, 0, 0));
  EXPECT_FALSE(Utility::toColor("no such colour").isValid());
  EXPECT_EQ(Utility::urlFromPath(":/images/a.png").toString(), "qrc:///images/a.png");
}

TEST(Quenfel_utility, paths_resolve_through_variables)
{
  QTemporaryDir home;
  // Declared after the directory, this is destroyed before it. The "$HOME" and "~" rows both
  // expect to land in that directory.
  const Quenfel_test::Path_variable home_variable(QStringLiteral("HOME"), home.path());
  // A missing variable expands to nothing, which turns the last path into the absolute "/x". The
  // row needs QUENFEL_UNSET_VARIABLE to be absent from the environment.
  struct Case {
    QString path;
    QString expected;
  } cases[] = {{"$HOME/maps/a.tpk", home.path() + "/maps/a.tpk"},
               {"~/maps", home.path() + "/maps"},
               {"~", home.path()},
               {"/plain/path", "/plain/path"},
               {"$QUENFEL_UNSET_VARIABLE/x", "/x"}};
  for (const Case& c : cases)
    EXPECT_EQ(FileUtility::resolvedPath(c.path, false), c.expected) << c.path.toStdString();
  EXPECT_EQ(FileUtility::resolvedPath(QUrl("qrc:/images/a.png"), false), ":/images/a.png");

  // A writer refuses a path whose variable is missing instead of writing
  // below the root.
  EXPECT_FALSE(FileUtility::writeFile("$QUENFEL_UNSET_VARIABLE/x.json", "{}"));
  EXPECT_FALSE(JsonUtility::writeFile("$QUENFEL_UNSET_VARIABLE/x.json", {{"a", 1}}));
  // Reading back through the full path shows that the writer resolved "~" itself and did not
  // create a directory of that name.
  EXPECT_TRUE(JsonUtility::writeFile("~/a.json", {{"a", 1}}));
  EXPECT_EQ(JsonUtility::readFile(home.path() + "/a.json"), (QVariantMap{{"a", 1}}));
  // Missing parent directories are not created; the write fails instead.
  EXPECT_FALSE(FileUtility::writeFile(home.path() + "/missing/dir/x", "1"));
}

TEST(Quenfel_utility, files_listing_and_times)
{
  QTemporaryDir dir;
  // The files are made out of order, so the sorted listing below cannot come from creation order.
  // For "d/x", mkpath makes "d" first, because opening a file does not create its directory.
  for (const char* name : {"b", "a", "d/x"}) {
    QDir(dir.path()).mkpath(QFileInfo(dir.path() + "/" + name).path());
    QFile f(dir.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The listing descends into subdirectories, gives paths relative to the start, and leaves out
  // the directory "d" itself.
  EXPECT_EQ(FileUtility::dirEntryList(QDir(dir.path())),
            (QStringList{"a", "b", QString("d") + QDir::separator() + "x"}));

  // Times past 2038 survive: they go through 64-bit seconds.
  const QDateTime late = QDateTime::fromSecsSinceEpoch(4102444800LL, Qt::UTC); // 2100-01-01
  ASSERT_TRUE(FileUtility::setDateTime(dir.path() + "/a", late, late));
  EXPECT_EQ(QFileInfo(dir.path() + "/a").lastModified().toSecsSinceEpoch(), 4102444800LL);
  // "b" was written moments ago, so only the copy can give it a time in 2100.
  EXPECT_TRUE(FileUtility::copyDateTime(dir.path() + "/a", dir.path() + "/b"));
  EXPECT_EQ(QFileInfo(dir.path() + "/b").lastModified().toSecsSinceEpoch(), 4102444800LL);
  EXPECT_FALSE(FileUtility::copyDateTime(dir.path() + "/none", dir.path() + "/b"));
  EXPECT_FALSE(FileUtility::copyDateTime(dir.path() + "/a", dir.path() + "/none"));
}

TEST(Quenfel_utility, json_maps_and_nulls)
{
  // A top-level array and broken text both give an empty map, so the result alone does not tell a
  // caller which it was.
  EXPECT_TRUE(JsonUtility::toVariantMap(QString("[1, 2]")).isEmpty());
  EXPECT_TRUE(JsonUtility::toVariantMap(QString("{")).isEmpty());
  const QVariantMap withNull = JsonUtility::toVariantMap(QString(R"({"a": null, "b": 2})"));
  // The key must be present with a null value: value() on a missing key would return an invalid
  // QVariant instead. The null is carried as a void pointer, the type that the literal cases below
  // expect to print as null.
  ASSERT_TRUE(withNull.contains("a"));
  EXPECT_EQ(withNull.value("a").userType(), static_cast<int>(QMetaType::VoidStar));
  EXPECT_EQ(withNull.value("b").toInt(), 2);
  EXPECT_EQ(JsonUtility::toString({{"a", 1}}), R"({"a":1})");
}

TEST(Quenfel_utility, qml_literals_never_become_code)
{
  // An invalid variant, a null string and an empty string have three different literals. Quotes,
  // backslashes and line breaks are escaped so that text cannot end its literal early: a"b is
  // written as "a\"b".
  struct Case {
    QVariant value;
    QString expected;
  } cases[] = {
      {QVariant(), "undefined"},
      {QVariant(QString()), "null"},
      {QString(""), "\"\""},
      {QString("a\"b"), "\"a\\\"b\""},
      {QString("back\\slash"), "\"back\\\\slash\""},
      {QString("line\nbreak"), "\"line\\nbreak\""},
      {true, "true"},
      {42, "42"},
      {QVariantList{1, "x"}, "[1, \"x\"]"},
      {QVariant::fromValue(static_cast<void*>(nullptr)), "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QmlUtility::toQmlString(c.value), c.expected) << c.expected.toStdString();
  EXPECT_EQ(QmlUtility::toQmlString(QVariantMap{{"a", 1}}), "{\r\n  a: 1\r\n}\r\n");
}
