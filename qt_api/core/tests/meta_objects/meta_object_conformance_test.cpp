// The meta-objects moc generates for the API classes against the committed
// table: class name, superclass, and each own method's kind and normalized
// signature in order. Applications connect by these signatures and cast by
// these names, so any drift must fail here, not in an application.
#include "meta_object_registry.h"
#include "meta_object_table.h"
#include "test_data_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <set>

namespace {

using Gavlin_test::Meta_class_row;

const std::map<QString, Meta_class_row>& table()
{
  static const auto rows =
      Gavlin_test::read_meta_object_table(QStringLiteral(GAVLIN_TEST_DATA_DIR "/meta_objects.csv"));
  return rows;
}

// All differences of one class, one line each, so a failure lists them all.
QStringList differences(const QString& name, const QMetaObject& meta, const Meta_class_row& row)
{
  QStringList out;
  const auto say = [&](const QString& what) { out << name + QStringLiteral(": ") + what; };
  if (QString::fromLatin1(meta.className()) != name)
    say(QStringLiteral("class name %1").arg(QString::fromLatin1(meta.className())));
  const QString superclass =
      meta.superClass() ? QString::fromLatin1(meta.superClass()->className()) : QStringLiteral("(none)");
  if (superclass != row.superclass)
    say(QStringLiteral("superclass %1, table says %2").arg(superclass, row.superclass));
  if (meta.propertyCount() != meta.propertyOffset() || meta.enumeratorCount() != meta.enumeratorOffset() ||
      meta.classInfoCount() != meta.classInfoOffset() || meta.constructorCount() != 0)
    say(QStringLiteral("declares properties, enumerations, class information or constructors"));

  const int own = meta.methodCount() - meta.methodOffset();
  const int listed = static_cast<int>(row.methods.size());
  for (int i = 0; i < std::max(own, listed); ++i) {
    const QString actual = i < own ? Gavlin_test::meta_method_kind(meta.method(meta.methodOffset() + i)) +
                                         QLatin1Char(' ') +
                                         QString::fromLatin1(meta.method(meta.methodOffset() + i).methodSignature())
                                   : QStringLiteral("(nothing)");
    const QString expected = i < listed ? row.methods[static_cast<std::size_t>(i)].kind + QLatin1Char(' ') +
                                              row.methods[static_cast<std::size_t>(i)].signature
                                        : QStringLiteral("(nothing)");
    if (actual != expected)
      say(QStringLiteral("method %1 is %2, table says %3").arg(i).arg(actual, expected));
  }
  return out;
}

TEST(Meta_object_conformance, every_class_matches_its_table_rows)
{
  const auto& objects = Gavlin_test::api_meta_objects();
  QStringList failures;
  for (const auto& [name, row] : table()) {
    const auto found = objects.find(name);
    if (found == objects.end()) {
      failures << name + QStringLiteral(": in the table but not in the registry of the test");
      continue;
    }
    failures << differences(name, *found->second, row);
  }
  for (const auto& entry : objects) {
    if (!table().count(entry.first))
      failures << entry.first + QStringLiteral(": has a meta-object but no rows in the table");
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// The table is written by hand; a signature Qt would spell differently can
// never match a connection string, so the table itself must be normalized.
TEST(Meta_object_conformance, table_signatures_are_normalized)
{
  for (const auto& [name, row] : table()) {
    for (const auto& method : row.methods) {
      const QByteArray signature = method.signature.toLatin1();
      EXPECT_EQ(QMetaObject::normalizedSignature(signature.constData()), signature) << name.toStdString();
    }
  }
}

// Every Q_OBJECT class of the library has rows, so a new class cannot slip
// past the table by being left out of the registry as well.
TEST(Meta_object_conformance, every_q_object_class_in_the_sources_is_tabled)
{
  const QRegularExpression class_head(QStringLiteral("^\\s*class\\s+(\\w+)\\b[^;]*$"));
  std::set<QString> declared;
  QDirIterator files(QStringLiteral(GAVLIN_QT_API_SOURCE_DIR), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (path.contains(QStringLiteral("/tests/")))
      continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QString last_class;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      const auto match = class_head.match(line);
      if (match.hasMatch())
        last_class = match.captured(1);
      else if (line.trimmed() == QLatin1String("Q_OBJECT") && !last_class.isEmpty())
        declared.insert(QStringLiteral("Gavlin::") + last_class);
    }
  }
  std::set<QString> tabled;
  for (const auto& entry : table())
    tabled.insert(entry.first);
  // Named, so that a failure says which class lacks its rows.
  std::string untabled, gone;
  for (const QString& name : declared)
    if (!tabled.count(name))
      untabled += name.toStdString() + " ";
  for (const QString& name : tabled)
    if (!declared.count(name))
      gone += name.toStdString() + " ";
  EXPECT_EQ(untabled, "") << "Q_OBJECT classes without rows";
  EXPECT_EQ(gone, "") << "rows of classes the sources no longer declare";
}

// Identity through the meta-object where intermediate bases carry none.
TEST(Meta_object_conformance, identity_through_intermediate_bases_without_meta_objects)
{
  const auto& objects = Gavlin_test::api_meta_objects();
  const QMetaObject* graphics_layer = objects.at(QStringLiteral("Gavlin::GraphicsLayer"));
  const QMetaObject* layer = objects.at(QStringLiteral("Gavlin::Layer"));
  EXPECT_TRUE(graphics_layer->inherits(layer));
  for (const auto& entry : objects) {
    for (const QMetaObject* meta = entry.second; meta; meta = meta->superClass()) {
      EXPECT_STRNE(meta->className(), "Gavlin::Object") << entry.first.toStdString();
      EXPECT_STRNE(meta->className(), "Gavlin::Object_impl") << entry.first.toStdString();
    }
  }
}

} // namespace
