// The online feature layer against a local service playing the feature
// service: initialisation from the layer description and its failures,
// the edit rules, out fields, feature collections, the where clause and
// fields sent with queries, selections, and fetches racing each other.

#include <gtest/gtest.h>

#include "torvik_feature_layer_fixture.h"

#include "qt_api/json_conversion.h"

namespace {

using Gavlin::EditCapabilities;
using Gavlin::Graphic;
using Gavlin::TorvikFeatureLayer;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using layers_test::wait_for;

TEST_F(Feature_layer, initialises_from_the_description_and_keeps_a_later_definition_expression)
{
  // The description carries an expression of its own, different from the one set on the layer just
  // below, so the test can tell which of the two wins.
  http.route(layer_path, Http_response::json(point_layer("Query,Editing", "TYPE = 1")));
  TorvikFeatureLayer layer(url());
  layer.setDefinitionExpression("TYPE = 2");
  ASSERT_TRUE(initialise(layer));
  EXPECT_EQ(layer.status(), Gavlin::LayerStatusInitialized);
  EXPECT_EQ(layer.layerType(), Gavlin::LayerTypeTorvikFeatureService);
  EXPECT_EQ(layer.name(), "Parks");
  EXPECT_EQ(layer.objectIdField(), "OBJECTID");
  EXPECT_TRUE(layer.isEditable());
  EXPECT_FALSE(layer.isTable());
  EXPECT_EQ(layer.editFieldsInfo().creatorField(), "Creator");
  // The service's expression replaces the one set before initialisation.
  EXPECT_EQ(layer.definitionExpression(), "TYPE = 1");
  // Once the description has been read, the application's expression is the one that holds.
  layer.setDefinitionExpression("TYPE = 3");
  EXPECT_EQ(layer.definitionExpression(), "TYPE = 3");
  // The description is requested once. This is an ASSERT because the next line takes the first log
  // entry.
  ASSERT_EQ(http.count(layer_path), 1);
  EXPECT_EQ(http.log_of(layer_path).first().query_item("f"), "json");
  // These two settings are fixed by initialisation: changing them afterwards throws.
  EXPECT_THROW(layer.setUseAdvancedSymbology(true), Gavlin::Exception);
  EXPECT_THROW(layer.setDynamicLayerInfo(nullptr), Gavlin::Exception);
}

TEST_F(Feature_layer, scale_limits_set_on_the_layer_are_written_into_its_description)
{
  QByteArray description = point_layer();
  // Inserting in front of the last closing brace makes the limits members of the outermost object
  // and not of a nested one.
  description.insert(description.lastIndexOf('}'), R"(,"minScale":50000,"maxScale":1000)");
  http.route(layer_path, Http_response::json(description));
  struct Case {
    double own_min;
    double own_max;
    double description_min;
    double description_max;
  };
  // NaN stands for "not set on the layer". Zero cannot serve, because the last case sets a maximum
  // scale of 0 on purpose. NaN is not equal to itself, hence the isnan tests below.
  const double none = std::nan("");
  // A limit set on the layer replaces the service's and an unset one leaves it. In the second case
  // the layer's 20000 takes the place of 50000, while 1000 stays from the description.
  for (const Case& c : {Case{none, none, 50000, 1000}, Case{20000, none, 20000, 1000}, Case{none, 500, 50000, 500},
                        Case{20000, 0, 20000, 0}}) {
    SCOPED_TRACE(testing::Message() << c.own_min << " " << c.own_max);
    // A fresh layer per case, so limits set in one case do not carry over to the next.
    TorvikFeatureLayer layer(url());
    if (!std::isnan(c.own_min))
      layer.setMinScale(c.own_min);
    if (!std::isnan(c.own_max))
      layer.setMaxScale(c.own_max);
    ASSERT_TRUE(initialise(layer));
    const Gavlin::FeatureLayerInfo* info = impl_of(layer)->layer_info();
    // The pointer is followed right after this, so a missing description must end the test here.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->minScale(), c.description_min);
    EXPECT_EQ(info->maxScale(), c.description_max);
    // The layer is drawn in the same range.
    EXPECT_EQ(layer.minScale(), c.description_min);
    EXPECT_EQ(layer.maxScale(), c.description_max);
  }
}

TEST_F(Feature_layer, default_z_time_and_relationships_come_from_the_description_once_initialised)
{
  QByteArray described = point_layer();
  // The extra members go in before the outermost closing brace and so sit at the top level of the
  // description.
  described.insert(described.lastIndexOf('}'), R"(,"zDefault":12.5,"enableZDefaults":true,
    "timeInfo":{"startTimeField":"Opened","endTimeField":"Closed","timeExtent":[946684800000,1262304000000]},
    "relationships":[{"id":1,"name":"Inspections","relatedTableId":3},{"id":2,"name":"Owners","relatedTableId":4}])");
  http.route(layer_path, Http_response::json(described));
  TorvikFeatureLayer layer(url());
  // Nothing is known before the description is read.
  EXPECT_FALSE(layer.isDefaultZEnabled());
  EXPECT_EQ(layer.defaultZ(), 0.0);
  EXPECT_EQ(layer.timeInfo(), nullptr);
  EXPECT_EQ(layer.timeExtent(), nullptr);
  EXPECT_TRUE(layer.relationships().isEmpty());

  ASSERT_TRUE(initialise(layer));
  EXPECT_TRUE(layer.isDefaultZEnabled());
  EXPECT_EQ(layer.defaultZ(), 12.5);
  EXPECT_TRUE(layer.isTimeAware());
  ASSERT_NE(layer.timeInfo(), nullptr);
  EXPECT_EQ(layer.timeInfo()->startTimeField(), "Opened");
  ASSERT_NE(layer.timeExtent(), nullptr);
  // Compares pointers: the layer hands out the time information's own extent, not a copy of it.
  EXPECT_EQ(layer.timeExtent(), layer.timeInfo()->timeExtent());
  EXPECT_EQ(layer.timeExtent()->startMSecs(), 946684800000);
  EXPECT_EQ(layer.timeExtent()->endMSecs(), 1262304000000);
  // The published extent is not the interval the application asks for.
  EXPECT_EQ(layer.timeInterval(), nullptr);
  const QList<Gavlin::LayerRelationship> relationships = layer.relationships();
  ASSERT_EQ(relationships.size(), 2);
  EXPECT_EQ(relationships.at(0).name(), "Inspections");
  // The relationship's layerId() reads the "id" member, which is 2 for the second entry, while its
  // related table is number 4.
  EXPECT_EQ(relationships.at(1).layerId(), 2);
  EXPECT_EQ(relationships.at(1).relatedTableId(), 4);

  // A description without them leaves the neutral values.
  const QString plain_path = "/svc/rest/services/Parks/FeatureServer/1";
  // The plain description gets its own path, so both layers have their own answer on the same
  // service.
  http.route(plain_path, Http_response::json(point_layer()));
  TorvikFeatureLayer timeless(http.url(plain_path));
  ASSERT_TRUE(initialise(timeless));
  EXPECT_FALSE(timeless.isDefaultZEnabled());
  EXPECT_EQ(timeless.defaultZ(), 0.0);
  EXPECT_FALSE(timeless.isTimeAware());
  EXPECT_EQ(timeless.timeInfo(), nullptr);
  EXPECT_EQ(timeless.timeExtent(), nullptr);
  EXPECT_TRUE(timeless.relationships().isEmpty());
}

TEST_F(Feature_layer, a_group_layer_initialises_without_taking_anything_from_its_description)
{
  // The type is written in lower case here and as "Group Layer" further down; both are taken for a
  // group layer, so case does not matter for this word.
  http.route(layer_path, Http_response::json(point_layer("Query,Editing", "", "group layer")));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  EXPECT_EQ(layer.name(), "");
  EXPECT_FALSE(layer.isEditable());
  EXPECT_TRUE(layer.editFieldsInfo().isEmpty());

  TorvikFeatureLayer collection;
  // A group layer's definition is refused for a collection by returning false. The refusal leaves
  // the object usable: the same layer accepts an ordinary definition on the next call.
  EXPECT_FALSE(collection.createFromLayerDefinition(QString::fromUtf8(point_layer("", "", "Group Layer")),
                                                    Gavlin::RenderingModeDynamic));
  EXPECT_TRUE(collection.createFromLayerDefinition(QString::fromUtf8(point_layer("", "", "Feature Layer")),
                                                   Gavlin::RenderingModeDynamic));
  // The definition was given with no capability words at all, so nothing allows editing.
  EXPECT_FALSE(collection.isEditable());
}

TEST_F(Feature_layer, only_the_exact_word_Table_makes_a_table)
{
  // The first pair spells out its type so that the shorter ones after it can be converted. "table"
  // in lower case must not count, unlike the group layer's type, where case is ignored.
  for (const auto& [type, table] :
       {std::pair<QByteArray, bool>{"Table", true}, {"table", false}, {"Feature Layer", false}}) {
    TorvikFeatureLayer layer;
    ASSERT_TRUE(
        layer.createFromLayerDefinition(QString::fromUtf8(point_layer("", "", type)), Gavlin::RenderingModeDynamic));
    EXPECT_EQ(layer.isTable(), table) << type.constData();
  }
}

TEST_F(Feature_layer, initialisation_failures_tell_why)
{
  // Every path answers with the same token error. The first two cases must nevertheless end in
  // their own messages, which shows that the reason comes from the layer's settings and not from
  // the service.
  http.route("*", Http_response::json(R"({"error":{"code":498,"message":"Invalid token.","details":[]}})"));
  struct Case {
    const char* name;
    QString url;
    bool dynamic;
    bool raster;
    QString message;
  };
  const QList<Case> cases = {
      {"dynamic layer on a feature service", url(), true, false, "Feature service does not support dynamic layers"},
      {"raster source", http.url("/svc/rest/services/Parks/MapServer/dynamicLayer"), true, true,
       "Raster data source is not valid for feature layers"},
      {"service error", url(), false, false, "Invalid token."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TorvikFeatureLayer layer(c.url);
    Gavlin::DynamicLayerInfo info(0, nullptr);
    if (c.raster) {
      // The data source is parented to the stack object and the raster source to the data source,
      // so both are freed with it.
      auto* source = new Gavlin::LayerDataSource(&info);
      source->setDataSource(new Gavlin::RasterDataSource(source));
      info.setLayerSource(source);
    }
    // Dynamic information has to be set before initialize; on an initialised layer the setter
    // throws.
    if (c.dynamic)
      layer.setDynamicLayerInfo(&info);
    QSignalSpy failed(&layer, &Gavlin::Layer::layerCreateError);
    layer.initialize();
    ASSERT_TRUE(wait_for([&] { return failed.count() > 0; }));
    EXPECT_EQ(failed.first().first().toString(), c.message);
    EXPECT_EQ(layer.status(), Gavlin::LayerStatusErrored);
  }

  TorvikFeatureLayer empty(QString(), nullptr, Gavlin::QueryMode::Snapshot);
  QSignalSpy failed(&empty, &Gavlin::Layer::layerCreateError);
  // With an empty URL there is nothing to ask, so the error is emitted before the call returns and
  // no wait is needed.
  empty.initialize();
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.first().first().toString(), "Failed to initialize layer");
}

TEST_F(Feature_layer, a_collection_in_another_spatial_reference_must_be_projected_first)
{
  Gavlin::FeatureSet set;
  // Only the set's reference is changed to 4326; the layer definition in the next line still says
  // 3857. That mismatch is the whole test, as the features themselves are fine.
  set.fromJson(QString::fromUtf8(features({1, 2}).replace("3857", "4326")));
  TorvikFeatureLayer layer(QString::fromUtf8(point_layer("", "")), &set, Gavlin::QueryMode::Snapshot);
  QSignalSpy done(&layer, &Gavlin::Layer::layerCreateComplete);
  QSignalSpy failed(&layer, &Gavlin::Layer::layerCreateError);
  layer.initialize();
  // The set is in memory already, so the refusal comes during initialize itself.
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.first().first().toString(), "The Feature collection need to be projected.");
  EXPECT_EQ(done.count(), 0);
  EXPECT_NE(layer.status(), Gavlin::LayerStatusInitialized);
}

TEST_F(Feature_layer, edit_capabilities_follow_the_capability_words_and_the_ownership_rules)
{
  struct Case {
    QByteArray capabilities;
    bool create, del, update;
  };
  // "Editing" alone grants all three rights. As soon as Create, Delete or Update is named as well,
  // only the named ones hold: "Query,Editing,Update" gives updating and nothing else. Without
  // "Editing" or any of the three words, nothing is granted.
  for (const Case& c : {Case{"Query,Editing", true, true, true}, Case{"Query,Editing,Update", false, false, true},
                        Case{"Query,Editing,Create,Delete", true, true, false}, Case{"Query", false, false, false}}) {
    TorvikFeatureLayer layer(url());
    // Others may delete in this description, so the ownership rules cannot blur what the
    // capability words alone decide.
    http.route(layer_path, Http_response::json(point_layer(c.capabilities, "", "Feature Layer", true)));
    ASSERT_TRUE(initialise(layer));
    // Passing no graphic asks for the rights on the layer as a whole, with no creator to compare.
    const EditCapabilities may = layer.editCapabilities(nullptr);
    EXPECT_EQ(may.canCreate, c.create) << c.capabilities.constData();
    EXPECT_EQ(may.canDelete, c.del) << c.capabilities.constData();
    EXPECT_EQ(may.canUpdate, c.update) << c.capabilities.constData();
  }

  // Others may update but not delete.
  http.route(layer_path, Http_response::json(point_layer("Query,Editing")));
  // The two graphics differ only in the field that the description names as the creator field.
  Graphic mine(Gavlin::Point(1, 1), Gavlin::Symbol(), QVariantMap{{"Creator", "ann"}});
  Graphic theirs(Gavlin::Point(1, 1), Gavlin::Symbol(), QVariantMap{{"Creator", "bob"}});
  Gavlin::UserCredentials ann;
  ann.setUserAccount("ann", "secret");
  TorvikFeatureLayer signed_in(url(), &ann);
  ASSERT_TRUE(initialise(signed_in));
  // The signed-in name is compared with the creator. "ann" may delete her own feature; for the
  // feature of "bob" the rules for others apply, which forbid deleting and allow updating.
  EXPECT_TRUE(signed_in.editCapabilities(&mine).canDelete);
  EXPECT_FALSE(signed_in.editCapabilities(&theirs).canDelete);
  EXPECT_TRUE(signed_in.editCapabilities(&theirs).canUpdate);
  TorvikFeatureLayer anonymous(url());
  ASSERT_TRUE(initialise(anonymous));
  // With no user there is no name to compare, so the ownership rules do not restrict and the
  // capability words decide alone.
  EXPECT_TRUE(anonymous.editCapabilities(&theirs).canDelete);
}

TEST_F(Feature_layer, new_features_and_edit_information_come_from_the_description)
{
  http.route(layer_path, Http_response::json(point_layer()));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  // The new feature belongs to the caller and is not added to the layer, whose count stays 0
  // below.
  std::unique_ptr<Graphic> blank(layer.createFeatureWithTemplate(Gavlin::FeatureTemplate(), Gavlin::Point(1, 1)));
  ASSERT_TRUE(blank);
  // An empty template brings no attributes, so the only one present is the object id field, and it
  // is null until the service assigns a number.
  EXPECT_EQ(blank->attributes().keys(), QStringList({"OBJECTID"}));
  EXPECT_TRUE(blank->attributeValue("OBJECTID").isNull());
  EXPECT_EQ(layer.numberOfGraphics(), 0);

  // Creation and editing have their own pair of fields, as named by the description. Different
  // users and dates in each pair show which pair was read.
  Graphic edited(Gavlin::Point(1, 1), Gavlin::Symbol(),
                 QVariantMap{{"Creator", "ann"}, {"Created", 1000}, {"Editor", "bob"}, {"Edited", 0}});
  const Gavlin::EditInfo created = layer.editInfo(&edited, Gavlin::ActionType::Creation);
  EXPECT_EQ(created.userId(), "ann");
  EXPECT_EQ(created.dateValue(), 1000);
  EXPECT_EQ(layer.editInfo(&edited, Gavlin::ActionType::Edit).userId(), "bob");
  EXPECT_TRUE(layer.editInfo(nullptr, Gavlin::ActionType::Edit).isEmpty());

  // A null graphic is refused with -1, so valid ids start at 0.
  EXPECT_EQ(layer.addSelectedGraphic(nullptr), -1);
  const qint64 id = layer.addSelectedGraphic(new Graphic(Gavlin::Point(2, 2), Gavlin::Symbol()));
  ASSERT_GE(id, 0);
  // The one call both adds the graphic to the layer and selects it.
  EXPECT_EQ(layer.selectedFeatures().size(), 1);
}

// A feature's date read from a server may be any JSON number: one no qint64
// holds is no date (the edit information's 0), where Qt's unchecked
// rounding would convert it with undefined behaviour.
TEST_F(Feature_layer, an_edit_date_no_qint64_holds_reads_as_none)
{
  http.route(layer_path, Http_response::json(point_layer()));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  // The third value is 2 to the power 63, one more than the largest qint64. That largest value
  // itself rounds up to this number when turned into a double, so a plain "not greater than the
  // maximum" test would let it pass. The last value fits and must come through unchanged.
  for (const double date : {1e300, -1e300, 9223372036854775808.0, 4102444800000.0}) {
    QVariantMap answer;
    // Seventeen significant digits are enough for a double to be read back exactly, so the value
    // under test survives the trip through JSON text.
    ASSERT_TRUE(
        Gavlin::json_to_variant_map(answer, QStringLiteral(R"({"Creator":"ann","Created":%1})").arg(date, 0, 'g', 17)));
    Graphic edited(Gavlin::Point(1, 1), Gavlin::Symbol(), answer);
    EXPECT_EQ(layer.editInfo(&edited, Gavlin::ActionType::Creation).dateValue(),
              date == 4102444800000.0 ? Q_INT64_C(4102444800000) : 0)
        << date;
  }
}

TEST_F(Feature_layer, out_fields_are_trimmed_and_keep_the_object_id)
{
  http.route(layer_path, Http_response::json(point_layer()));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  // The spaces go and the object id field is appended, because features could not be matched with
  // the service's objects without it. The "*" already includes it and stays alone, and an empty
  // list stays empty.
  layer.setOutFields({" NAME "});
  EXPECT_EQ(layer.outFields(), QStringList({"NAME", "OBJECTID"}));
  layer.setOutFields({"*"});
  EXPECT_EQ(layer.outFields(), QStringList({"*"}));
  layer.setOutFields({});
  EXPECT_TRUE(layer.outFields().isEmpty());
}

TEST_F(Feature_layer, a_collection_shows_its_graphics_by_their_visible_attribute)
{
  Gavlin::FeatureSet set;
  // The attribute is found whatever its case. Only the explicit 0 hides a graphic; null, the text
  // "1" and a missing attribute all leave it shown.
  set.fromJson(QString::fromUtf8(R"({"spatialReference":{"wkid":3857},"features":[
    {"attributes":{"OBJECTID":1,"VISIBLE":0},"geometry":{"x":1,"y":1}},
    {"attributes":{"OBJECTID":2,"visible":null},"geometry":{"x":2,"y":2}},
    {"attributes":{"OBJECTID":3,"Visible":"1"},"geometry":{"x":3,"y":3}},
    {"attributes":{"OBJECTID":4},"geometry":{"x":4,"y":4}}]})"));
  TorvikFeatureLayer layer(QString::fromUtf8(point_layer("", "")), &set, Gavlin::QueryMode::Snapshot);
  ASSERT_TRUE(initialise(layer));
  // The hidden graphic is kept in the layer, so all four are counted.
  ASSERT_EQ(layer.numberOfGraphics(), 4);
  for (const qint64 id : layer.graphicIds()) {
    // The layer's graphic id is its own number, so the object id has to be looked up before
    // deciding which graphic should be hidden.
    const qint64 object_id = layer.graphic(id)->attributeValue("OBJECTID").toLongLong();
    EXPECT_EQ(layer.isGraphicVisible(id), object_id != 1) << object_id;
  }

  QSignalSpy layer_error(&layer, &TorvikFeatureLayer::featureLayerError);
  QSignalSpy query_error(&layer, &TorvikFeatureLayer::queryFeaturesError);
  QSignalSpy complete(&layer, &TorvikFeatureLayer::queryFeaturesComplete);
  layer.queryFeatures(Gavlin::Query());
  // No wait: the refusal is emitted from within queryFeatures. It goes out twice, once as the
  // query's own error and once as the layer's general one.
  ASSERT_EQ(query_error.count(), 1);
  EXPECT_EQ(layer_error.count(), 1);
  EXPECT_EQ(query_error.first().first().value<Gavlin::ServiceError>().message(),
            "Feature Collections do not support querying.");
  // Refused at once: no worker started that could still complete it.
  QCoreApplication::processEvents();
  EXPECT_EQ(complete.count(), 0);
}

TEST_F(Feature_layer, a_failed_query_or_selection_answers_with_its_service_error)
{
  http.route(layer_path, Http_response::json(point_layer()));
  // The failure is in the JSON body, so it is found only by reading the answer.
  http.route(QString(layer_path) + "/query",
             Http_response::json(R"({"error":{"code":400,"message":"Unable to complete operation.","details":[]}})"));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  QSignalSpy query_error(&layer, &TorvikFeatureLayer::queryFeaturesError);
  QSignalSpy select_error(&layer, &TorvikFeatureLayer::selectFeaturesError);
  QSignalSpy complete(&layer, &TorvikFeatureLayer::queryFeaturesComplete);
  QSignalSpy selected(&layer, &TorvikFeatureLayer::selectFeaturesComplete);
  layer.queryFeatures(Gavlin::Query());
  // The query and the selection go to the same route without waiting for each other; each must
  // report through its own error signal.
  layer.selectFeatures(Gavlin::Query(), Gavlin::SelectionMethod::New);
  ASSERT_TRUE(wait_for([&] { return query_error.count() == 1 && select_error.count() == 1; }));
  EXPECT_EQ(query_error.first().first().value<Gavlin::ServiceError>().code(), 400);
  EXPECT_EQ(select_error.first().first().value<Gavlin::ServiceError>().code(), 400);
  // The workers that reported the errors are done, and what they posted ran.
  impl_of(layer)->wait_for_background_tasks();
  QCoreApplication::processEvents();
  EXPECT_EQ(complete.count(), 0);
  EXPECT_EQ(selected.count(), 0);
}

// The layer reads its answers' bytes itself: whatever they hold, a query
// must come out as the query task reads the same answer.
TEST_F(Feature_layer, queries_read_each_answer_as_the_query_task_reads_it)
{
  http.route(layer_path, Http_response::json(point_layer()));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  // 600 arrays nested inside each other, brackets balanced, so the text is valid JSON and only its
  // depth is unusual.
  const QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
  const QByteArray answers[] = {
      // A byte order mark, non-ASCII text and a byte that is no UTF-8.
      "\xef\xbb\xbf{\"features\":[{\"attributes\":{\"NAME\":\"caf\xc3\xa9 \xf0\x9f\x8c\x8d \xff!\"}}]}",
      // An error after the features, and one read where the features
      // reader gives up (a member nested too deep).
      R"({"features":[{"attributes":{"NAME":"a"}}],"error":{"code":400,"message":"Unable to complete operation."}})",
      R"({"x":)" + deep + R"(,"error":{"code":500,"message":"Failed."},"features":[]})",
      // A later null error undoes an earlier one; text that ends early
      // hides its error.
      R"({"error":{"code":404},"error":null,"features":[{"attributes":{"NAME":"b"}}]})",
      R"({"error":{"code":409,"message":"m"},"features":[{"attributes":)",
      // Read up to the first zero byte.
      QByteArray(R"({"features":[{"attributes":{"NAME":"cut"}}]})") + QByteArray(1, '\0') + R"({"error":{"code":1}})",
  };
  // A null set and a set without features both give an empty list here, which is why the loop
  // compares whether the sets exist separately.
  const auto names_of = [](Gavlin::FeatureSet* set) {
    QStringList names;
    if (set)
      for (const Graphic* g : set->graphics())
        names.append(g->attributeValue("NAME").toString());
    return names;
  };
  for (const QByteArray& answer : answers) {
    http.route(QString(layer_path) + "/query", Http_response::json(answer));
    // The query task reads the answer first, and its result becomes the expectation. Nothing about
    // an answer's right reading is written into the test itself.
    Gavlin::QueryTask task(url());
    QSignalSpy task_error(&task, &Gavlin::QueryTask::queryTaskError);
    std::unique_ptr<Gavlin::FeatureSet> expected(task.executeAndWait(Gavlin::Query()));
    // No error at all is written as code 0 on both sides, so success and failure can be compared
    // with one equality.
    const int expected_code =
        task_error.isEmpty() ? 0 : task_error.first().first().value<Gavlin::ServiceError>().code();

    // New spies for each answer keep the signals of earlier answers out of the counts.
    QSignalSpy complete(&layer, &TorvikFeatureLayer::queryFeaturesComplete);
    QSignalSpy failed(&layer, &TorvikFeatureLayer::queryFeaturesError);
    layer.queryFeatures(Gavlin::Query());
    ASSERT_TRUE(wait_for([&] { return complete.count() + failed.count() > 0; })) << answer.left(80).constData();
    const int code = failed.isEmpty() ? 0 : failed.first().first().value<Gavlin::ServiceError>().code();
    EXPECT_EQ(code, expected_code) << answer.left(80).constData();
    // The receiver of the signal owns the set, so it is put into a smart pointer straight away.
    std::unique_ptr<Gavlin::FeatureSet> read(
        complete.isEmpty() ? nullptr : complete.first().first().value<Gavlin::FeatureSet*>());
    EXPECT_EQ(read == nullptr, expected == nullptr) << answer.left(80).constData();
    EXPECT_EQ(names_of(read.get()), names_of(expected.get())) << answer.left(80).constData();
  }
}

TEST_F(Feature_layer, queries_send_the_definition_and_the_clause_each_in_parentheses)
{
  http.route(layer_path, Http_response::json(point_layer()));
  http.route(QString(layer_path) + "/query", Http_response::json(features({})));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  struct Case {
    QString definition, clause, sent;
  };
  // The parentheses matter because AND binds tighter than OR: without them the first case would
  // mean A = 1 OR (B = 2 AND C = 3). When either side is blank there is nothing to join, and the
  // other goes out as it is, without parentheses.
  const QList<Case> cases = {
      {"A = 1 OR B = 2", "C = 3", "(A = 1 OR B = 2) AND (C = 3)"},
      {"   ", "C = 3", "C = 3"},
      {"A = 1", "  ", "A = 1"},
      {"", "", ""},
  };
  QSignalSpy complete(&layer, &TorvikFeatureLayer::queryFeaturesComplete);
  for (const Case& c : cases) {
    layer.setDefinitionExpression(c.definition);
    Gavlin::Query query;
    query.setWhere(c.clause);
    // Asks for the combined query directly, without sending it, so the four cases need no
    // requests.
    EXPECT_EQ(impl_of(layer)->layer_query(query).where().trimmed(), c.sent.trimmed()) << c.definition.toStdString();
  }
  // The request itself: layer out fields win, else "*".
  layer.setDefinitionExpression("A = 1 OR B = 2");
  Gavlin::Query query;
  query.setWhere("C = 3");
  query.setOutFields({"OTHER"});
  // The layer has no out fields yet, so the query's own "OTHER" is sent. The list set on the next
  // line must affect the second query and not this one, even if this one is still on its way.
  layer.queryFeatures(query);
  layer.setOutFields({"NAME"});
  layer.queryFeatures(query);
  ASSERT_TRUE(wait_for([&] { return complete.count() == 2; }));
  // Each completed query hands over a set that its receiver must delete.
  for (const QVariantList& args : complete)
    delete args.first().value<Gavlin::FeatureSet*>();
  const QList<Http_request> sent = queries();
  ASSERT_EQ(sent.size(), 2);
  QStringList fields;
  for (const Http_request& r : sent) {
    EXPECT_EQ(r.item("where"), "(A = 1 OR B = 2) AND (C = 3)");
    fields.append(r.item("outFields"));
  }
  // The two requests may reach the service in either order, so the fields are sorted before they
  // are compared.
  std::sort(fields.begin(), fields.end());
  EXPECT_EQ(fields, QStringList({"NAME,OBJECTID", "OTHER"}));
}

TEST_F(Feature_layer, the_same_definition_expression_twice_marks_nothing)
{
  http.route(layer_path, Http_response::json(point_layer()));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  Gavlin::Base_mode* mode = impl_of(layer)->fetch_mode();
  // Clears the flag that initialisation may have left set, so that what is seen next comes from
  // the definition expression alone. After a real change it is cleared again, and the repeated
  // value must leave it clear.
  mode->set_pending(false);
  layer.setDefinitionExpression("A = 1");
  EXPECT_TRUE(mode->pending());
  mode->set_pending(false);
  layer.setDefinitionExpression("A = 1");
  EXPECT_FALSE(mode->pending());
}

TEST_F(Feature_layer, selections_add_replace_and_subtract_in_a_selection_only_layer)
{
  http.route(layer_path, Http_response::json(point_layer()));
  // The clause picks the answer: "first" gives objects 1, 2 and 3, and anything else gives 2 and
  // 3. The comparison works because the layer has no definition expression, so the clause is sent
  // without parentheses.
  http.route(QString(layer_path) + "/query", [](const Http_request& r) {
    const QString where = r.item("where");
    return Http_response::json(features(where == "first" ? QList<int>{1, 2, 3} : QList<int>{2, 3}));
  });
  TorvikFeatureLayer layer(url());
  // In this mode the layer holds the selected features and no others, so its graphics and its
  // selection must list the same objects.
  layer.setOperationMode(Gavlin::QueryMode::SelectionOnly);
  ASSERT_TRUE(initialise(layer));
  QSignalSpy both(&layer, &TorvikFeatureLayer::selectFeatureComplete);
  // Runs one selection to its end before the next starts. The signal count is taken first, so an
  // earlier selection's signal cannot be mistaken for this one's. A failing ASSERT in here leaves
  // the lambda only.
  auto select = [&](const QString& where, Gavlin::SelectionMethod method) {
    const int before = both.count();
    Gavlin::Query query;
    query.setWhere(where);
    layer.selectFeatures(query, method);
    ASSERT_TRUE(wait_for([&] { return both.count() == before + 1; }));
    delete both.last().first().value<Gavlin::FeatureSet*>();
  };
  select("first", Gavlin::SelectionMethod::New);
  EXPECT_EQ(object_ids(graphics_of(layer)), QList<qint64>({1, 2, 3}));
  EXPECT_EQ(object_ids(layer.selectedFeatures()), QList<qint64>({1, 2, 3}));
  // Objects 1, 2 and 3 less 2 and 3 leave object 1, and the subtracted ones also leave the layer's
  // graphics.
  select("second", Gavlin::SelectionMethod::Subtract);
  EXPECT_EQ(object_ids(graphics_of(layer)), QList<qint64>({1}));
  // A new selection replaces the old one, so object 1 disappears although it was not subtracted.
  select("second", Gavlin::SelectionMethod::New);
  EXPECT_EQ(object_ids(graphics_of(layer)), QList<qint64>({2, 3}));
  EXPECT_EQ(object_ids(layer.selectedFeatures()), QList<qint64>({2, 3}));
}

TEST_F(Feature_layer, a_refetch_keeps_the_selection_by_object_id)
{
  http.route(layer_path, Http_response::json(point_layer()));
  http.route(QString(layer_path) + "/query", Http_response::json(features({1, 2, 3})));
  TorvikFeatureLayer layer(url());
  layer.setOperationMode(Gavlin::QueryMode::Snapshot);
  ASSERT_TRUE(initialise(layer));
  QSignalSpy progress(&layer, &Gavlin::Layer::layerProgress);
  // Counts two further progress signals from the point of the call as one finished fetch. Waiting
  // for the number of graphics would not do, since it is 3 both before and after the second fetch.
  auto fetch = [&] {
    const int before = progress.count();
    impl_of(layer)->fetch_full_extent();
    ASSERT_TRUE(wait_for([&] { return progress.count() >= before + 2; }));
  };
  fetch();
  ASSERT_EQ(layer.numberOfGraphics(), 3);
  // Selecting goes by the layer's graphic id, so the graphic of object 2 has to be searched for by
  // its attribute.
  for (const qint64 id : layer.graphicIds())
    if (layer.graphic(id)->attributeValue("OBJECTID").toInt() == 2)
      layer.select(id);
  // The second fetch brings the same three objects again. The selection must come back by object
  // id, as graphic ids from before the fetch say nothing about the new graphics.
  fetch();
  EXPECT_EQ(layer.numberOfGraphics(), 3);
  EXPECT_EQ(object_ids(layer.selectedFeatures()), QList<qint64>({2}));
  const Http_request last = queries().last();
  // A full-extent fetch goes out as an envelope query, and a layer without out fields of its own
  // asks for all of them.
  EXPECT_EQ(last.item("geometryType"), "wexoGeometryEnvelope");
  EXPECT_EQ(last.item("outFields"), "*");
}

// Fetched graphics go straight into the layer; they must come out as a
// query's feature set would give them: in the answer's reference, and
// with the layer's field types when the answer names no fields.
TEST_F(Feature_layer, fetched_graphics_take_the_answers_reference_and_else_the_layers_field_types)
{
  QByteArray description = point_layer();
  // Two typed fields are added by replacing the last field entry with itself and the new ones. The
  // search text must match the fixture's description to the letter; otherwise nothing is replaced
  // and DEPTH has no type.
  description.replace(
      R"({"name":"Creator","type":"wexoFieldTypeString"})",
      R"({"name":"Creator","type":"wexoFieldTypeString"},{"name":"DEPTH","type":"wexoFieldTypeDouble"},)"
      R"({"name":"SEEN","type":"wexoFieldTypeDate"})");
  http.route(layer_path, Http_response::json(description));
  TorvikFeatureLayer layer(url());
  layer.setOperationMode(Gavlin::QueryMode::Snapshot);
  ASSERT_TRUE(initialise(layer));
  // DEPTH is written as the whole number 5, so its type after reading tells whether a field list
  // was applied: double with the layer's fields, int without.
  const QByteArray feature =
      R"("features":[{"attributes":{"OBJECTID":1,"DEPTH":5,"SEEN":1700000000000},"geometry":{"x":1,"y":1}}])";
  // The first answer names no fields, so the layer's apply and DEPTH becomes a double. The second
  // names a list without DEPTH, which is then used instead of the layer's, and the number stays an
  // int. Its reference 4326 also differs from the layer's 3857 and must win.
  const struct {
    QByteArray answer;
    int depth_type;
    int wkid;
  } cases[] = {
      {"{" + feature + R"(,"spatialReference":{"wkid":3857}})", QMetaType::Double, 3857},
      {R"({"spatialReference":{"wkid":4326},"fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"}],)" + feature + "}",
       QMetaType::Int, 4326},
  };
  QSignalSpy progress(&layer, &Gavlin::Layer::layerProgress);
  for (const auto& c : cases) {
    http.route(QString(layer_path) + "/query", Http_response::json(c.answer));
    const int before = progress.count();
    impl_of(layer)->fetch_full_extent();
    ASSERT_TRUE(wait_for([&] { return progress.count() >= before + 2; })) << c.answer.constData();
    const QList<Graphic*> shown = graphics_of(layer);
    // The next checks take the first graphic, so the test stops here if the fetch left none or
    // left one from the previous case beside it.
    ASSERT_EQ(shown.size(), 1) << c.answer.constData();
    EXPECT_EQ(shown.first()->attributeValue("DEPTH").userType(), c.depth_type) << c.answer.constData();
    EXPECT_EQ(shown.first()->attributeValue("DEPTH").toDouble(), 5.0);
    EXPECT_EQ(shown.first()->attributeValue("SEEN").toLongLong(), 1700000000000LL);
    EXPECT_EQ(shown.first()->spatialReference().wkid(), c.wkid) << c.answer.constData();
  }
}

TEST(Feature_layer_attachments, attachment_urls_join_with_one_slash)
{
  // With or without a slash at the end of the base, feature 12 and attachment 3 must give the same
  // address. Nothing is requested; the layer is not even initialised.
  for (const QString& base : {QString("http://h/svc/FeatureServer/0"), QString("http://h/svc/FeatureServer/0/")}) {
    TorvikFeatureLayer layer(base);
    EXPECT_EQ(layer.attachmentURL(12, 3), "http://h/svc/FeatureServer/0/12/attachments/3");
  }
}

// The edits' form, one item per key, decoded.
QMap<QString, QString> form_of(const Http_request& request)
{
  // Should a key occur more than once, the last value wins. The map also sorts its keys, so tests
  // compare key lists in alphabetical order.
  QMap<QString, QString> items;
  for (const auto& item : QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded))
    items.insert(item.first, item.second);
  return items;
}

// Edits need a description that allows geometry updates, which the plain fixture does not say. The
// tests here add the routes for the answers themselves.
class Feature_layer_edits : public Feature_layer {
protected:
  void SetUp() override
  {
    Feature_layer::SetUp();
    // The new member is put in just before "capabilities", which occurs once in the description.
    http.route(layer_path, Http_response::json(point_layer().replace(
                               "\"capabilities\"", "\"allowGeometryUpdates\":true,\"capabilities\"")));
  }
  QString edits_path() const { return QString(layer_path) + "/applyEdits"; }
  // Applies the edits and waits for their answer.
  bool apply(TorvikFeatureLayer& layer, const QList<Graphic*>& adds, const QList<Graphic*>& deletes,
             const QList<Graphic*>& updates)
  {
    // Completion and error both end the wait, and only a completion returns true. The three lists
    // are passed in the layer's order: adds, deletes, updates.
    QSignalSpy done(&layer, &TorvikFeatureLayer::applyEditsComplete);
    QSignalSpy failed(&layer, &TorvikFeatureLayer::applyEditsError);
    layer.applyEdits(adds, deletes, updates);
    return wait_for([&] { return done.count() + failed.count() > 0; }) && done.count() == 1;
  }
};

TEST_F(Feature_layer_edits, the_form_carries_only_what_can_be_sent)
{
  http.route(edits_path(), Http_response::json(R"({"addResults":[],"deleteResults":[],"updateResults":[]})"));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  // Four kinds of graphic: one with object id and geometry, one without an object id, one without
  // geometry, and one with neither attributes nor geometry.
  Graphic numbered(Gavlin::Point(1, 2), Gavlin::Symbol(), QVariantMap{{"OBJECTID", 5}});
  Graphic unnumbered(Gavlin::Point(1, 2), Gavlin::Symbol(), QVariantMap{{"NAME", "x"}});
  Graphic no_geometry(Gavlin::Geometry(), Gavlin::Symbol(), QVariantMap{{"OBJECTID", 6}});
  Graphic nothing{Gavlin::Geometry(), Gavlin::Symbol()};

  // A delete is sent as an object id alone. The graphic without one cannot be named to the service
  // and is left out, so "5" remains. Empty lists put no key into the form at all.
  ASSERT_TRUE(apply(layer, {}, {&numbered, &unnumbered}, {}));
  QMap<QString, QString> form = form_of(http.log_of(edits_path()).last());
  EXPECT_EQ(form.keys(), QStringList({"deletes", "f"}));
  EXPECT_EQ(form.value("deletes"), "5");
  EXPECT_EQ(form.value("f"), "json");

  ASSERT_TRUE(apply(layer, {}, {}, QList<Graphic*>{&no_geometry, &nothing, &numbered}));
  form = form_of(http.log_of(edits_path()).last());
  EXPECT_EQ(form.keys(), QStringList({"f", "updates"}));
  QVariantList updates;
  ASSERT_TRUE(Gavlin::json_array_to_variant_list(updates, QString(), form.value("updates")));
  // Unlike deletes, updates keep every graphic and their order. A missing geometry is left out,
  // and the graphic with nothing becomes an empty object, so the positions still match the
  // caller's list.
  ASSERT_EQ(updates.size(), 3);
  EXPECT_EQ(updates.at(0).toMap().keys(), QStringList({"attributes"}));
  EXPECT_TRUE(updates.at(1).toMap().isEmpty());
  EXPECT_EQ(updates.at(2).toMap().keys(), QStringList({"attributes", "geometry"}));
  EXPECT_EQ(updates.at(2).toMap().value("geometry").toMap().value("y").toDouble(), 2.0);
}

TEST_F(Feature_layer_edits, results_carry_into_the_graphics)
{
  // The service accepts the deletion of object 1, refuses that of object 2, and numbers the added
  // feature 41.
  http.route(edits_path(), Http_response::json(R"({"addResults":[{"objectId":41,"success":true}],
    "deleteResults":[{"objectId":1,"success":true},{"objectId":2,"success":false,"error":{"code":1,"description":"no"}}],
    "updateResults":[]})"));
  http.route(QString(layer_path) + "/query", Http_response::json(features({1, 2})));
  Gavlin::UserCredentials ann;
  ann.setUserAccount("ann", "secret");
  TorvikFeatureLayer layer(url(), &ann);
  layer.setOperationMode(Gavlin::QueryMode::Snapshot);
  ASSERT_TRUE(initialise(layer));
  impl_of(layer)->fetch_full_extent();
  // Both graphics must be in the layer before the edits, since the test deletes what is shown.
  ASSERT_TRUE(wait_for([&] { return layer.numberOfGraphics() == 2; }));
  Graphic added(Gavlin::Point(5, 5), Gavlin::Symbol(), QVariantMap{{"NAME", "new"}});
  // These pointers serve for the call only. The successful delete takes a graphic out of the
  // layer, so the list is read again afterwards.
  const QList<Graphic*> shown = graphics_of(layer);
  ASSERT_TRUE(apply(layer, {&added}, shown, {}));
  // The failed delete keeps object 2; the add shows as a clone with its id.
  const QList<Graphic*> now = graphics_of(layer);
  EXPECT_EQ(object_ids(now), QList<qint64>({2, 41}));
  for (const Graphic* g : now) {
    // The caller's graphic stays the caller's, here on the stack; the layer must show an object of
    // its own.
    EXPECT_NE(g, &added);
    if (g->attributeValue("OBJECTID").toInt() == 41) {
      EXPECT_EQ(g->attributeValue("NAME").toString(), "new");
      // The caller set neither the creator nor the creation date. The layer fills both in, taking
      // the name from the credentials, into the fields the description names.
      EXPECT_EQ(g->attributeValue("Creator").toString(), "ann");
      EXPECT_GT(g->attributeValue("Created").toLongLong(), 0);
    }
  }
  QVariantList adds;
  ASSERT_TRUE(
      Gavlin::json_array_to_variant_list(adds, QString(), form_of(http.log_of(edits_path()).last()).value("adds")));
  ASSERT_EQ(adds.size(), 1);
  EXPECT_EQ(adds.first().toMap().value("geometry").toMap().value("x").toDouble(), 5.0);
}

// Coordinates as [x, y] lists, the shape GeoJSON and the service's JSON share.
QVariantList coordinates_of(const QVariantMap& geometry)
{
  // Brings both notations to one shape, a list of pairs, so that a point need not be compared
  // differently. {"x":5.5,"y":-3.25} and a GeoJSON point with [5.5,-3.25] both become a list
  // holding that one pair.
  if (geometry.contains("x"))
    return {QVariantList{geometry.value("x"), geometry.value("y")}};
  // Only the first path, and below it the first ring, is returned; geometries with several parts
  // or with holes would be compared in part.
  if (geometry.contains("paths"))
    return geometry.value("paths").toList().first().toList();
  if (geometry.contains("rings"))
    return geometry.value("rings").toList().first().toList();
  const QVariant c = geometry.value("coordinates");
  // A GeoJSON point holds one bare pair and is wrapped in a list, a polygon holds a list of rings,
  // and a line is already the list of pairs.
  if (geometry.value("type") == "Point")
    return {c};
  if (geometry.value("type") == "Polygon")
    return c.toList().first().toList();
  return c.toList();
}

TEST_F(Feature_layer_edits, added_geometries_go_as_gdal_writes_them)
{
  http.route(edits_path(), Http_response::json(R"({"addResults":[],"deleteResults":[],"updateResults":[]})"));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  Gavlin::Polyline line;
  line.startPath(0, 0);
  line.lineTo(10, 5);
  line.lineTo(20, 0.5);
  // The area is given as four corners and is not closed here. GeoJSON repeats a ring's first point
  // at its end, so the sent ring has to be closed as well for the point counts below to agree.
  Gavlin::Polygon area;
  area.startPath(0, 0);
  area.lineTo(0, 10);
  area.lineTo(10, 10);
  area.lineTo(10, 0);
  Graphic point_graphic(Gavlin::Point(5.5, -3.25), Gavlin::Symbol());
  Graphic line_graphic(line, Gavlin::Symbol());
  Graphic area_graphic(area, Gavlin::Symbol());
  ASSERT_TRUE(apply(layer, {&point_graphic, &line_graphic, &area_graphic}, {}, {}));
  QVariantList sent;
  ASSERT_TRUE(
      Gavlin::json_array_to_variant_list(sent, QString(), form_of(http.log_of(edits_path()).last()).value("adds")));
  QVariantMap expected;
  ASSERT_TRUE(Gavlin::json_to_variant_map(
      expected, QString::fromUtf8(layers_test::read_data("feature_layer/added_graphics.geojson"))));
  const QVariantList features = expected.value("features").toList();
  // Sent and expected features are paired by position, so the adds must keep the caller's order of
  // point, line and area.
  ASSERT_EQ(sent.size(), features.size());
  for (int i = 0; i < sent.size(); ++i) {
    const QVariantList ours = coordinates_of(sent.at(i).toMap().value("geometry").toMap());
    const QVariantList gdal = coordinates_of(features.at(i).toMap().value("geometry").toMap());
    // Stops before the coordinates are indexed, as a shorter expected list would be read past its
    // end.
    ASSERT_EQ(ours.size(), gdal.size()) << i;
    for (int k = 0; k < ours.size(); ++k) {
      EXPECT_DOUBLE_EQ(ours.at(k).toList().at(0).toDouble(), gdal.at(k).toList().at(0).toDouble()) << i << "/" << k;
      EXPECT_DOUBLE_EQ(ours.at(k).toList().at(1).toDouble(), gdal.at(k).toList().at(1).toDouble()) << i << "/" << k;
    }
  }
}

TEST_F(Feature_layer_edits, attachment_requests_name_the_feature_and_the_content)
{
  http.route(QString(layer_path) + "/12/deleteAttachments",
             Http_response::json(R"({"deleteAttachmentResults":[{"objectId":3,"success":true}]})"));
  http.route(QString(layer_path) + "/12/addAttachment",
             Http_response::json(R"({"addAttachmentResult":{"objectId":9,"success":true}})"));
  http.route(
      QString(layer_path) + "/12/attachments",
      Http_response::json(R"({"attachmentInfos":[{"id":3,"contentType":"image/png","size":10,"name":"a.png"}]})"));
  // A layer URL ending in a slash still joins with one.
  http.route(QString(layer_path) + "/", Http_response::json(point_layer()));
  // The routes above have a single slash before the feature's number, so an address joined with
  // two would not reach them.
  TorvikFeatureLayer layer(url() + "/");
  ASSERT_TRUE(initialise(layer));

  QSignalSpy deleted(&layer, &TorvikFeatureLayer::deleteAttachmentsComplete);
  layer.deleteAttachments(12, {});
  // The negative id is dropped and "3,4" is sent. The empty list before it still sends a request,
  // with an empty item.
  layer.deleteAttachments(12, {3, -1, 4});
  ASSERT_TRUE(wait_for([&] { return deleted.count() == 2; }));
  QStringList sent;
  for (const Http_request& r : http.log_of(QString(layer_path) + "/12/deleteAttachments"))
    sent.append(r.item("attachmentIds"));
  // Neither deletion waits for the other, so the order in the log is not fixed. Sorted, the empty
  // text comes first.
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, QStringList({"", "3,4"}));
  EXPECT_EQ(deleted.first().first().value<QList<Gavlin::FeatureEditResult>>().size(), 1);

  QSignalSpy infos(&layer, &TorvikFeatureLayer::queryAttachmentInfosComplete);
  layer.queryAttachmentInfos(12);
  ASSERT_TRUE(wait_for([&] { return infos.count() == 1; }));
  EXPECT_EQ(infos.first().first().value<QList<Gavlin::AttachmentInfo>>().size(), 1);

  QTemporaryDir dir;
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(dir.filePath("photo.png")));
  QFile unknown(dir.filePath("notes.bin"));
  ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
  unknown.write("\x01\x02 plain bytes");
  // Closing writes the buffered bytes to disk, so the layer finds a complete file when it opens
  // it.
  unknown.close();
  QSignalSpy attached(&layer, &TorvikFeatureLayer::addAttachmentComplete);
  QFile png(dir.filePath("photo.png"));
  // The file is passed unopened and with an empty last argument, so its content type has to be
  // found from the file: image/png for the picture, and application/octet-stream for bytes nothing
  // recognises.
  layer.addAttachment(12, png, QString());
  // The first upload is waited for before the second begins, so the picture is known to be the
  // first entry in the log.
  ASSERT_TRUE(wait_for([&] { return attached.count() == 1; }));
  layer.addAttachment(12, unknown, QString());
  ASSERT_TRUE(wait_for([&] { return attached.count() == 2; }));
  EXPECT_EQ(attached.first().first().value<Gavlin::FeatureEditResult>().objectId(), 9);
  const QList<Http_request> uploads = http.log_of(QString(layer_path) + "/12/addAttachment");
  ASSERT_EQ(uploads.size(), 2);
  EXPECT_TRUE(uploads.at(0).body.contains("Content-Type: image/png")) << uploads.at(0).body.left(400).constData();
  EXPECT_TRUE(uploads.at(1).body.contains("Content-Type: application/octet-stream"));
  EXPECT_TRUE(uploads.at(0).body.contains("name=\"attachment\""));

  QSignalSpy failed(&layer, &TorvikFeatureLayer::addAttachmentError);
  QFile missing(dir.filePath("none.png"));
  // The file does not exist, so the error is raised during the call, before anything is sent.
  layer.addAttachment(12, missing, QString());
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.first().first().value<Gavlin::ServiceError>().message(), "Could not open file.");
}

TEST_F(Feature_layer_edits, related_records_and_attachment_bytes_come_from_their_routes)
{
  http.route(QString(layer_path) + "/queryRelatedRecords",
             Http_response::json(R"({"fields":[],"relatedRecordGroups":[{"objectId":1,"relatedRecords":[]}]})"));
  http.route(QString(layer_path) + "/12/attachments/3", Http_response::text("\x89PNG bytes"));
  TorvikFeatureLayer layer(url());
  ASSERT_TRUE(initialise(layer));
  QSignalSpy related(&layer, &TorvikFeatureLayer::queryRelatedRecordsComplete);
  layer.queryRelatedRecords({1, 2}, 4, {"NAME"}, false);
  ASSERT_TRUE(wait_for([&] { return related.count() == 1; }));
  // The record set belongs to the receiver of the signal; the test needs only the request and
  // frees it unread.
  delete related.first().first().value<Gavlin::RelatedRecordSet*>();
  const Http_request sent = http.log_of(QString(layer_path) + "/queryRelatedRecords").first();
  EXPECT_EQ(sent.item("relationshipId"), "4");
  // The list of object ids goes out as one item, separated by commas.
  EXPECT_EQ(sent.item("objectIds"), "1,2");
  // Returns the bytes directly instead of through a signal, so it blocks this thread; the service
  // has to answer from another one.
  EXPECT_EQ(layer.retrieveAttachment(12, 3), QByteArray("\x89PNG bytes"));
}

TEST_F(Feature_layer_edits, a_feature_collection_refuses_edits_and_attachments)
{
  TorvikFeatureLayer layer;
  // Built from a definition, the layer has no service address, which is what makes it a feature
  // collection.
  ASSERT_TRUE(layer.createFromLayerDefinition(QString::fromUtf8(point_layer()), Gavlin::RenderingModeDynamic));
  QSignalSpy layer_error(&layer, &TorvikFeatureLayer::featureLayerError);
  QSignalSpy edits_error(&layer, &TorvikFeatureLayer::applyEditsError);
  QSignalSpy delete_error(&layer, &TorvikFeatureLayer::deleteAttachmentsError);
  layer.applyEdits({}, {}, {});
  layer.deleteAttachments(1, {});
  EXPECT_EQ(layer.attachmentURL(1, 2), "");
  // Three general errors for three calls: the edits, the attachment deletion and the address. The
  // address has no error signal of its own here; it returns an empty text.
  ASSERT_EQ(layer_error.count(), 3);
  EXPECT_EQ(edits_error.count(), 1);
  EXPECT_EQ(delete_error.count(), 1);
  EXPECT_EQ(edits_error.first().first().value<Gavlin::ServiceError>().message(),
            "The operation is not supported for feature collection.");
  // The refusals happen before any request is formed, so the service has seen nothing.
  EXPECT_TRUE(http.log().isEmpty());
}

// The sent extent of a fetch, read back from its "geometry" item.
Gavlin::Envelope sent_extent(const Http_request& request)
{
  return Gavlin::Envelope(Gavlin::GeometryEngine::fromJsonToGeometry(request.item("geometry")));
}

// A shown map over an on-demand layer: the view moves by script.
class Feature_layer_in_map : public map_test::Map_window {
protected:
  // The service and its routes come first, so they can already answer when a test adds its layer
  // to the shown map.
  void SetUp() override
  {
    ASSERT_TRUE(http.start_on_own_thread());
    http.route(layer_path, Http_response::json(point_layer()));
    http.route(QString(layer_path) + "/query", Http_response::json(features({1, 2})));
    Map_window::SetUp();
  }
  // This fixture derives from the map window and not from the feature layer fixture, so it carries
  // its own service and its own look at the queries.
  QList<Http_request> queries() const { return http.log_of(QString(layer_path) + "/query"); }
  // Waits until the fetches stop coming.
  int settled_query_count()
  {
    // The number of fetches cannot be waited for directly when the point is that no more come. The
    // count is therefore returned only once it has stopped changing.
    return layers_test::settled_count(
        "the fetches to stop coming", [this] { return queries().size(); }, 300);
  }

  Gavlin_test::Local_service http{false};
};

TEST_F(Feature_layer_in_map, an_on_demand_layer_fetches_only_when_the_view_leaves_the_fetched_extent)
{
  auto* layer = new TorvikFeatureLayer(http.url(layer_path), map);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_ready());
  ASSERT_TRUE(wait_for([&] { return !queries().isEmpty() && layer->numberOfGraphics() == 2; }));
  // The view may still settle while the map opens, so this number need not be 1. Later checks
  // compare against it and do not expect fixed totals.
  const int first = settled_query_count();
  const Gavlin::Envelope fetched = sent_extent(queries().last());
  const Gavlin::Envelope view = map->extent();
  // The tolerance is relative to the view's size, because the extent has been through JSON text
  // and map units can be large: a view 1000 units wide allows a difference of 0.001.
  EXPECT_NEAR(fetched.xMin(), view.xMin(), 1e-6 * view.width());
  EXPECT_NEAR(fetched.xMax(), view.xMax(), 1e-6 * view.width());
  EXPECT_NEAR(fetched.yMin(), view.yMin(), 1e-6 * view.height());
  EXPECT_NEAR(fetched.yMax(), view.yMax(), 1e-6 * view.height());

  // Zoomed in and panned within what was fetched: nothing new.
  const Gavlin::Point centre = view.center();
  // The view shrinks to a quarter of its width and height round the same centre, which lies well
  // inside the fetched extent.
  map->setExtent(Gavlin::Envelope(centre, view.width() / 4, view.height() / 4));
  QTest::qWait(200);
  // Panning by an eighth of the old width keeps the view inside: a quarter-width view then spans
  // from the old centre to a quarter to its right, and the fetched extent reaches a half.
  map->panTo(Gavlin::Point(centre.x() + view.width() / 8, centre.y()));
  EXPECT_EQ(settled_query_count(), first);

  // Navigation may animate: the view comes to rest first.
  EXPECT_TRUE(
      gavlin_test::wait_with_events("the view to come to rest", [&] { return !impl->core_map()->animating(); }));
  // Checked again after the animation, because frames still to come at the first check could have
  // set off a fetch.
  EXPECT_EQ(settled_query_count(), first);
  // A requery fetches the small view; zooming out beyond it fetches once.
  layer->requery();
  // A requery fetches even though the view lies inside what is already there. From now on the
  // smaller view is the fetched extent.
  EXPECT_EQ(settled_query_count(), first + 1);
  const Gavlin::Envelope small = sent_extent(queries().last());
  EXPECT_NEAR(small.width(), view.width() / 4, 1e-6 * view.width());
  // Half the first view is wider than the quarter just fetched, so the view leaves the fetched
  // extent and exactly one more fetch follows.
  map->setExtent(Gavlin::Envelope(centre, view.width() / 2, view.height() / 2));
  EXPECT_EQ(settled_query_count(), first + 2);
  const Gavlin::Envelope wider = sent_extent(queries().last());
  EXPECT_NEAR(wider.width(), map->extent().width(), 1e-6 * wider.width());
  // A half against a quarter should be about twice as wide; the factor 1.5 leaves room for the map
  // adjusting the extent it was asked for.
  EXPECT_GT(wider.width(), small.width() * 1.5);
  // Every fetch brought the same two objects, so repeated fetches must not leave duplicates in the
  // layer.
  EXPECT_EQ(layer->numberOfGraphics(), 2);
}

} // namespace
