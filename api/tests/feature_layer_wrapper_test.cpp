// The QML feature layer over a real geodatabase file: a layer declared with
// its table loads and draws the rows where the map puts them, hit tests
// and selections answer by decimal ids, a table assigned later builds a
// new public layer that keeps the old one's settings and place in the map,
// and the factory makes and finds feature layer wrappers.

#include "feature_layer_wrapper_fixture.h"

using namespace Quenfel_test;

namespace {

// Wide limits, so that a slightly blended red still counts. White fails by its green and blue of
// 255, and black by its red of 0.
bool red(const QColor& c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }

TEST_F(Quenfel_feature_layer, a_declared_layer_over_a_local_table_loads_and_draws_its_rows)
{
  QmlFeatureLayer* layer = load_wells();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->status(), QmlEnums::LayerStatusInitialized);
  EXPECT_EQ(layer->layerType(), QmlEnums::LayerTypeFeature);
  EXPECT_EQ(layer->geometryType(), QmlEnums::GeometryTypePoint);
  ASSERT_NE(layer->rtFeatureLayer()->featureTable(), nullptr) << "the declared table reached the public layer";
  ASSERT_NE(layer->rtFeatureLayer()->renderer(), nullptr) << "the renderer declared before the table went over";

  // Row 5 at (55, 55) is drawn; nothing is drawn at (40, 40).
  const QPointF center = pixel_of(55, 55);
  const QPointF empty = pixel_of(40, 40);
  QImage shown;
  // A ready map need not have drawn its rows yet, so frames are taken until the pixel turns red.
  // `shown` lives outside the lambda because the failure message and the check of the empty pixel
  // below use the last frame.
  ASSERT_TRUE(wait_for([&] {
    shown = frame(100);
    return red(shown.pixelColor(center.toPoint()));
  })) << "pixel ("
      << center.x() << ", " << center.y() << ") shows " << shown.pixelColor(center.toPoint()).name().toStdString();
  // Read from the same frame as the red pixel, so it rules out a picture that is red all over.
  EXPECT_FALSE(red(shown.pixelColor(empty.toPoint())));

  // Hit tests answer at once, with decimal ids; hiding a row hides it from
  // both the drawing and the hit test.
  EXPECT_EQ(layer->findFeatures(center.x(), center.y(), 3, 10), QStringList{QStringLiteral("5")});
  EXPECT_TRUE(layer->findFeatures(empty.x(), empty.y(), 3, 10).isEmpty());
  EXPECT_TRUE(layer->featureVisible(QStringLiteral("5")));
  // The hit test follows at once and is checked directly, while the picture changes only with a
  // later frame and has to be waited for.
  layer->setFeatureVisible(QStringLiteral("5"), false);
  EXPECT_FALSE(layer->featureVisible(QStringLiteral("5")));
  EXPECT_TRUE(layer->findFeatures(center.x(), center.y(), 3, 10).isEmpty());
  EXPECT_TRUE(wait_for([&] { return !red(frame(100).pixelColor(center.toPoint())); }));
}

TEST_F(Quenfel_feature_layer, selections_by_id_and_iterator_answer_in_text_and_keep_their_features)
{
  QmlFeatureLayer* layer = load_wells();
  ASSERT_NE(layer, nullptr);
  QSignalSpy changed(layer, &QmlFeatureLayer::selectionChanged);

  // Two ids in one call make one signal, not one for each feature.
  layer->selectFeaturesByIds({QStringLiteral("5"), QStringLiteral("3")}, false);
  EXPECT_EQ(changed.count(), 1) << "the public layer's selection signal reaches QML";
  EXPECT_EQ(sorted(layer->selectionIds()), (QStringList{"3", "5"}));
  EXPECT_TRUE(layer->isFeatureSelected(QStringLiteral("5")));
  // An id that is no number is simply not selected; it raises no error.
  EXPECT_FALSE(layer->isFeatureSelected(QStringLiteral("not a number")));
  layer->selectFeature(QStringLiteral("8"));
  layer->unselectFeature(QStringLiteral("3"));
  // From 3 and 5, adding 8 and taking away 3 leaves 5 and 8. The ids are sorted because the
  // selection's own order is not part of the test.
  EXPECT_EQ(sorted(layer->selectionIds()), (QStringList{"5", "8"}));

  // Each read gives new wrappers; one kept past the next read still holds
  // its feature.
  QQmlListReference first(layer, "selectedFeatures");
  ASSERT_EQ(first.count(), 2);
  // The test deletes the wrappers it reads, here and below. Both are kept alive until the end of
  // the test, so the two pointers can differ only if the objects do.
  std::unique_ptr<QObject> kept(first.at(0));
  QQmlListReference second(layer, "selectedFeatures");
  ASSERT_EQ(second.count(), 2);
  std::unique_ptr<QObject> again(second.at(0));
  EXPECT_NE(kept.get(), again.get());
  auto* feature = qobject_cast<QmlFeature*>(kept.get());
  ASSERT_NE(feature, nullptr);
  // Different wrappers at the same index name the same feature, so the order holds between two
  // reads of an unchanged selection.
  EXPECT_EQ(feature->uniqueIdText(), qobject_cast<QmlFeature*>(again.get())->uniqueIdText());
  EXPECT_FALSE(feature->attributes().value(QStringLiteral("Name")).toString().isEmpty());
  // Index 2 is one past the last of two entries and reads null.
  EXPECT_EQ(second.at(2), nullptr);

  layer->unselectFeaturesByIds({QStringLiteral("5")});
  EXPECT_EQ(layer->selectionIds(), QStringList{QStringLiteral("8")});
  layer->clearSelection();
  EXPECT_TRUE(layer->selectionIds().isEmpty());
  // Null iterators are ignored.
  const int before = changed.count();
  layer->selectFeaturesFromIterator(nullptr);
  layer->unselectFeaturesFromIterator(nullptr);
  EXPECT_EQ(changed.count(), before);
}

TEST_F(Quenfel_feature_layer, a_table_assigned_later_builds_a_new_layer_in_the_old_place_with_its_settings)
{
  // The layer under test stands between two others: wells at index 0, this one at 1, the graphics
  // layer at 2. If the new layer were appended instead of put in the old place, it would end up at
  // 2 and the index check would fail. The spare table is held by a property of the map, ready to
  // be assigned later.
  map_ = load(QStringLiteral("Map { wexoLogoVisible: false\n"
                             "  property QtObject spare: GeodatabaseFeatureTable { featureServiceLayerId: 0\n"
                             "    geodatabase: Geodatabase { path: \"%1\" } }\n")
                  .arg(path_) +
              wells_layer(path_) +
              QStringLiteral("  FeatureLayer { objectName: \"later\"; visible: false; opacity: 0.5\n"
                             "    selectionColor: \"#00ff00\"; enableLabels: true; definitionExpression: \"Kind = "
                             "1\"\n"
                             "    description: \"set first\"; minScale: 50000000; maxScale: 1000\n"
                             "    renderer: SimpleRenderer { SimpleMarkerSymbol { color: \"blue\"; size: 9 } } }\n"
                             "  GraphicsLayer { }\n}"));
  ASSERT_NE(map_, nullptr);
  ASSERT_TRUE(wait_ready(map_));
  auto* later = map_->findChild<QmlFeatureLayer*>(QStringLiteral("later"));
  auto* spare = qobject_cast<QmlFeatureTable*>(map_->property("spare").value<QObject*>());
  ASSERT_NE(later, nullptr);
  ASSERT_NE(spare, nullptr);
  Gavlin::Map* runtime = map_->rtMap();
  ASSERT_EQ(runtime->layers().size(), 3);
  // A QPointer turns null when its object is deleted, which is how the deletion of the old layer
  // is seen further down.
  QPointer<Gavlin::FeatureLayer> old = later->rtFeatureLayer();
  ASSERT_EQ(runtime->layers().at(1), old.data());
  // Kept as text because the old layer and its renderer will be gone when the comparison is made.
  const QString old_renderer = old->renderer() ? old->renderer()->toJson() : QString();
  ASSERT_FALSE(old_renderer.isEmpty());

  // Null is ignored.
  QSignalSpy table_changed(later, &QmlFeatureLayer::featureTableChanged);
  later->setFeatureTable(nullptr);
  EXPECT_EQ(table_changed.count(), 0);
  EXPECT_EQ(later->rtFeatureLayer(), old.data());

  // These spies are made just before the table is assigned, so they count only what the rebuild
  // emits.
  QSignalSpy renderer_changed(later, &QmlFeatureLayer::rendererChanged);
  QSignalSpy visible_changed(later, &QmlFeatureLayer::visibleChanged);
  later->setFeatureTable(spare);
  EXPECT_EQ(table_changed.count(), 1);
  EXPECT_EQ(renderer_changed.count(), 1);
  // The carried-over `visible: false` is a change against the new layer's starting value, so it
  // signals once although the wrapper reads false before and after.
  EXPECT_EQ(visible_changed.count(), 1) << "a new layer starts visible";
  EXPECT_EQ(later->featureTable(), spare);
  Gavlin::FeatureLayer* layer = later->rtFeatureLayer();
  ASSERT_NE(layer, old.data());
  EXPECT_EQ(layer->featureTable(), spare->rtFeatureTable());
  // Still three layers: the old one was replaced, not joined by the new one.
  ASSERT_EQ(runtime->layers().size(), 3);
  EXPECT_EQ(runtime->layers().at(1), layer) << "the new layer takes the old place";
  // The lookup from public layer to wrapper has to move along with the rebuild; otherwise the
  // factory would make a second wrapper for this layer.
  EXPECT_EQ(QmlLayerFactory::create(layer), later) << "the new layer leads to the same wrapper";

  EXPECT_FALSE(later->visible());
  EXPECT_DOUBLE_EQ(later->opacity(), 0.5);
  EXPECT_EQ(later->selectionColor(), QColor(QStringLiteral("#00ff00")));
  EXPECT_TRUE(later->enableLabels());
  EXPECT_EQ(later->definitionExpression(), QStringLiteral("Kind = 1"));
  EXPECT_EQ(later->name(), QStringLiteral("Wells")) << "a layer without a table has no name to keep";
  EXPECT_EQ(later->description(), QStringLiteral("set first"));
  EXPECT_DOUBLE_EQ(later->minScale(), 50000000);
  EXPECT_DOUBLE_EQ(later->maxScale(), 1000);
  // The renderer is the new layer's own copy: the old layer is going.
  ASSERT_NE(layer->renderer(), nullptr);
  // Being a child of the new layer, the renderer lives and dies with it and not with the old one.
  EXPECT_EQ(layer->renderer()->parent(), layer);
  EXPECT_EQ(layer->renderer()->toJson(), old_renderer);

  // The old layer is deleted later rather than at once, so the deferred deletions are sent here
  // before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull()) << "the wrapper's old layer is deleted";
  EXPECT_TRUE(wait_for([&] { return later->status() == QmlEnums::LayerStatusInitialized; }));
  // Checked again now that the old layer is gone: the settings of the copy must not depend on it.
  EXPECT_EQ(layer->renderer()->toJson(), old_renderer);

  // A named layer rebuilt over its own table keeps its name and place.
  auto* wells = map_->findChild<QmlFeatureLayer*>(QStringLiteral("wells"));
  ASSERT_NE(wells, nullptr);
  // The contrast with the layer above: a name set by the application is carried over, where a
  // layer without one took "Wells" from its table.
  wells->setName(QStringLiteral("Renamed"));
  wells->setFeatureTable(wells->featureTable());
  EXPECT_EQ(wells->name(), QStringLiteral("Renamed"));
  EXPECT_EQ(runtime->layers().at(0), wells->rtFeatureLayer());
  EXPECT_EQ(wells->status(), QmlEnums::LayerStatusInitialized);
}

TEST_F(Quenfel_feature_layer, a_wrapper_of_someone_elses_layer_outlives_it_once_given_a_table)
{
  QmlGeodatabase geodatabase;
  geodatabase.setPath(path_);
  ASSERT_TRUE(geodatabase.isValid());
  Gavlin::GeodatabaseFeatureTable* table = geodatabase.rtGeodatabase()->geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(table, nullptr);

  // The test owns this layer, which has no parent. Declared after the geodatabase, it is also
  // destroyed before it, even when an assertion ends the test early.
  auto owned = std::make_unique<Gavlin::FeatureLayer>(table);
  // The QPointer shows near the end whether the wrapper survived the layer it was first made for.
  QPointer<QmlLayer> wrapper = QmlLayerFactory::create(owned.get());
  ASSERT_TRUE(qobject_cast<QmlFeatureLayer*>(wrapper.data()));
  EXPECT_EQ(QmlLayerFactory::create(owned.get()), wrapper.data()) << "one wrapper per layer";
  // The cast is sound because the assertion above has already checked the kind.
  auto* feature_layer = static_cast<QmlFeatureLayer*>(wrapper.data());

  // The table of a layer made elsewhere is read once and kept.
  QmlFeatureTable* read = feature_layer->featureTable();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->rtFeatureTable(), table);
  EXPECT_EQ(feature_layer->featureTable(), read);

  // Outside any map the new layer is simply made; the old one stays its
  // owner's and no longer leads to the wrapper.
  feature_layer->setFeatureTable(read);
  EXPECT_NE(feature_layer->rtFeatureLayer(), owned.get());
  // The layer made by the rebuild is the wrapper's child, so it needs no owner in the test and
  // goes when the wrapper is deleted.
  EXPECT_EQ(feature_layer->rtFeatureLayer()->parent(), feature_layer);
  // With the old link cut, the factory makes another wrapper for the old layer. The unique_ptr
  // takes it, and it is destroyed before the layer it wraps.
  std::unique_ptr<QmlLayer> stranger(QmlLayerFactory::create(owned.get()));
  EXPECT_NE(stranger.get(), wrapper.data());
  stranger.reset();
  owned.reset();
  // Had the wrapper been scheduled for deletion along with the old layer, this would carry it out,
  // so the null check below cannot pass merely by being early.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(wrapper.isNull());
  EXPECT_EQ(feature_layer->rtFeatureLayer()->featureTable(), table);
  // Nothing else in the test owns the wrapper, so it is deleted by hand.
  delete wrapper.data();
}

TEST(Quenfel_feature_layer_factory, feature_layers_are_made_by_name_and_wrapped_by_kind)
{
  // The map holds initial properties, applied by name to the new wrapper.
  std::unique_ptr<QmlLayer> made(
      QmlLayerFactory::create(QStringLiteral("FeatureLayer"), {{"visible", false}, {"opacity", 0.25}}));
  auto* layer = qobject_cast<QmlFeatureLayer*>(made.get());
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->visible());
  EXPECT_DOUBLE_EQ(layer->opacity(), 0.25);
  // The factory marks the wrapper for the JavaScript collector. No engine takes it over in this
  // test, so the unique_ptr deletes it.
  EXPECT_EQ(QQmlEngine::objectOwnership(layer), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(layer->rtFeatureLayer()->parent(), layer);
  EXPECT_EQ(QmlLayerFactory::create(layer->rtFeatureLayer()), layer) << "the wrapper that made the layer";
  // Without a table there is nothing to read or rebuild.
  EXPECT_EQ(layer->featureTable(), nullptr);
  Gavlin::FeatureLayer* before = layer->rtFeatureLayer();
  layer->createFeatureLayer();
  // Asking for a rebuild without a table keeps the same public layer instead of replacing it.
  EXPECT_EQ(layer->rtFeatureLayer(), before);
  EXPECT_TRUE(layer->selectionIds().isEmpty());
  EXPECT_TRUE(layer->findFeatures(1, 1, 5, 10).isEmpty());
}

// The wells' names as QML declares their labels.
const char* const named_wells =
    "  enableLabels: true\n"
    "  labelingInfo: [LabelingInfo { objectName: \"names\"\n"
    "    json: {\"labelExpression\": \"[Name]\", \"symbol\": {\"type\": \"wexoTS\",\n"
    "      \"color\": [0, 0, 0, 255], \"font\": {\"family\": \"DejaVu Sans\", \"size\": 9}}} }]\n";

// Reads the labels as last placed, so a frame has to be drawn first. Sorted to be independent of
// placement order; equal texts are kept, so two wells of one name give two entries.
QStringList placed_texts(QmlMap* map)
{
  QStringList texts;
  for (const QVariant& label : map->placedLabels())
    texts.append(label.toMap().value(QStringLiteral("text")).toString());
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST_F(Quenfel_feature_layer, declared_label_classes_reach_the_layer_and_follow_their_changes)
{
  QmlFeatureLayer* layer = load_wells(QString::fromLatin1(named_wells));
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->enableLabels());
  QQmlListReference classes(layer, "labelingInfo");
  ASSERT_EQ(classes.count(), 1);
  // The bindings of the declared class are set by the time the list goes
  // over: the public layer's copy reads the field.
  ASSERT_TRUE(wait_for([&] { return layer->rtFeatureLayer()->labelingInfo().size() == 1; }));
  EXPECT_EQ(layer->rtFeatureLayer()->labelingInfo().at(0)->labelExpression(), QStringLiteral("[Name]"));
  // Every well in view is named once ("north" twice: two wells).
  QStringList texts;
  // Labels are placed in the course of drawing, so each try draws a frame before it reads them.
  EXPECT_TRUE(wait_for([&] {
    frame(100);
    texts = placed_texts(map_);
    return texts.size() >= 5;
  })) << texts.join(QLatin1Char(' ')).toStdString();
  for (const QString& text : texts)
    EXPECT_TRUE(QStringList({"north", "south", "east", "west", "center", "far"}).contains(text)) << text.toStdString();

  // A change of the declared class reaches the layer's copy.
  auto* names = qobject_cast<QmlLabelingInfo*>(classes.at(0));
  ASSERT_NE(names, nullptr);
  // The declared object is changed in place and the list is not assigned again, so the layer has
  // to notice the change by itself.
  names->setLabelExpression(QStringLiteral("[Kind]"));
  // The copy may be updated later. The list is fetched once per try, and its size is tested before
  // the first entry is read.
  ASSERT_TRUE(wait_for([&] {
    const auto now = layer->rtFeatureLayer()->labelingInfo();
    return now.size() == 1 && now.at(0)->labelExpression() == QStringLiteral("[Kind]");
  }));
  EXPECT_TRUE(wait_for([&] {
    frame(100);
    texts = placed_texts(map_);
    // The emptiness test is needed because `all_of` is true for an empty list. While names from
    // the old expression are still placed, "north" is not among 1, 2 and 3, and the loop tries
    // again.
    return !texts.isEmpty() && std::all_of(texts.begin(), texts.end(), [](const QString& t) {
      return QStringList({"1", "2", "3"}).contains(t);
    });
  })) << texts.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Quenfel_feature_layer, a_label_class_the_table_cannot_serve_is_the_layers_error)
{
  QmlFeatureLayer* layer =
      load_wells(QStringLiteral("  enableLabels: true\n"
                                "  labelingInfo: [LabelingInfo { json: {\"labelExpression\": \"[Depthh]\"} }]\n"));
  ASSERT_NE(layer, nullptr);
  // The error may come after the map is ready, so it is waited for.
  ASSERT_TRUE(wait_for([&] { return !layer->error().isEmpty(); }));
  // The class as declared, not as it stood before its bindings were set.
  EXPECT_EQ(layer->error(), QStringLiteral("Label class 1: Label class reads fields the layer lacks: \"Depthh\"."));
  EXPECT_EQ(layer->status(), QmlEnums::LayerStatusInitialized) << "the layer still draws its rows";
}

TEST_F(Quenfel_feature_layer, a_renderer_the_table_cannot_serve_is_the_layers_error_and_still_signals)
{
  QmlFeatureLayer* layer = load_wells();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->error().isEmpty()) << layer->error().toStdString();
  Gavlin::Renderer* drawing = layer->rtFeatureLayer()->renderer();
  ASSERT_NE(drawing, nullptr);
  // Both the pointer and the contents are remembered, so the checks at the end catch a replaced
  // renderer as well as one altered in place.
  const QString drawing_json = drawing->toJson();
  QSignalSpy renderer_changed(layer, &QmlFeatureLayer::rendererChanged);
  QSignalSpy status_changed(layer, &QmlFeatureLayer::statusChanged);

  // As an application's script sets it.
  QString script_error;
  // The layer is the scope of the expression, so the bare name `renderer` means its property.
  evaluate(
      *view->engine(), layer,
      QStringLiteral("renderer = Qt.createQmlObject('import Torvik.Runtime 10.26; UniqueValueRenderer {"
                     " attributeNames: [\"NoSuchField\"]; defaultSymbol: SimpleMarkerSymbol { color: \"blue\" } }',"
                     " this)"),
      &script_error);
  // A refused renderer is no script error: the assignment runs to its end, and the refusal shows
  // only in the layer's `error`.
  ASSERT_TRUE(script_error.isEmpty()) << script_error.toStdString();

  EXPECT_EQ(renderer_changed.count(), 1) << "the setter signals whether or not the renderer was taken";
  // At least one, since other status changes may signal too, while the renderer signal above must
  // come exactly once.
  EXPECT_GE(status_changed.count(), 1) << "the error property follows the status signal";
  EXPECT_TRUE(layer->error().startsWith(QStringLiteral("Renderer refused: "))) << layer->error().toStdString();
  EXPECT_TRUE(layer->error().contains(QStringLiteral("NoSuchField"))) << layer->error().toStdString();
  EXPECT_EQ(layer->status(), QmlEnums::LayerStatusInitialized) << "the layer still draws its rows";
  ASSERT_EQ(layer->rtFeatureLayer()->renderer(), drawing);
  EXPECT_EQ(layer->rtFeatureLayer()->renderer()->toJson(), drawing_json);
}

} // namespace
