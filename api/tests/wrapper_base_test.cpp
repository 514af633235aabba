// The wrapper base and its cache: names, text and JSON forms, enumeration
// helpers, property maps (a script's numbers taken as the int properties
// take them), null-assignment warnings, and one wrapper per runtime object
// for caching classes whichever side goes first.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/Tasks/qml_find_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_parameters.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Quenfel_test;

// A runtime object as the library would give it.
class Test_runtime_object : public QObject {
  Q_OBJECT
};

// A wrapper of a caching class (as layers and graphics are) and one of a
// plain class; both make their own runtime object when QML declares them.
class QmlTestCached : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QObject* other READ other WRITE setOther)
  Q_PROPERTY(QmlEnums::LayerStatus status READ status WRITE setStatus)
  Q_PROPERTY(QString title READ title WRITE setTitle)
  Q_PROPERTY(QString readOnly READ title)
public:
  QmlTestCached(QObject* parent = nullptr) : QmlObject(parent, WrapperCachingOn), own_(new Test_runtime_object)
  {
    own_->setParent(this);
    rt_ = own_;
    setupNewRtPtr(rt_);
  }
  QmlTestCached(Test_runtime_object* rt, QObject* parent) : QmlObject(parent, WrapperCachingOn), rt_(rt) {}
  QObject* rtObject() override { return rt_; }
  QObject* other() const { return other_; }
  void setOther(QObject* o)
  {
    if (!o)
      setPropertyNullWarning("other");
    other_ = o;
  }
  QmlEnums::LayerStatus status() const { return status_; }
  void setStatus(QmlEnums::LayerStatus s) { status_ = s; }
  QString title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; }

private:
  Test_runtime_object* own_ = nullptr;
  QPointer<Test_runtime_object> rt_;
  QObject* other_ = nullptr;
  QmlEnums::LayerStatus status_ = QmlEnums::LayerStatusInitialized;
  QString title_;
};

// A caching class derived from another, as the layer kinds are.
class QmlTestCachedChild : public QmlTestCached {
  Q_OBJECT
public:
  QmlTestCachedChild(QObject* parent = nullptr) : QmlTestCached(parent) {}
  QmlTestCachedChild(Test_runtime_object* rt, QObject* parent) : QmlTestCached(rt, parent) {}
};

class QmlTestPlain : public QmlObject {
  Q_OBJECT
public:
  QmlTestPlain(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlTestPlain(Test_runtime_object*, QObject* parent) : QmlObject(parent) {}
};

namespace {

void run_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

// Wrappers exist only beside a QML engine; the engine is what frees the
// records Qt keeps for objects whose ownership was set.
class Quenfel_wrapper_base : public ::testing::Test {
protected:
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};
using Quenfel_wrapper_cache = Quenfel_wrapper_base;

TEST_F(Quenfel_wrapper_base, names_texts_and_json)
{
  QmlTestPlain plain;
  QObject bare;
  EXPECT_EQ(plain.objectTypeName(), "TestPlain");
  EXPECT_EQ(QmlObject::objectType(&bare), "QObject");
  EXPECT_EQ(QmlObject::objectType(nullptr), "");
  EXPECT_EQ(plain.toText(), "Runtime Object=QmlTestPlain");

  QmlDebug::setAllEnabled(true);
  {
    Log_capture log;
    EXPECT_TRUE(plain.json().isEmpty());
    EXPECT_TRUE(log.contains("Conversion to JSON is not supported for"));
    plain.setJson({{"a", 1}});
    EXPECT_TRUE(log.contains("Assignment from JSON is not supported for"));
  }
  QmlDebug::setAllEnabled(false);
  EXPECT_EQ(S_FROM_JSON_PROPERTY_REQUIRED.arg("url"),
            "The url property must be set before accessing the json WRITE property for this object.");
}

TEST_F(Quenfel_wrapper_base, enumeration_values_from_qml)
{
  const QMetaEnum status = QmlObject::enumerator(&QmlEnums::staticMetaObject, "LayerStatus");
  ASSERT_TRUE(status.isValid());
  struct Case {
    QVariant value;
    int expected;
  } cases[] = {
      {QString("LayerStatusInitializing"), 1},
      {QString("layerstatusERRORED"), 0},
      {2, 2},
      {QString("3"), 3},
      {7, -5},
      {QString("Initialized"), -5},
      {QVariant(), -5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QmlObject::toEnumValue(status, c.value, -5), c.expected) << c.value.toString().toStdString();
  EXPECT_EQ(QmlObject::toEnumValue(QMetaEnum(), QString("x"), 9), 9);
  EXPECT_EQ(QmlObject::enumValueName(status, 2), "LayerStatusInitialized");
  EXPECT_TRUE(QmlObject::enumValueName(status, 42).isNull());
  QmlTestCached wrapper;
  EXPECT_EQ(QmlObject::enumValueName(&QmlEnums::staticMetaObject, "LayerStatus", 3), "LayerStatusUninitialized");
}

TEST_F(Quenfel_wrapper_base, property_maps)
{
  QmlTestCached wrapper;
  wrapper.setTitle("t");
  const QVariantMap map = wrapper.properties();
  EXPECT_EQ(map.value("title").toString(), "t");
  EXPECT_EQ(map.value("status").toString(), "LayerStatusInitialized");
  EXPECT_FALSE(map.contains("readOnly"));
  EXPECT_FALSE(map.contains("other")); // null
  wrapper.setProperties({{"title", "u"}, {"readOnly", "x"}, {"nothing", 1}});
  EXPECT_EQ(wrapper.title(), "u");
}

// A script's number in the map the query, find and identify parameters
// wrappers are made from is taken as the int property takes it from the
// script: truncated, where Qt's conversion rounded it (4.9 read 5), and one
// no int holds is refused with a warning and leaves the property as it was,
// where it read 0 or a wrapped value. Values that are no number convert as
// they always did.
TEST_F(Quenfel_wrapper_base, numbers_in_a_property_map_are_taken_as_the_int_properties_take_them)
{
  const struct {
    const char* written;
    std::optional<int> expected; // none: refused, the wrapper's own value kept
  } cases[] = {
      {"4.9", 4},
      {"-4.9", -4},
      {"2.5", 2},
      {"7", 7},
      {"-0", 0},
      {"2147483647.5", 2147483647},
      {"-2147483648.9", -2147483647 - 1},
      {"NaN", std::nullopt},
      {"Infinity", std::nullopt},
      {"1e300", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"'12'", 12},
      {"true", 1},
  };

  const auto made = [](const QVariantMap& map) {
    std::vector<std::unique_ptr<QmlObject>> wrappers;
    wrappers.emplace_back(new QmlQuery(map, nullptr));
    wrappers.emplace_back(new QmlFindParameters(map, nullptr));
    wrappers.emplace_back(new QmlIdentifyParameters(map, nullptr));
    return wrappers;
  };
  const char* const names[] = {"maxFeatures", "geometryPrecision", "mapWidth"};
  const auto defaults = made({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    QString error;
    const QVariantMap map =
        evaluate(
            *engine_, nullptr,
            QStringLiteral("({maxFeatures: %1, geometryPrecision: %1, mapWidth: %1})").arg(QLatin1String(c.written)),
            &error)
            .toMap();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    Log_capture log;
    const auto wrappers = made(map);
    for (std::size_t i = 0; i < wrappers.size(); ++i) {
      const char* name = names[i];
      const int expected = c.expected.value_or(defaults[i]->property(name).toInt());
      EXPECT_EQ(wrappers[i]->property(name).toInt(), expected) << name;
    }
    const bool refused = !c.expected;
    EXPECT_EQ(log.count(QStringLiteral("Invalid maxFeatures:")), refused ? 1 : 0);
    EXPECT_EQ(log.count(QStringLiteral("Invalid geometryPrecision:")), refused ? 3 : 0) << "all three have it";
    EXPECT_EQ(log.count(QStringLiteral("Invalid mapWidth:")), refused ? 1 : 0);
  }
}

TEST_F(Quenfel_wrapper_base, null_assignment_says_when)
{
  qmlRegisterType<QmlTestCached>("Quenfel.Test", 1, 0, "TestCached");
  QmlDebug::setAllEnabled(true);
  Log_capture log;
  std::unique_ptr<QObject> object(create(*engine_, R"(
import Quenfel.Test 1.0
TestCached {
  other: null
  function clear() { other = null }
})"));
  ASSERT_TRUE(object);
  EXPECT_EQ(log.count("Null value declaration"), 1);
  QMetaObject::invokeMethod(object.get(), "clear");
  EXPECT_EQ(log.count("Null value assignment"), 1);
  QmlDebug::setAllEnabled(false);
}

TEST_F(Quenfel_wrapper_cache, one_wrapper_per_object_for_caching_classes)
{
  auto* rt = new Test_runtime_object;
  const int before = QmlObject::wrapperHashSize();
  QmlTestCached* first = QmlObject::getWrapper<Test_runtime_object, QmlTestCached>(rt);
  QmlTestCached* second = QmlObject::getWrapper<Test_runtime_object, QmlTestCached>(rt);
  EXPECT_EQ(first, second);
  EXPECT_EQ(rt->property("_QmlObject").value<QmlObject*>(), first);
  EXPECT_EQ(QmlObject::wrapperHashSize(), before + 1);
  EXPECT_EQ(QQmlEngine::objectOwnership(first), QQmlEngine::CppOwnership);

  std::unique_ptr<QmlTestPlain> a(QmlObject::getWrapper<Test_runtime_object, QmlTestPlain>(rt));
  std::unique_ptr<QmlTestPlain> b(QmlObject::getWrapper<Test_runtime_object, QmlTestPlain>(rt));
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(QQmlEngine::objectOwnership(a.get()), QQmlEngine::JavaScriptOwnership);

  // The runtime object goes first: its wrapper is deleted on the next pass.
  QPointer<QmlTestCached> watch(first);
  delete rt;
  EXPECT_TRUE(watch);
  run_deferred_deletes();
  EXPECT_FALSE(watch);
  EXPECT_EQ(QmlObject::wrapperHashSize(), before);
  EXPECT_EQ((QmlObject::getWrapper<Test_runtime_object, QmlTestPlain>(nullptr)), nullptr);
}

TEST_F(Quenfel_wrapper_cache, a_wrapper_destroyed_first_is_never_handed_out)
{
  Test_runtime_object rt;
  const int before = QmlObject::wrapperHashSize();
  QmlTestCached* first = QmlObject::getWrapper<Test_runtime_object, QmlTestCached>(&rt);
  delete first;
  EXPECT_EQ(QmlObject::wrapperHashSize(), before);
  EXPECT_EQ(QmlObject::qmlObject(&rt), nullptr);
  QmlTestCached* again = QmlObject::getWrapper<Test_runtime_object, QmlTestCached>(&rt);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(QmlObject::qmlObject(&rt), again);
  delete again;
  run_deferred_deletes();
}

TEST_F(Quenfel_wrapper_cache, a_declared_wrapper_is_found_through_its_own_object)
{
  QmlTestCached declared;
  Test_runtime_object* own = static_cast<Test_runtime_object*>(declared.rtObject());
  const int before = QmlObject::wrapperHashSize();
  EXPECT_EQ((QmlObject::getWrapper<Test_runtime_object, QmlTestCached>(own)), &declared);
  EXPECT_EQ(QmlObject::wrapperHashSize(), before);
  // Handed out to QML, it stays the wrapper's owner's to delete.
  EXPECT_EQ(QQmlEngine::objectOwnership(&declared), QQmlEngine::CppOwnership);
}

// The look-up remembers the class a wrapper was last handed out as; asking
// for a base, the class itself or another record afterwards must still give
// the right wrapper.
TEST_F(Quenfel_wrapper_cache, a_wrapper_asked_for_as_its_base_or_replaced_stays_right)
{
  Test_runtime_object rt;
  auto* child = QmlObject::getWrapper<Test_runtime_object, QmlTestCachedChild>(&rt);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ((QmlObject::getWrapper<Test_runtime_object, QmlTestCached>(&rt)), child);
  EXPECT_EQ((QmlObject::getWrapper<Test_runtime_object, QmlTestCachedChild>(&rt)), child);
  EXPECT_EQ((QmlObject::getWrapper<Test_runtime_object, QmlTestCachedChild>(&rt)), child);

  QmlTestCached replacement(&rt, nullptr);
  QmlObject::setQmlObject(&rt, &replacement);
  EXPECT_EQ((QmlObject::getWrapper<Test_runtime_object, QmlTestCached>(&rt)), &replacement);
  EXPECT_EQ(QQmlEngine::objectOwnership(&replacement), QQmlEngine::CppOwnership);
  // Not a child: a wrapper of the asked class is made and recorded instead.
  auto* made = QmlObject::getWrapper<Test_runtime_object, QmlTestCachedChild>(&rt);
  EXPECT_NE(made, nullptr);
  EXPECT_NE(static_cast<QmlTestCached*>(made), &replacement);
  EXPECT_EQ((QmlObject::getWrapper<Test_runtime_object, QmlTestCachedChild>(&rt)), made);
  delete made;
  delete child;
  run_deferred_deletes();
}

#include "wrapper_base_test.moc"
