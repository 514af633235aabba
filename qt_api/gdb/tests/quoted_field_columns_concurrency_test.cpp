// Fields of one table whose names stand in quotes of their own, where the
// name one field's definition holds spells another field's column: "x"
// (held """x""", column "x") beside """x""" (column """x"""), 's' beside
// "'s'", three levels of quotes, an object id "OID" beside a field
// """OID""". In the caches made today and in those made before such names
// were held apart, every field reads, edits, adds, queries and imports
// its own column, and a page that replaces stored rows finds them by the
// object id whatever quotes its name holds. The cache tests share the
// service fixture, so the cases build into the concurrency program.
#include "service_table_fixture.h"
#include "wells_file.h"

#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include "common/json_parser.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace service_table_test;

namespace {

QString literal(const QString& text)
{
  return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The name in double quotes, its own doubled: as SQL names a column.
QString identifier(const QString& name)
{
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Whether SQL would read the name as quoted: one kind of quote at both
// ends, that quote inside only doubled.
bool reads_as_quoted(const QString& name)
{
  if (name.size() < 2)
    return false;
  const QChar quote = name.front();
  if ((quote != QLatin1Char('"') && quote != QLatin1Char('\'')) || name.back() != quote)
    return false;
  for (int i = 1; i < name.size() - 1; ++i) {
    if (name.at(i) != quote)
      continue;
    if (i + 1 >= name.size() - 1 || name.at(i + 1) != quote)
      return false;
    ++i;
  }
  return true;
}

// The name without the quotes SQL would take off.
QString unquoted(const QString& name)
{
  if (!reads_as_quoted(name))
    return name;
  const QChar quote = name.front();
  QString plain;
  for (int i = 1; i < name.size() - 1; ++i) {
    plain += name.at(i);
    if (name.at(i) == quote)
      ++i;
  }
  return plain;
}

// A field's name in a table document: in double quotes once it holds a
// quote, a blank or a dot, then escaped for XML.
QString document_name(const QString& name)
{
  QString text = name;
  if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return QStringLiteral("\"' .").contains(c); }))
    text = identifier(name);
  return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
      .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
      .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
      .replace(QLatin1Char('"'), QStringLiteral("&quot;"))
      .replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

struct Field_set {
  const char* what;
  QStringList fields;
  // The object id field's service name.
  QString oid = QStringLiteral("OBJECTID");
  // Caches made before could not hold a field beside another whose name
  // is its own in quotes: both were one column.
  bool older_too = true;
};

const QString q = QStringLiteral("\"");

const Field_set field_sets[] = {
    {"x beside its quotes", {q + "x" + q, q + q + q + "x" + q + q + q}},
    {"single quotes beside their double quotes", {"'s'", q + "'s'" + q}},
    {"three levels", {q + "x" + q, q + q + q + "x" + q + q + q, QString(7, '"') + "x" + QString(7, '"')}},
    {"the quotes alone", {q + q + q + "x" + q + q + q}},
    {"letter case apart", {q + "x" + q, q + q + q + "X" + q + q + q}},
    {"quotes that do not pair", {q + q + "x" + q + q, q + "x", "x" + q, q + "y" + q}},
    {"plain beside quoted", {"x", q + "x" + q}, QStringLiteral("OBJECTID"), false},
    {"quoted beside plain quotes", {q + "x" + q, q + q + "x" + q + q}},
    {"plain only", {"x", "y"}},
    {"quoted object id", {q + "x" + q}, q + "OID" + q},
    {"object id beside its quotes", {q + q + q + "OID" + q + q + q, "y"}, q + "OID" + q},
};

class Quoted_field_columns_concurrency : public Service_table {
protected:
  Field_set set_;
  bool older_ = false;

  // The column a field's value stands in: today the service's name, in a
  // cache made before that name without its quotes.
  QString column(const QString& service) const { return older_ ? unquoted(service) : service; }
  QString text(int field, int row, const QString& tag = QString()) const
  {
    return tag + QStringLiteral("%1.%2").arg(field).arg(row);
  }
  // A row's texts joined, in the order of the set's fields.
  std::string row_texts(int row, const QString& tag = QString()) const
  {
    QStringList texts;
    for (int f = 0; f < set_.fields.size(); ++f)
      texts.append(text(f, row, tag));
    return texts.join(QLatin1Char('|')).toStdString();
  }
  std::string edit_texts(const QString& tag) const
  {
    QStringList texts;
    for (int f = 0; f < set_.fields.size(); ++f)
      texts.append(QStringLiteral("%1 %2").arg(tag).arg(f));
    return texts.join(QLatin1Char('|')).toStdString();
  }

  // The parcels layer with the set's text fields, under the service's
  // names or under their columns' names.
  QByteArray layer(bool service_names) const
  {
    QJsonObject description = QJsonDocument::fromJson(layer_description()).object();
    description.insert(QStringLiteral("id"), 0);
    const QString oid = service_names ? set_.oid : column(set_.oid);
    description.insert(QStringLiteral("objectIdField"), oid);
    QJsonArray list = description.value(QStringLiteral("fields")).toArray();
    for (int i = 0; i < list.size(); ++i) {
      QJsonObject field = list.at(i).toObject();
      if (field.value(QStringLiteral("name")).toString() == QStringLiteral("OBJECTID")) {
        field.insert(QStringLiteral("name"), oid);
        field.insert(QStringLiteral("alias"), QStringLiteral("object id"));
        list.replace(i, field);
      }
    }
    for (int f = 0; f < set_.fields.size(); ++f)
      list.append(QJsonObject{{QStringLiteral("name"), service_names ? set_.fields[f] : column(set_.fields[f])},
                              {QStringLiteral("type"), QStringLiteral("wexoFieldTypeString")},
                              {QStringLiteral("alias"), QStringLiteral("text %1").arg(f)},
                              {QStringLiteral("length"), 20},
                              {QStringLiteral("editable"), true},
                              {QStringLiteral("nullable"), true}});
    description.insert(QStringLiteral("fields"), list);
    return QJsonDocument(description).toJson(QJsonDocument::Compact);
  }

  // Rows first..last, each text under the service's or the columns' names.
  QByteArray page(bool service_names, int first, int last, const QString& tag = QString()) const
  {
    const QString oid = service_names ? set_.oid : column(set_.oid);
    QJsonArray features;
    for (int id = first; id <= last; ++id) {
      QJsonObject attributes{
          {oid, id}, {QStringLiteral("GlobalID"), QStringLiteral("{00000000-0000-4000-8000-00000000000%1}").arg(id)}};
      for (int f = 0; f < set_.fields.size(); ++f)
        attributes.insert(service_names ? set_.fields[f] : column(set_.fields[f]), text(f, id, tag));
      features.append(QJsonObject{
          {QStringLiteral("attributes"), attributes},
          {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("x"), 10 * id}, {QStringLiteral("y"), 10 * id}}}});
    }
    return QJsonDocument(
               QJsonObject{{QStringLiteral("objectIdFieldName"), oid}, {QStringLiteral("features"), features}})
        .toJson(QJsonDocument::Compact);
  }

  // Rows 1 and 2 in a cache as today's code makes it or, for an older one,
  // as the code before laid it out: the cache made under the columns'
  // names, then its service row, table document and column registry given
  // the service's names as they are.
  void write(const QString& file) const
  {
    {
      auto cache = gdb_test::Feature_cache::create(file.toStdString(), false);
      cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(layer(!older_).toStdString()), 0,
                                   nullptr);
      Wexo_ostrel::Common::JSON_parser rows(page(!older_, 1, 2).toStdString());
      cache->get_feature_sources().at(0)->import_rows(rows, false);
    }
    if (!older_)
      return;
    execute(file, QStringLiteral("update GDB_ServiceItems set ItemInfo = ") + literal(QString::fromUtf8(layer(true))) +
                      QStringLiteral(" where ItemId = 0"));
    const QStringList found =
        rows(file, QStringLiteral("select Definition from GDB_Items where Name = 'main.Parcels'"));
    ASSERT_EQ(found.size(), 1);
    QString document = found.front();
    const auto rename = [&](const QString& alias, const QString& service) {
      const QString tail = QStringLiteral("</Name><Alias>") + alias + QStringLiteral("</Alias>");
      const QRegularExpression element(QStringLiteral("<Name>[^<]*") + QRegularExpression::escape(tail));
      ASSERT_TRUE(document.contains(element)) << alias.toStdString();
      document.replace(element, QStringLiteral("<Name>") + document_name(service) + tail);
    };
    QStringList services = set_.fields;
    for (int f = 0; f < set_.fields.size(); ++f)
      rename(QStringLiteral("text %1").arg(f), set_.fields[f]);
    if (set_.oid != column(set_.oid)) {
      rename(QStringLiteral("object id"), set_.oid);
      services.append(set_.oid);
    }
    execute(file, QStringLiteral("update GDB_Items set Definition = ") + literal(document) +
                      QStringLiteral(" where Name = 'main.Parcels'"));
    // The registry holds each column as today's definition held it: a
    // column whose name reads as quoted is held quoted once more, which is
    // already the service's name; only a bare column takes the service's.
    for (const QString& service : services)
      if (!reads_as_quoted(column(service)) && service != column(service))
        execute(file, QStringLiteral("update GDB_ColumnRegistry set column_name = ") + literal(service) +
                          QStringLiteral(" where table_name = 'Parcels' and column_name = ") +
                          literal(column(service)));
  }

  // The row's texts as SQLite reads them from the set's columns.
  std::string stored(const QString& file, qint64 id) const
  {
    QStringList columns;
    for (const QString& field : set_.fields)
      columns.append(identifier(column(field)));
    return rows(file, QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                          QStringLiteral(" from Parcels where ") + identifier(column(set_.oid)) +
                          QStringLiteral(" = ") + QString::number(id))
        .join(QLatin1Char('|'))
        .toStdString();
  }

  std::string attribute_texts(const Gavlin::Feature& feature) const
  {
    QStringList texts;
    for (const QString& field : set_.fields)
      texts.append(feature.attributeValue(field).toString());
    return texts.join(QLatin1Char('|')).toStdString();
  }
};

TEST_F(Quoted_field_columns_concurrency, every_field_reads_edits_adds_and_imports_its_own_column)
{
  for (const bool older : {false, true}) {
    for (const Field_set& set : field_sets) {
      if (older && !set.older_too)
        continue;
      SCOPED_TRACE(std::string(set.what) + (older ? " (made before)" : " (made today)"));
      set_ = set;
      older_ = older;
      QTemporaryDir folder;
      ASSERT_TRUE(folder.isValid());
      const QString file = QDir(folder.path()).filePath(QStringLiteral("fields.geodatabase"));
      write(file);
      if (HasFatalFailure())
        return;
      ASSERT_EQ(stored(file, 2), row_texts(2));

      {
        Gavlin::Geodatabase geodatabase(file);
        Gavlin::GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(0);
        ASSERT_NE(table, nullptr);
        // The app knows the fields by the service's names only.
        QStringList names;
        for (const Gavlin::Field& field : table->fields())
          names.append(field.name());
        QStringList expected{set.oid, QStringLiteral("Name"), QStringLiteral("STATUS"), QStringLiteral("GlobalID"),
                             QStringLiteral("Shape")};
        expected.append(set.fields);
        names.sort();
        expected.sort();
        EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());

        for (qint64 id = 1; id <= 2; ++id) {
          std::unique_ptr<Gavlin::Feature> feature(table->feature(id));
          ASSERT_TRUE(feature) << id;
          EXPECT_EQ(attribute_texts(*feature), row_texts(static_cast<int>(id)));
          EXPECT_EQ(feature->attributeValue(set.oid).toLongLong(), id);
        }
        // A query's rows, read as they are stepped.
        Gavlin::Query every;
        every.setWhere(QStringLiteral("1 = 1"));
        QSignalSpy queried(table, &Gavlin::FeatureTable::queryFeaturesComplete);
        table->queryFeaturesAndWait(every);
        ASSERT_EQ(queried.count(), 1);
        std::unique_ptr<Gavlin::FeatureResult> result(queried.at(0).at(0).value<Gavlin::FeatureResult*>());
        ASSERT_NE(result, nullptr);
        std::vector<std::string> walked;
        auto* features = static_cast<Gavlin::FeatureQueryIterator*>(result->iterator());
        while (features->hasNext()) {
          std::unique_ptr<Gavlin::Feature> feature(features->next());
          ASSERT_TRUE(feature);
          walked.push_back(attribute_texts(*feature));
        }
        EXPECT_EQ(walked, (std::vector<std::string>{row_texts(1), row_texts(2)}));

        std::unique_ptr<Gavlin::Feature> edited(table->feature(2));
        ASSERT_TRUE(edited);
        for (int f = 0; f < set.fields.size(); ++f)
          edited->setAttributeValue(set.fields[f], QStringLiteral("mine %1").arg(f));
        EXPECT_TRUE(table->updateFeature(2, edited.get())) << table->error().message().toStdString();
        QVariantMap attributes;
        for (int f = 0; f < set.fields.size(); ++f)
          attributes.insert(set.fields[f], QStringLiteral("new %1").arg(f));
        // The table keeps the feature it adds.
        auto* added =
            new Gavlin::GeodatabaseFeature(attributes, table, Gavlin::Point(30, 30, Gavlin::SpatialReference(4326)));
        EXPECT_EQ(table->addFeature(added), 3) << table->error().message().toStdString();
        for (const auto& [id, texts] : {std::pair<qint64, std::string>{2, edit_texts(QStringLiteral("mine"))},
                                        std::pair<qint64, std::string>{3, edit_texts(QStringLiteral("new"))}}) {
          std::unique_ptr<Gavlin::Feature> read(table->feature(id));
          ASSERT_TRUE(read) << id;
          EXPECT_EQ(attribute_texts(*read), texts) << id;
        }
      }
      EXPECT_EQ(stored(file, 1), row_texts(1));
      EXPECT_EQ(stored(file, 2), edit_texts(QStringLiteral("mine")));
      EXPECT_EQ(stored(file, 3), edit_texts(QStringLiteral("new")));

      // A refresh's page under the service's names replaces rows 2 and 3,
      // edited or not, and adds row 4; none is lost.
      try {
        auto cache = gdb_test::Feature_cache::open(file.toStdString(), false);
        Wexo_ostrel::Common::JSON_parser rows(page(true, 2, 4, QStringLiteral("i")).toStdString());
        cache->get_feature_sources().at(0)->import_rows(rows, true);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "import: " << e.what();
      }
      EXPECT_EQ(stored(file, 1), row_texts(1));
      for (qint64 id = 2; id <= 4; ++id)
        EXPECT_EQ(stored(file, id), row_texts(static_cast<int>(id), QStringLiteral("i"))) << id;
      // No column was added for a name in quotes.
      EXPECT_EQ(rows(file, QStringLiteral("select count(*) from pragma_table_info('Parcels')")),
                QStringList{QString::number(5 + set.fields.size())});
    }
  }
}

} // namespace
