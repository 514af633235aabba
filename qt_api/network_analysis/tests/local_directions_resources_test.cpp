// The directions language resources of on-device routing: the supported
// lists, the resolution of a language text and the style check, each of the
// 51 compiled-in documents (its ids match its path, the core takes it, and
// a solve on the town gives directions in it), a resource read once per
// (style, language) pair, and a route's directions in every language.
#include "route_directions_resources.h"
#include "local_network_fixture.h"
#include "local_route_task_impl.h"

#include "qt_api/route.h"
#include "qt_api/routing_direction.h"
#include "qt_api/routing_result.h"

#include "trevan/route_task.h"

// Route solving's reader of a language document (its src/).
#include "directions_resources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Gavlin;
namespace trevan = Wexo_ostrel::Trevan;

// These checks call free functions without a task or a solve, so they need no network and no
// registered resources. They fix the matching rules that the solving tests below rely on.
TEST(Local_directions_resources, languages_resolve_by_exact_code_or_prefix)
{
  // The order is part of the check, since QStringList compares element by element. Portuguese and
  // Chinese are listed by region alone, which is why a bare "pt" or "zh" below finds nothing.
  EXPECT_EQ(supported_directions_languages(), (QStringList{"ar", "de", "en", "es", "fr", "he", "it", "ja", "ko", "lt",
                                                           "nl", "pl", "pt-BR", "pt-PT", "ru", "sv", "zh-CN"}));
  EXPECT_EQ(supported_directions_styles(), (QStringList{"TN Desktop", "TN Campus", "TN Navigation"}));
  // A listed code matches when it is the whole text or the start of a longer one, in either case:
  // "EN_gb" starts with "en", and "pt-BR-x" with "pt-BR". The reverse does not hold, so "pt" does
  // not pick one of the two longer Portuguese codes. The answer has the list's spelling, as
  // "zh-cn" gives "zh-CN".
  const QList<QPair<QString, QString>> cases = {
      {"en-US", "en"}, {"EN_gb", "en"},   {"zh-cn", "zh-CN"}, {"pt-BR-x", "pt-BR"},   {"pt-pt", "pt-PT"},
      {"FR", "fr"},    {"pt", QString()}, {"zh", QString()},  {QString(), QString()}, {"xx", QString()}};
  // A null and an empty QString compare equal, so for the unresolved rows this accepts either.
  for (const auto& c : cases)
    EXPECT_EQ(resolve_directions_language(c.first), c.second) << c.first.toStdString();
  // Case does not matter for a style, but the whole name does: "Desktop" without its prefix is
  // refused below.
  for (const char* style : {"TN Desktop", "tn campus", "TN NAVIGATION"})
    EXPECT_TRUE(is_supported_directions_style(QLatin1String(style))) << style;
  for (const QString& style : {QString(), QString("TN Walking"), QString("Desktop")})
    EXPECT_FALSE(is_supported_directions_style(style)) << style.toStdString();
  // The words of the style become lower-case folders, while the language code keeps its case, as
  // in pt-BR.json. Resource paths are case-sensitive, so a lower-cased code would miss its file.
  EXPECT_EQ(directions_resource_path(QStringLiteral("tn navigation"), QStringLiteral("fr")),
            QStringLiteral(":/routing/res/tn/navigation/fr.json"));
  EXPECT_EQ(directions_resource_path(QStringLiteral("TN Campus"), QStringLiteral("pt-BR")),
            QStringLiteral(":/routing/res/tn/campus/pt-BR.json"));
  EXPECT_EQ(directions_resource_path(QStringLiteral("TN Desktop"), QStringLiteral("en")),
            QStringLiteral(":/routing/res/tn/desktop/en.json"));
}

namespace {

class Local_directions_test : public local_route_test::Local_network_test {
protected:
  // Reaches the implementation object behind the public task, so that a test can read its load
  // counter. The result points into the task and must not be used after it.
  static Local_route_task_impl* impl_of(LocalRouteTask& task)
  {
    // The null name matches a child whatever its object name, and the type does the selecting. The
    // search stops at direct children, so objects nested deeper in the task are not considered.
    return task.findChild<Local_route_task_impl*>(QString(), Qt::FindDirectChildrenOnly);
  }
  // Default parameters solving two stops with directions.
  RouteTaskParameters* directions_parameters(LocalRouteTask& task, TNFeaturesAsFeature& stops)
  {
    RouteTaskParameters* parameters = task.defaultParameters();
    parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
    parameters->setReturnDirections(true);
    // Both stops go in before setStops, which converts the features it finds at that moment. The
    // graphics have the feature set as their parent and go with it, so the caller keeps the set
    // alive for as long as it solves.
    stops.addFeature(new StopGraphic(at_junction(1, 2), &stops));
    stops.addFeature(new StopGraphic(at_junction(4, 6), &stops));
    parameters->setStops(&stops);
    return parameters;
  }
};

} // namespace

TEST_F(Local_directions_test, every_resource_matches_its_path_and_is_read_by_the_core)
{
  // Registers the compiled-in resources, as the first solve of a task does.
  auto task = open_task();
  TNFeaturesAsFeature stops;
  const std::unique_ptr<RoutingResult> solved(task->solveAndWait(directions_parameters(*task, stops)));
  ASSERT_NE(solved, nullptr);
  // A second, core-level task on the same stored network. It is there to be handed each document
  // directly, apart from the public task that registered them.
  trevan::Route_task core_task(route_test::Schema::open(db_, "Town_ND"));
  const QList<QPair<QString, QString>> styles = {
      {"TN Desktop", "desktop"}, {"TN Campus", "campus"}, {"TN Navigation", "navigation"}};
  // Counts the documents that passed the fatal checks. With 3 styles and 17 languages the loops
  // must reach 51, so a language dropped from the supported list shows up here.
  int checked = 0;
  for (const auto& style : styles) {
    for (const QString& code : supported_directions_languages()) {
      // The expected path is put together here and not taken from directions_resource_path, so
      // that the two can be compared: "campus" and "fr" give :/routing/res/tn/campus/fr.json.
      const QString path = QStringLiteral(":/routing/res/tn/%1/%2.json").arg(style.second, code);
      SCOPED_TRACE(path.toStdString());
      ASSERT_EQ(directions_resource_path(style.first, code), path);
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray text = file.readAll();
      // Qt answers a missing member, or an index past the end of an array, with an undefined value
      // whose object is empty. A document of the wrong shape therefore ends in an empty id and
      // fails the comparisons below without a crash.
      const QJsonObject style_object = QJsonDocument::fromJson(text)
                                           .object()
                                           .value("directions")
                                           .toObject()
                                           .value("settings")
                                           .toArray()
                                           .at(0)
                                           .toObject()
                                           .value("style")
                                           .toObject();
      // The id inside the document must have the public spelling, capitals included, although the
      // path lookup ignores the case of a style.
      EXPECT_EQ(style_object.value("id").toString(), style.first);
      EXPECT_EQ(style_object.value("language").toObject().value("id").toString(), code);
      // What the core's directions generator reads from the text it is
      // handed.
      ASSERT_NO_THROW(core_task.set_directions_json_content(text.toStdString()));
      const auto language = trevan::Directions_resources::load_from_string(text.toStdString());
      ASSERT_NE(language, nullptr);
      EXPECT_EQ(language->id, code.toStdString());
      EXPECT_EQ(language->style_id, style.first.toStdString());
      EXPECT_FALSE(language->strings.empty());
      ++checked;
    }
  }
  EXPECT_EQ(checked, 51);
}

TEST_F(Local_directions_test, a_resource_is_read_once_per_style_and_language)
{
  auto task = open_task();
  TNFeaturesAsFeature stops;
  RouteTaskParameters* parameters = directions_parameters(*task, stops);
  // A reference into the live task, so each reading of the count below sees the solves made so
  // far.
  const Loaded_directions& loaded = impl_of(*task)->directions;
  struct Step {
    const char* language;
    const char* style;
    bool directions;
    int loads;
  };
  // The loads column is a running total, so the order of the rows matters. "en-US" resolves to
  // "en" and adds nothing to the first load. "pt" resolves to no language, "TN Walking" is no
  // supported style, and a solve without directions needs no document, so these three rows stay at
  // 3. The last row repeats the one before with directions on and brings the total to 4.
  const Step steps[] = {
      {"en", "TN Desktop", true, 1},
      {"en-US", "TN Desktop", true, 1},
      {"FR", "tn navigation", true, 2},
      // The caller's spelling of the style is what was loaded.
      {"fr", "TN Navigation", true, 3},
      {"pt", "TN Navigation", true, 3},
      {"de", "TN Walking", true, 3},
      {"de", "TN Campus", false, 3},
      {"de", "TN Campus", true, 4},
  };
  for (const Step& step : steps) {
    parameters->setDirectionsLanguage(QLatin1String(step.language));
    parameters->setDirectionsStyleName(QLatin1String(step.style));
    parameters->setReturnDirections(step.directions);
    // Waiting for the solve means that any load has happened before the counter is read on the
    // next line.
    std::unique_ptr<RoutingResult> result(task->solveAndWait(parameters));
    EXPECT_EQ(loaded.load_count(), step.loads) << step.language << " " << step.style;
    // The settings keep the caller's texts.
    EXPECT_EQ(parameters->directionsLanguage(), QLatin1String(step.language));
  }
}

// One parameters object serves all the languages, with only the language changed between solves.
// This also shows that a new language takes effect on a task that has already solved.
TEST_F(Local_directions_test, a_route_has_directions_in_every_supported_language)
{
  auto task = open_task();
  TNFeaturesAsFeature stops;
  RouteTaskParameters* parameters = directions_parameters(*task, stops);
  for (const QString& code : supported_directions_languages()) {
    SCOPED_TRACE(code.toStdString());
    parameters->setDirectionsLanguage(code);
    std::unique_ptr<RoutingResult> result(task->solveAndWait(parameters));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->routes().size(), 1);
    const QList<RoutingDirection> directions = result->routes().front().routingDirections();
    ASSERT_FALSE(directions.isEmpty());
    // The lengths are summed and the total is checked, so a single direction of zero length is
    // accepted.
    double length = 0.0;
    for (const RoutingDirection& direction : directions) {
      EXPECT_FALSE(direction.text().isEmpty());
      length += direction.length();
    }
    // The stored network's Scaled length reaches the directions.
    EXPECT_GT(length, 0.0);
  }
}
