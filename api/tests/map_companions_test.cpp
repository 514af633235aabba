// The map's grid settings and resolution lists as QML sees them: values
// pass through to the map's grid, levels the grid lacks never throw, and
// resolution lists stay ordered with one signal per accepted change.
#include "map_test_view.h"

#include <TorvikRuntimeLib/Map/qml_grid.h>
#include <TorvikRuntimeLib/Map/qml_resolution_list.h>

#include <qt_api/grid.h>

#include <QSignalSpy>

#include <cmath>

using namespace Quenfel_test;

namespace {

// Holds the grid wrapper and the resolution list to what they promise scripts, counting notify
// signals with QSignalSpy. The grid tests load a Map and read each written value back through the
// wrapper, and for the type also through the runtime grid behind rtMap(). The list test needs no
// map or engine: one list runs through a table of calls in which each row starts from what the row
// before it left. The last test lets a script do the append, so that the engine's own array
// conversion is part of the path.
class Quenfel_map_grid : public Map_view {};

TEST_F(Quenfel_map_grid, settings_pass_through_and_emit_only_on_a_change)
{
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  QmlGrid* grid = map->grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->parent(), map);
  Gavlin::Grid* rt = map->rtMap()->grid();
  ASSERT_NE(rt, nullptr);

  QSignalSpy type(grid, &QmlGrid::gridTypeChanged);
  // The value written is the one just read, so this shows the setter compares before it emits,
  // whatever type a new grid has.
  grid->setGridType(grid->gridType());
  EXPECT_EQ(type.count(), 0);
  grid->setGridType(QmlEnums::GridTypeMgrs);
  grid->setGridType(QmlEnums::GridTypeMgrs);
  EXPECT_EQ(type.count(), 1);
  // The two enumerations are different C++ types, so the check is on their numbers: the QML values
  // have to stay equal to the runtime grid's.
  EXPECT_EQ(static_cast<int>(rt->gridType()), static_cast<int>(QmlEnums::GridTypeMgrs));

  QSignalSpy visible(grid, &QmlGrid::visibleChanged);
  const bool shown = grid->visible();
  grid->setVisible(!shown);
  // Written twice with the same value: the first write changes it and emits, the second finds
  // nothing to change.
  grid->setVisible(!shown);
  EXPECT_EQ(visible.count(), 1);
  EXPECT_EQ(grid->visible(), !shown);
  QSignalSpy labels(grid, &QmlGrid::labelVisibleChanged);
  // (The public grid of a type without levels refuses to tell its label
  // visibility; the wrapper answers false and never throws.)
  grid->setLabelVisible(!grid->labelVisible());
  // An upper bound, not an exact count: a grid that takes the label setting emits once and one
  // that refuses it emits nothing.
  EXPECT_LE(labels.count(), 1);

  // Level styles go to the map's grid for the levels it has; the others
  // answer neutrally instead of throwing.
  EXPECT_EQ(grid->levelCount(), rt->levelCount()); // the map's grid has no levels yet
  // Valid levels run from 0 to levelCount() - 1. With a count of 0 this loop makes no pass, and
  // the out-of-range loop below still runs.
  for (int level = 0; level < grid->levelCount(); ++level) {
    grid->setLineWidth(level, 3);
    grid->setLineColor(level, Qt::red);
    grid->setLabelColor(level, Qt::blue);
    EXPECT_EQ(grid->lineWidth(level), 3);
    EXPECT_EQ(grid->lineColor(level), QColor(Qt::red));
    EXPECT_EQ(grid->labelColor(level), QColor(Qt::blue));
  }
  // The two nearest indexes outside the range, one on each side: -1 and 0 for a grid without
  // levels, -1 and 3 for one with three.
  for (int level : {-1, grid->levelCount()}) {
    grid->setLineWidth(level, 3);
    grid->setLineColor(level, Qt::red);
    grid->setLabelColor(level, Qt::red);
    EXPECT_EQ(grid->lineWidth(level), 0) << level;
    EXPECT_FALSE(grid->lineColor(level).isValid()) << level;
    EXPECT_FALSE(grid->labelColor(level).isValid()) << level;
  }
  // One type change and one visibility change were counted before the loops, so a sum still at 2
  // means the style writes added nothing to either spy.
  EXPECT_EQ(type.count() + visible.count(), 2) << "the style setters emit nothing";
}

TEST(Quenfel_resolution_list, values_stay_ordered_and_each_accepted_change_emits_once)
{
  QmlResolutionList list;
  QSignalSpy changed(&list, &QmlResolutionList::valuesChanged);
  // An empty list answers NaN, which no stored resolution can be mistaken for. NaN is unequal even
  // to itself, hence isnan() and no EXPECT_EQ.
  EXPECT_TRUE(std::isnan(list.highest()));
  EXPECT_TRUE(std::isnan(list.lowest()));
  EXPECT_TRUE(std::isnan(list.higher(10)));
  EXPECT_TRUE(std::isnan(list.lower(10)));
  list.append(10);
  list.append(5);
  list.append(20);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(list.resolutions(), (QList<double>{20, 10, 5}));
  // Higher means finer, so a smaller number: from 10 the next higher resolution is 5 and the next
  // lower is 20. The list runs from lowest to highest, largest number first.
  EXPECT_EQ(list.higher(10), 5);
  EXPECT_EQ(list.lower(10), 20);
  EXPECT_EQ(list.highest(), 5);
  EXPECT_EQ(list.lowest(), 20);

  // Rows depend on their order, as they share one list: a row added or moved changes the expected
  // values of those after it. Positions do not override sorting: insert(99, 1) on {20, 5} puts 1
  // last because it is the smallest.
  const struct {
    const char* what;
    std::function<void()> call;
    int emitted;
    QList<double> after;
  } cases[] = {
      {"append a list with a map",
       [&] {
         // 40 and 2.5 are taken and the map between them is skipped, yet the call emits once for
         // the whole list and not once per value.
         list.append(QVariantList{40, QVariantMap{{"a", 1}}, 2.5});
       },
       1,
       {40, 20, 10, 5, 2.5}},
      {"append an empty list", [&] { list.append(QVariantList{}); }, 0, {40, 20, 10, 5, 2.5}},
      {"append null", [&] { list.append(QVariant()); }, 0, {40, 20, 10, 5, 2.5}},
      {"append a map",
       [&] {
         list.append(QVariantMap{{"x", 1}});
       },
       0,
       {40, 20, 10, 5, 2.5}},
      {"removeAt(-1)", [&] { list.removeAt(-1); }, 0, {40, 20, 10, 5, 2.5}},
      {"removeAt(count)", [&] { list.removeAt(5); }, 0, {40, 20, 10, 5, 2.5}},
      {"replace out of range", [&] { list.replace(9, 1); }, 0, {40, 20, 10, 5, 2.5}},
      {"removeOne missing", [&] { EXPECT_FALSE(list.removeOne(7)); }, 0, {40, 20, 10, 5, 2.5}},
      {"removeOne", [&] { EXPECT_TRUE(list.removeOne(10)); }, 1, {40, 20, 5, 2.5}},
      {"removeFirst", [&] { list.removeFirst(); }, 1, {20, 5, 2.5}},
      {"removeLast", [&] { list.removeLast(); }, 1, {20, 5}},
      {"insert past the end", [&] { list.insert(99, 1); }, 1, {20, 5, 1}},
      {"clear", [&] { list.clear(); }, 1, {}},
      {"clear empty", [&] { list.clear(); }, 0, {}},
      {"removeFirst empty", [&] { list.removeFirst(); }, 0, {}},
      {"removeLast empty", [&] { list.removeLast(); }, 0, {}},
      {"addFromLayer null", [&] { list.addFromLayer(nullptr); }, 0, {}},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that the count below belongs to that row's call alone.
    changed.clear();
    c.call();
    EXPECT_EQ(changed.count(), c.emitted) << c.what;
    EXPECT_EQ(list.resolutions(), c.after) << c.what;
  }
}

TEST_F(Quenfel_map_grid, a_qml_script_array_appends_with_one_signal)
{
  // The append runs in Component.onCompleted, before load() hands the map back, so a spy made in
  // C++ would come too late. A Connections object inside the declaration counts the signal
  // instead.
  QmlMap* map = load(QStringLiteral("Map { property var list: ResolutionList {}\n"
                                    "  property int emitted: 0\n"
                                    "  Connections { target: list; function onValuesChanged() { emitted++ } }\n"
                                    "  Component.onCompleted: list.append([20, {}, 10]) }"));
  ASSERT_NE(map, nullptr);
  auto* list = qobject_cast<QmlResolutionList*>(map->property("list").value<QObject*>());
  ASSERT_NE(list, nullptr);
  // The empty object in the middle of the script's array is dropped and the numbers around it are
  // kept.
  EXPECT_EQ(list->resolutions(), (QList<double>{20, 10}));
  EXPECT_EQ(map->property("emitted").toInt(), 1);
}

} // namespace
