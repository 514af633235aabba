// A feature service table whose layer and field carry names that SQL would
// read as something else if they were pasted into statement text: quotes,
// spaces, separators, comment marks, brackets, letters beyond ASCII and a
// byte order mark as the first or last character. Each name must make its
// own table in the cache, fill it, edit it and query it, and leave every
// other table of the cache as it was. The local service answers from a
// thread of its own, so the cases build into the concurrency program.
#include "service_table_fixture.h"
#include "wells_file.h"

#include "qt_api/feature.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include "common/json_parser.h"
#include "geodatabase/geodatabase_exception.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace service_table_test;
using Gavlin::GeodatabaseFeatureServiceTable;
using Gavlin_test::Http_response;

namespace {

const QString mark(QChar(0xFEFF));

// The parcels layer under the name, its text field under the same name.
QByteArray named_layer(const QString& name)
{
  QJsonObject layer = QJsonDocument::fromJson(layer_description()).object();
  layer.insert(QStringLiteral("name"), name);
  QJsonArray fields = layer.value(QStringLiteral("fields")).toArray();
  for (int i = 0; i < fields.size(); ++i) {
    QJsonObject field = fields.at(i).toObject();
    if (field.value(QStringLiteral("name")).toString() == QStringLiteral("Name")) {
      field.insert(QStringLiteral("name"), name);
      fields.replace(i, field);
    }
  }
  layer.insert(QStringLiteral("fields"), fields);
  return QJsonDocument(layer).toJson(QJsonDocument::Compact);
}

// Parcels 1 and 2 with their text under the field's name.
QByteArray named_page(const QString& field)
{
  QJsonArray features;
  for (int id = 1; id <= 2; ++id) {
    const QJsonObject attributes{
        {QStringLiteral("OBJECTID"), id},
        {field, QStringLiteral("text %1").arg(id)},
        {QStringLiteral("GlobalID"), QStringLiteral("{00000000-0000-4000-8000-00000000000%1}").arg(id)}};
    features.append(QJsonObject{
        {QStringLiteral("attributes"), attributes},
        {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("x"), 10 * id}, {QStringLiteral("y"), 10 * id}}}});
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("objectIdFieldName"), QStringLiteral("OBJECTID")},
                                   {QStringLiteral("features"), features}})
      .toJson(QJsonDocument::Compact);
}

// The name as an SQL string literal, for the look into the file.
QString literal(const QString& text)
{
  return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

class Service_table_names_concurrency : public Service_table {};

TEST_F(Service_table_names_concurrency, every_name_is_its_own_table_and_field)
{
  const QString names[] = {
      mark + QStringLiteral("Parcels"),
      QStringLiteral("Parcels") + mark,
      QStringLiteral("O'Brien lots"),
      QStringLiteral("The \"big\" lots"),
      QStringLiteral("lots;plots"),
      QStringLiteral("lots -- plots"),
      QStringLiteral("lots]plots"),
      QStringLiteral("[lots]"),
      QStringLiteral("Flurstücke Łódź 区画"),
      QStringLiteral("x'); drop table GDB_Items; --"),
      QStringLiteral("x\"); drop table GDB_Items; --"),
      // Names SQL would read as quoted identifiers: the quotes are the
      // name's own, beside a layer named without them.
      QStringLiteral("quoted"),
      QStringLiteral("\"quoted\""),
      QStringLiteral("'single'"),
      QStringLiteral("'code'"),
      QStringLiteral("'it''s'"),
      QStringLiteral("\"a\"\"b\""),
      QStringLiteral("a\"b"),
      QStringLiteral("a'b"),
      QStringLiteral("[x]"),
  };
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    service_.route(layer_path(QStringLiteral("/query")), Http_response::json(named_page(name)));
    service_.route(layer_path(), Http_response::json(named_layer(name)));
    GeodatabaseFeatureServiceTable table(layer_url());
    ASSERT_EQ(table.initializeAndWait().toStdString(), std::string());
    EXPECT_EQ(table.tableName(), name);
    QSignalSpy done(&table, &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
    table.queryServiceFeatures(Gavlin::Query());
    ASSERT_TRUE(wait_for(done));
    delete done.at(0).at(0).value<Gavlin::FeatureResult*>();

    std::unique_ptr<Gavlin::Feature> edited(table.feature(2));
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->attributeValue(name).toString(), QStringLiteral("text 2"));
    edited->setAttributeValue(name, QStringLiteral("mine"));
    EXPECT_TRUE(table.updateFeature(2, edited.get())) << table.error().message().toStdString();
    EXPECT_TRUE(table.deleteFeature(1)) << table.error().message().toStdString();
    // The table owns the feature it stores.
    Gavlin::GeodatabaseFeature* added = table.createNewFeature();
    added->setGeometry(Gavlin::Point(5, 5));
    EXPECT_NE(table.addFeature(added), -1) << table.error().message().toStdString();
    EXPECT_EQ(table.addedFeaturesCount(), 1);
    EXPECT_EQ(table.updatedFeaturesCount(), 1);
    EXPECT_EQ(table.deletedFeaturesCount(), 1);
    std::unique_ptr<Gavlin::Feature> read(table.feature(2));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->attributeValue(name).toString(), QStringLiteral("mine"));

    const QString file = cache_path(table);
    EXPECT_EQ(rows(file, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ") +
                             literal(name)),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(file, QStringLiteral("select count(*) from pragma_table_info(") + literal(name) +
                             QStringLiteral(") where name = ") + literal(name)),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(file, QStringLiteral("select count(*) from sqlite_master where name in ('GDB_Items', "
                                        "'GDB_TableRegistry', 'GDB_ServiceItems')")),
              QStringList{QStringLiteral("3")});
  }
}

TEST_F(Service_table_names_concurrency, a_long_name_up_to_the_limit_has_its_attachments_table)
{
  // A name may have 128 characters; its attachment table keeps the name
  // and suffix while they fit (files made before have such tables) and is
  // cut to the limit otherwise.
  const struct {
    QString name;
    QString attachments;
  } cases[] = {
      {QString(113, QLatin1Char('p')), QString(113, QLatin1Char('p')) + QStringLiteral("__ATTACH")},
      {QString(114, QLatin1Char('p')), QString(114, QLatin1Char('p')) + QStringLiteral("__ATTACH")},
      {QString(120, QLatin1Char('p')), QString(120, QLatin1Char('p')) + QStringLiteral("__ATTACH")},
      {QString(121, QLatin1Char('p')), QString(120, QLatin1Char('p')) + QStringLiteral("__ATTACH")},
      {QString(128, QLatin1Char('p')), QString(120, QLatin1Char('p')) + QStringLiteral("__ATTACH")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    service_.route(layer_path(QStringLiteral("/query")), Http_response::json(named_page(c.name)));
    service_.route(layer_path(), Http_response::json(named_layer(c.name)));
    GeodatabaseFeatureServiceTable table(layer_url());
    ASSERT_EQ(table.initializeAndWait().toStdString(), std::string());
    QSignalSpy done(&table, &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
    table.queryServiceFeatures(Gavlin::Query());
    ASSERT_TRUE(wait_for(done));
    delete done.at(0).at(0).value<Gavlin::FeatureResult*>();

    std::unique_ptr<Gavlin::Feature> edited(table.feature(2));
    ASSERT_TRUE(edited);
    edited->setAttributeValue(c.name, QStringLiteral("mine"));
    EXPECT_TRUE(table.updateFeature(2, edited.get())) << table.error().message().toStdString();
    Gavlin::GeodatabaseAttachment note(QByteArray("abc"), QStringLiteral("note.txt"), QStringLiteral("text/plain"));
    QSignalSpy added(&table, &Gavlin::GeodatabaseFeatureTable::addAttachmentComplete);
    table.addAttachment(2, &note);
    ASSERT_TRUE(wait_for(added));
    const auto result = added.at(0).at(0).value<Gavlin::AttachmentEditResult>();
    EXPECT_TRUE(result.isSuccess()) << result.error().description().toStdString();
    std::unique_ptr<Gavlin::Feature> read(table.feature(2));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->attributeValue(c.name).toString(), QStringLiteral("mine"));

    const QString file = cache_path(table);
    EXPECT_EQ(rows(file, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ") +
                             literal(c.attachments)),
              QStringList{QStringLiteral("1")});
  }
}

TEST(Cache_table_names_concurrency, a_name_the_file_cannot_hold_apart_is_refused_and_leaves_the_cache_as_it_was)
{
  // SQLite's names ignore letter case, so a second layer differing only in
  // case would be the first one's table; an empty name names no table.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("names.geodatabase"));
  {
    auto cache = gdb_test::Feature_cache::create(file.toStdString(), false);
    const auto layer = [](const QString& name) {
      return std::make_shared<Wexo_ostrel::Common::JSON_object>(named_layer(name).toStdString());
    };
    cache->insert_feature_source(layer(QStringLiteral("Parcels")), 0, nullptr);
    for (const QString& refused : {QStringLiteral("PARCELS"), QStringLiteral("parcels"), QString()}) {
      SCOPED_TRACE(refused.toStdString());
      EXPECT_ANY_THROW(cache->insert_feature_source(layer(refused), 1, nullptr));
      EXPECT_EQ(cache->get_feature_sources().size(), 1u);
    }
  }
  Gavlin::Geodatabase geodatabase(file);
  const QList<Gavlin::GeodatabaseFeatureTable*> tables = geodatabase.geodatabaseFeatureTables();
  ASSERT_EQ(tables.size(), 1);
  EXPECT_EQ(tables.front()->tableName(), QStringLiteral("Parcels"));
  EXPECT_EQ(tables.front()->field(QStringLiteral("Parcels")).name(), QStringLiteral("Parcels"));
}

TEST_F(Service_table_names_concurrency, names_in_quotes_of_their_own_are_tables_and_fields_apart_from_the_bare_names)
{
  // In SQL "quoted" and quoted name one table; as a service's names they
  // are two layers, and one cache keeps each its own table, and each of
  // the fields code, 'code' and "code" its own column, through a reopening
  // of the file and an edit after it.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("quoted.geodatabase"));
  const QString names[] = {QStringLiteral("quoted"),   QStringLiteral("\"quoted\""), QStringLiteral("single"),
                           QStringLiteral("'single'"), QStringLiteral("'it''s'"),    QStringLiteral("a\"b"),
                           QStringLiteral("a'b"),      QStringLiteral("[x]")};
  const QString codes[] = {QStringLiteral("code"), QStringLiteral("'code'"), QStringLiteral("\"code\"")};
  // The text of a layer's row in a field, apart for every one of them.
  const auto text = [](int layer, int field, int row) {
    return QStringLiteral("%1.%2.%3").arg(layer).arg(field).arg(row);
  };
  {
    auto cache = gdb_test::Feature_cache::create(file.toStdString(), false);
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
      SCOPED_TRACE(names[i].toStdString());
      QJsonObject layer = QJsonDocument::fromJson(named_layer(names[i])).object();
      layer.insert(QStringLiteral("id"), i);
      QJsonArray fields = layer.value(QStringLiteral("fields")).toArray();
      for (const QString& code : codes)
        fields.append(QJsonObject{{QStringLiteral("name"), code},
                                  {QStringLiteral("type"), QStringLiteral("wexoFieldTypeString")},
                                  {QStringLiteral("alias"), code},
                                  {QStringLiteral("length"), 20},
                                  {QStringLiteral("editable"), true},
                                  {QStringLiteral("nullable"), true}});
      layer.insert(QStringLiteral("fields"), fields);
      QJsonObject page = QJsonDocument::fromJson(named_page(names[i])).object();
      QJsonArray features = page.value(QStringLiteral("features")).toArray();
      for (int row = 0; row < features.size(); ++row) {
        QJsonObject feature = features.at(row).toObject();
        QJsonObject attributes = feature.value(QStringLiteral("attributes")).toObject();
        attributes.insert(names[i], text(i, 0, row + 1));
        for (int c = 0; c < static_cast<int>(std::size(codes)); ++c)
          attributes.insert(codes[c], text(i, c + 1, row + 1));
        feature.insert(QStringLiteral("attributes"), attributes);
        features.replace(row, feature);
      }
      page.insert(QStringLiteral("features"), features);
      cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(
                                       QJsonDocument(layer).toJson(QJsonDocument::Compact).toStdString()),
                                   static_cast<std::size_t>(i), nullptr);
      Wexo_ostrel::Common::JSON_parser parser(QJsonDocument(page).toJson(QJsonDocument::Compact).toStdString());
      cache->get_feature_sources().at(static_cast<std::size_t>(i))->import_rows(parser, false);
    }
  }

  {
    Gavlin::Geodatabase geodatabase(file);
    ASSERT_EQ(geodatabase.geodatabaseFeatureTables().size(), static_cast<int>(std::size(names)));
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
      const QString& name = names[i];
      SCOPED_TRACE(name.toStdString());
      Gavlin::GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(i);
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->tableName(), name);
      EXPECT_EQ(table->field(name).name(), name);
      std::unique_ptr<Gavlin::Feature> edited(table->feature(2));
      ASSERT_TRUE(edited);
      EXPECT_EQ(edited->attributeValue(name).toString(), text(i, 0, 2));
      for (int c = 0; c < static_cast<int>(std::size(codes)); ++c) {
        EXPECT_EQ(table->field(codes[c]).name(), codes[c]);
        EXPECT_EQ(edited->attributeValue(codes[c]).toString(), text(i, c + 1, 2)) << codes[c].toStdString();
      }
      edited->setAttributeValue(QStringLiteral("'code'"), QStringLiteral("mine"));
      EXPECT_TRUE(table->updateFeature(2, edited.get())) << table->error().message().toStdString();
      std::unique_ptr<Gavlin::Feature> read(table->feature(2));
      ASSERT_TRUE(read);
      EXPECT_EQ(read->attributeValue(QStringLiteral("'code'")).toString(), QStringLiteral("mine"));
      EXPECT_EQ(read->attributeValue(QStringLiteral("code")).toString(), text(i, 1, 2));
    }
  }
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    const QString table = literal(names[i]);
    EXPECT_EQ(rows(file, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ") + table),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(file, QStringLiteral("select count(*) from pragma_table_info(") + table +
                             QStringLiteral(") where name in ('code', '''code''', '\"code\"')")),
              QStringList{QStringLiteral("3")});
    // The table's rows, the table named as SQL names it.
    QString quoted = names[i];
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    EXPECT_EQ(
        rows(file, QStringLiteral("select \"'code'\", code from \"") + quoted + QStringLiteral("\" order by OBJECTID")),
        (QStringList{text(i, 2, 1) + QLatin1Char('|') + text(i, 1, 1), QStringLiteral("mine|") + text(i, 1, 2)}));
  }
}

TEST_F(Service_table_names_concurrency, a_cache_made_before_with_a_layer_named_in_quotes_still_opens)
{
  // Caches made before gave the layer "quoted" the table quoted: its
  // service row names the layer with the quotes, its table has none.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("before.geodatabase"));
  {
    auto cache = gdb_test::Feature_cache::create(file.toStdString(), false);
    cache->insert_feature_source(
        std::make_shared<Wexo_ostrel::Common::JSON_object>(named_layer(QStringLiteral("quoted")).toStdString()), 0,
        nullptr);
    Wexo_ostrel::Common::JSON_parser page(named_page(QStringLiteral("quoted")).toStdString());
    cache->get_feature_sources().at(0)->import_rows(page, false);
  }
  execute(file, QStringLiteral("update GDB_ServiceItems set DatasetName = '\"quoted\"'"));

  Gavlin::Geodatabase geodatabase(file);
  ASSERT_EQ(geodatabase.geodatabaseFeatureTables().size(), 1);
  Gavlin::GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTables().front();
  std::unique_ptr<Gavlin::Feature> read(table->feature(2));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->attributeValue(QStringLiteral("quoted")).toString(), QStringLiteral("text 2"));
}

// A cache made before names in quotes of their own were held apart: its
// service rows name the fields "quoted", 'single', ... while their columns
// are named without the quotes, and the table documents and the column
// registry hold the service's names as they are. The writer below makes
// such a file the way that code laid it out: today's code makes the cache
// under the bare names, then the service rows, the documents and the
// registry are given what the older code wrote there.
struct Older_field {
  const char* service;
  const char* column;
  // The name as the older table document spelt it.
  const char* document;
};
const Older_field older_fields[] = {
    {R"("quoted")", "quoted", "&quot;&quot;&quot;quoted&quot;&quot;&quot;"},
    {"'single'", "single", "&quot;&apos;single&apos;&quot;"},
    {R"("a""b")", R"(a"b)", "&quot;&quot;&quot;a&quot;&quot;&quot;&quot;b&quot;&quot;&quot;"},
    {R"("a.b")", "a.b", "&quot;&quot;&quot;a.b&quot;&quot;&quot;"},
    {"'it''s'", "it's", "&quot;&apos;it&apos;&apos;s&apos;&quot;"},
    // Held as they are, these two look like today's "x" and a third name:
    // only the whole list of fields tells how the table holds them.
    {R"("x")", "x", "&quot;&quot;&quot;x&quot;&quot;&quot;"},
    {R"("""x""")", R"("x")", "&quot;&quot;&quot;&quot;&quot;&quot;&quot;x&quot;&quot;&quot;&quot;&quot;&quot;&quot;"},
};
// The layers of the older cache: its service names and its tables' names.
// The older code gave the layer "quoted" the table quoted.
const char* const older_layers[][2] = {{"Parcels", "Parcels"}, {R"("quoted")", "quoted"}};

QString older_text(int layer, int field, int row) { return QStringLiteral("%1.%2.%3").arg(layer).arg(field).arg(row); }

// The parcels layer with the older fields, under the service's names or
// under the columns' names.
QByteArray older_layer(int layer, bool service_names, int fields)
{
  QJsonObject description = QJsonDocument::fromJson(layer_description()).object();
  description.insert(QStringLiteral("id"), layer);
  description.insert(QStringLiteral("name"), QString::fromUtf8(older_layers[layer][service_names ? 0 : 1]));
  QJsonArray list = description.value(QStringLiteral("fields")).toArray();
  for (int f = 0; f < fields; ++f) {
    const Older_field& field = older_fields[f];
    list.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(service_names ? field.service : field.column)},
                            {QStringLiteral("type"), QStringLiteral("wexoFieldTypeString")},
                            {QStringLiteral("alias"), QStringLiteral("older %1").arg(f)},
                            {QStringLiteral("length"), 20},
                            {QStringLiteral("editable"), true},
                            {QStringLiteral("nullable"), true}});
  }
  description.insert(QStringLiteral("fields"), list);
  return QJsonDocument(description).toJson(QJsonDocument::Compact);
}

// Rows first..last of the layer, each field's text under the service's or
// the columns' names.
QByteArray older_page(int layer, bool service_names, int fields, int first, int last)
{
  QJsonArray features;
  for (int id = first; id <= last; ++id) {
    QJsonObject attributes{
        {QStringLiteral("OBJECTID"), id},
        {QStringLiteral("GlobalID"), QStringLiteral("{00000000-0000-4000-8000-00000000000%1}").arg(id)}};
    for (int f = 0; f < fields; ++f)
      attributes.insert(QString::fromUtf8(service_names ? older_fields[f].service : older_fields[f].column),
                        older_text(layer, f, id));
    features.append(QJsonObject{
        {QStringLiteral("attributes"), attributes},
        {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("x"), 10 * id}, {QStringLiteral("y"), 10 * id}}}});
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("objectIdFieldName"), QStringLiteral("OBJECTID")},
                                   {QStringLiteral("features"), features}})
      .toJson(QJsonDocument::Compact);
}

class Older_cache_names_concurrency : public Service_table {
protected:
  // Rows 1 and 2 of each older layer in a cache laid out the older way.
  void write_older_cache(const QString& file, int fields) const
  {
    {
      auto cache = gdb_test::Feature_cache::create(file.toStdString(), false);
      for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
        cache->insert_feature_source(
            std::make_shared<Wexo_ostrel::Common::JSON_object>(older_layer(layer, false, fields).toStdString()),
            static_cast<std::size_t>(layer), nullptr);
        Wexo_ostrel::Common::JSON_parser page(older_page(layer, false, fields, 1, 2).toStdString());
        cache->get_feature_sources().at(static_cast<std::size_t>(layer))->import_rows(page, false);
      }
    }
    for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
      const QString table = QString::fromUtf8(older_layers[layer][1]);
      execute(file, QStringLiteral("update GDB_ServiceItems set DatasetName = ") +
                        literal(QString::fromUtf8(older_layers[layer][0])) + QStringLiteral(", ItemInfo = ") +
                        literal(QString::fromUtf8(older_layer(layer, true, fields))) +
                        QStringLiteral(" where ItemId = ") + QString::number(layer));
      const QString item = QStringLiteral(" from GDB_Items where Name = ") + literal(QStringLiteral("main.") + table);
      QStringList found = rows(file, QStringLiteral("select Definition") + item);
      ASSERT_EQ(found.size(), 1) << table.toStdString();
      QString document = found.front();
      for (int f = 0; f < fields; ++f) {
        const QString alias = QStringLiteral("</Name><Alias>older %1</Alias>").arg(f);
        const QRegularExpression element(QStringLiteral("<Name>[^<]*") + QRegularExpression::escape(alias));
        ASSERT_TRUE(document.contains(element)) << alias.toStdString();
        document.replace(element, QStringLiteral("<Name>") + QString::fromUtf8(older_fields[f].document) + alias);
      }
      // The registry names each column as the table's definition holds its
      // field; from the last, so that x takes "x" only once the column "x"
      // holds its own name.
      for (int f = fields - 1; f >= 0; --f)
        execute(file, QStringLiteral("update GDB_ColumnRegistry set column_name = ") +
                          literal(QString::fromUtf8(older_fields[f].service)) + QStringLiteral(" where table_name = ") +
                          literal(table) + QStringLiteral(" and column_name = ") +
                          literal(QString::fromUtf8(older_fields[f].column)));
      execute(file, QStringLiteral("update GDB_Items set Definition = ") + literal(document) +
                        QStringLiteral(" where Name = ") + literal(QStringLiteral("main.") + table));
    }
  }

  // The row's values in the older fields' columns, as SQLite reads them.
  QStringList stored(const QString& file, int layer, qint64 id, int fields) const
  {
    QStringList columns;
    for (int f = 0; f < fields; ++f)
      columns.append(QLatin1Char('"') +
                     QString::fromUtf8(older_fields[f].column).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                     QLatin1Char('"'));
    return rows(file, QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from \"") +
                          QString::fromUtf8(older_layers[layer][1]) + QStringLiteral("\" where OBJECTID = ") +
                          QString::number(id));
  }
};

TEST_F(Older_cache_names_concurrency, quoted_fields_of_a_cache_made_before_read_and_edit_their_columns)
{
  // The older code read "quoted" as its column quoted and wrote its edits
  // there; so must today's, while the app knows the fields by the
  // service's names.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("older.geodatabase"));
  // With x beside """x""": the field "x" reads its column x, never the
  // column "x" of the field """x""" that its held name spells.
  const int fields = static_cast<int>(std::size(older_fields));
  write_older_cache(file, fields);

  {
    Gavlin::Geodatabase geodatabase(file);
    ASSERT_EQ(geodatabase.geodatabaseFeatureTables().size(), static_cast<int>(std::size(older_layers)));
    for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
      SCOPED_TRACE(older_layers[layer][0]);
      Gavlin::GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(layer);
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->tableName(), QString::fromUtf8(older_layers[layer][0]));
      // The app knows the fields by the service's names only.
      QStringList names;
      for (const Gavlin::Field& field : table->fields())
        names.append(field.name());
      QStringList expected{QStringLiteral("OBJECTID"), QStringLiteral("Name"), QStringLiteral("STATUS"),
                           QStringLiteral("GlobalID"), QStringLiteral("Shape")};
      for (int f = 0; f < fields; ++f)
        expected.append(QString::fromUtf8(older_fields[f].service));
      names.sort();
      expected.sort();
      EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
      std::unique_ptr<Gavlin::Feature> edited(table->feature(2));
      ASSERT_TRUE(edited);
      for (int f = 0; f < fields; ++f) {
        const QString name = QString::fromUtf8(older_fields[f].service);
        SCOPED_TRACE(older_fields[f].service);
        EXPECT_EQ(table->field(name).name(), name);
        EXPECT_EQ(edited->attributeValue(name).toString().toStdString(), older_text(layer, f, 2).toStdString());
        edited->setAttributeValue(name, QStringLiteral("mine %1").arg(f));
      }
      EXPECT_TRUE(table->updateFeature(2, edited.get())) << table->error().message().toStdString();
      std::unique_ptr<Gavlin::Feature> read(table->feature(2));
      ASSERT_TRUE(read);
      for (int f = 0; f < fields; ++f)
        EXPECT_EQ(read->attributeValue(QString::fromUtf8(older_fields[f].service)).toString().toStdString(),
                  QStringLiteral("mine %1").arg(f).toStdString());

      QVariantMap attributes;
      for (int f = 0; f < fields; ++f)
        attributes.insert(QString::fromUtf8(older_fields[f].service), QStringLiteral("new %1").arg(f));
      // The table keeps the feature it adds.
      auto* added =
          new Gavlin::GeodatabaseFeature(attributes, table, Gavlin::Point(30, 30, Gavlin::SpatialReference(4326)));
      EXPECT_EQ(table->addFeature(added), 3) << table->error().message().toStdString();
    }
  }

  for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
    SCOPED_TRACE(older_layers[layer][0]);
    QStringList mine, added, kept;
    for (int f = 0; f < fields; ++f) {
      mine.append(QStringLiteral("mine %1").arg(f));
      added.append(QStringLiteral("new %1").arg(f));
      kept.append(older_text(layer, f, 1));
    }
    EXPECT_EQ(stored(file, layer, 1, fields).join(QLatin1Char(';')).toStdString(),
              kept.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(stored(file, layer, 2, fields).join(QLatin1Char(';')).toStdString(),
              mine.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(stored(file, layer, 3, fields).join(QLatin1Char(';')).toStdString(),
              added.join(QLatin1Char('|')).toStdString());
    // No column was added for the quoted names.
    EXPECT_EQ(rows(file, QStringLiteral("select count(*) from pragma_table_info(") +
                             literal(QString::fromUtf8(older_layers[layer][1])) + QStringLiteral(")")),
              QStringList{QString::number(5 + fields)});
  }
}

TEST_F(Older_cache_names_concurrency, a_page_imported_into_a_cache_made_before_fills_the_quoted_fields_columns)
{
  // A refresh or a sync of the older cache brings the service's rows with
  // their attributes under the quoted names; their values go into the
  // columns the older code made for them.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("older.geodatabase"));
  const int fields = static_cast<int>(std::size(older_fields));
  write_older_cache(file, fields);
  {
    auto cache = gdb_test::Feature_cache::open(file.toStdString(), false);
    ASSERT_EQ(cache->get_feature_sources().size(), std::size(older_layers));
    for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
      Wexo_ostrel::Common::JSON_parser page(older_page(layer, true, fields, 2, 3).toStdString());
      cache->get_feature_sources().at(static_cast<std::size_t>(layer))->import_rows(page, true);
    }
  }
  for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
    SCOPED_TRACE(older_layers[layer][0]);
    for (int id = 1; id <= 3; ++id) {
      QStringList texts;
      for (int f = 0; f < fields; ++f)
        texts.append(older_text(layer, f, id));
      EXPECT_EQ(stored(file, layer, id, fields).join(QLatin1Char(';')).toStdString(),
                texts.join(QLatin1Char('|')).toStdString())
          << id;
    }
  }
}

TEST_F(Older_cache_names_concurrency, a_shape_named_in_quotes_leaves_the_older_fields_in_their_columns)
{
  // The table holds the shape as SHAPE whatever the service calls it: a
  // service that names it in quotes of its own says nothing of how the
  // other fields are held.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("older.geodatabase"));
  const int fields = static_cast<int>(std::size(older_fields));
  write_older_cache(file, fields);
  execute(file, QStringLiteral(R"(update GDB_ServiceItems set ItemInfo = replace(ItemInfo, '"name":"Shape"', )"
                               R"('"name":"\"Shape\""'))"));
  ASSERT_EQ(rows(file, QStringLiteral(R"(select count(*) from GDB_ServiceItems where instr(ItemInfo, '"\"Shape\""'))")),
            QStringList{QString::number(std::size(older_layers))});

  {
    Gavlin::Geodatabase geodatabase(file);
    for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
      SCOPED_TRACE(older_layers[layer][0]);
      Gavlin::GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(layer);
      ASSERT_NE(table, nullptr);
      std::unique_ptr<Gavlin::Feature> edited(table->feature(2));
      ASSERT_TRUE(edited);
      for (int f = 0; f < fields; ++f) {
        const QString name = QString::fromUtf8(older_fields[f].service);
        SCOPED_TRACE(older_fields[f].service);
        EXPECT_EQ(edited->attributeValue(name).toString().toStdString(), older_text(layer, f, 2).toStdString());
        edited->setAttributeValue(name, QStringLiteral("mine %1").arg(f));
      }
      EXPECT_TRUE(table->updateFeature(2, edited.get())) << table->error().message().toStdString();
    }
  }
  for (int layer = 0; layer < static_cast<int>(std::size(older_layers)); ++layer) {
    SCOPED_TRACE(older_layers[layer][0]);
    QStringList mine;
    for (int f = 0; f < fields; ++f)
      mine.append(QStringLiteral("mine %1").arg(f));
    EXPECT_EQ(stored(file, layer, 2, fields).join(QLatin1Char(';')).toStdString(),
              mine.join(QLatin1Char('|')).toStdString());
  }
}

TEST_F(Service_table_names_concurrency, a_layer_whose_attachment_table_name_a_layer_holds_is_refused_as_existing)
{
  // The attachment table of a name that fits is never numbered (files made
  // before have it under that name), so a layer y after a layer y__ATTACH
  // is refused, saying which name exists, where a failed statement came up
  // as an SQL error; the cache keeps the first layer as it was.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("companions.geodatabase"));
  {
    auto cache = gdb_test::Feature_cache::create(file.toStdString(), false);
    const auto layer = [](const QString& name) {
      return std::make_shared<Wexo_ostrel::Common::JSON_object>(named_layer(name).toStdString());
    };
    cache->insert_feature_source(layer(QStringLiteral("y__ATTACH")), 0, nullptr);
    try {
      cache->insert_feature_source(layer(QStringLiteral("y")), 1, nullptr);
      ADD_FAILURE() << "the layer was added";
    } catch (const Wexo_ostrel::Geodatabase::Item_already_exists_exception& e) {
      EXPECT_STREQ(e.message(), "Table \"y__ATTACH\" already exists.");
    }
    EXPECT_EQ(cache->get_feature_sources().size(), 1u);
  }
  EXPECT_EQ(rows(file, QStringLiteral("select name from sqlite_master where type = 'table' and name like 'y%' "
                                      "order by name")),
            (QStringList{QStringLiteral("y__ATTACH"), QStringLiteral("y__ATTACH__ATTACH")}));
  Gavlin::Geodatabase geodatabase(file);
  const QList<Gavlin::GeodatabaseFeatureTable*> tables = geodatabase.geodatabaseFeatureTables();
  ASSERT_EQ(tables.size(), 1);
  EXPECT_EQ(tables.front()->tableName(), QStringLiteral("y__ATTACH"));
}

TEST_F(Service_table_names_concurrency, long_names_that_begin_alike_keep_attachments_apart)
{
  // Cut to fit the suffix, both names would give one attachment table: the
  // later layer numbers its own.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("long.geodatabase"));
  const QString stem(125, QLatin1Char('p'));
  const QString names[] = {stem + QStringLiteral("one"), stem + QStringLiteral("two")};
  {
    auto cache = gdb_test::Feature_cache::create(file.toStdString(), false);
    for (int i = 0; i < 2; ++i) {
      QJsonObject layer = QJsonDocument::fromJson(named_layer(names[i])).object();
      layer.insert(QStringLiteral("id"), i);
      cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(
                                       QJsonDocument(layer).toJson(QJsonDocument::Compact).toStdString()),
                                   static_cast<std::size_t>(i), nullptr);
      Wexo_ostrel::Common::JSON_parser page(named_page(names[i]).toStdString());
      cache->get_feature_sources().at(static_cast<std::size_t>(i))->import_rows(page, false);
    }
  }
  EXPECT_EQ(rows(file, QStringLiteral("select name from sqlite_master where type = 'table' and name like "
                                      "'%\\_\\_ATTACH' escape '\\' order by name")),
            (QStringList{stem.left(118) + QStringLiteral("_2__ATTACH"), stem.left(120) + QStringLiteral("__ATTACH")}));

  Gavlin::Geodatabase geodatabase(file);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Gavlin::GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerId(i);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->tableName(), names[i]);
    Gavlin::GeodatabaseAttachment note(QByteArray::number(i), QStringLiteral("note.txt"), QStringLiteral("text/plain"));
    QSignalSpy added(table, &Gavlin::GeodatabaseFeatureTable::addAttachmentComplete);
    table->addAttachment(1, &note);
    ASSERT_TRUE(wait_for(added));
    EXPECT_TRUE(added.at(0).at(0).value<Gavlin::AttachmentEditResult>().isSuccess());
  }
  EXPECT_EQ(rows(file, QStringLiteral("select count(*) from ") + stem.left(118) + QStringLiteral("_2__ATTACH")),
            QStringList{QStringLiteral("1")});
  EXPECT_EQ(rows(file, QStringLiteral("select count(*) from ") + stem.left(120) + QStringLiteral("__ATTACH")),
            QStringList{QStringLiteral("1")});
}

} // namespace
