// The module as QML meets it: the plug-in's metadata and instance, the
// registration table against the committed list of rows, the enumerations
// holder, uncreatable types and the logging state after start-up.
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_registration.h>
#include <TorvikRuntimeLib/Map/qml_grid.h>
#include <TorvikRuntimeLib/Map/qml_map.h>

#include <qt_api/portal_item_type.h>

#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QPluginLoader>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

// Compares what the plug-in offers to QML with lists kept outside it. Several tests walk the table
// from Qml_registration::rows, which also returns its length through a pointer, and hold each row
// against the CSV, the type description, the reference pages or a live object. The tests that need
// QML make an engine of their own and build objects from short texts, with the engine's complaints
// collected in a string. Enumeration numbers are written out as literals, so a renumbering fails
// here. Logging state belongs to the whole process, so the tests that touch it switch it off.
TEST(Quenfel_plugin, metadata_and_one_instance)
{
  // A relative file name is looked for in the library paths: the plug-in's
  // path from the tests' folder is made absolute.
  const QString plugin_file = QFileInfo(QStringLiteral(QUENFEL_PLUGIN_FILE)).absoluteFilePath();
  QPluginLoader loader(plugin_file);
  // The metadata is read from the file without loading the plug-in, so it is checked before
  // instance() loads it.
  const QJsonObject meta = loader.metaData();
  // Only the start is compared, because a version follows the interface's name.
  EXPECT_TRUE(meta.value("IID").toString().startsWith("org.qt-project.Qt.QQmlExtensionInterface"));
  EXPECT_EQ(meta.value("className").toString(), "Quenfel");
  EXPECT_EQ(meta.value("MetaData").toObject().value("uri").toArray(), QJsonArray{QStringLiteral("Torvik.Runtime")});
  QObject* first = loader.instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loader.instance(), first);
  // A second loader on the same file must hand back the same root object: the instance belongs to
  // the loaded library, not to the loader.
  QPluginLoader again(plugin_file);
  EXPECT_EQ(again.instance(), first);
}

TEST(Quenfel_registration, table_follows_the_committed_rows)
{
  QFile csv(QStringLiteral(GAVLIN_TEST_DATA_DIR "/registration_rows.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
  std::size_t count = 0;
  const Qml_registration::Row* rows = Qml_registration::rows(&count);
  // Index into the table. It advances only on data lines, so comments and blanks in the CSV do not
  // shift the comparison.
  std::size_t i = 0;
  int creatable = 0, uncreatable = 0, singleton = 0;
  while (!csv.atEnd()) {
    const QString line = QString::fromUtf8(csv.readLine()).trimmed();
    // Skips blank lines, comments and the heading line, which begins with the name of the first
    // column.
    if (line.isEmpty() || line.startsWith('#') || line.startsWith("order,"))
      continue;
    const QStringList fields = line.split(',');
    // The columns are order, QML name and kind. The kind must not be empty, since its first letter
    // is read below.
    ASSERT_EQ(fields.size(), 3);
    // Stops before rows[i] is read past the table when the CSV has more lines than the table has
    // rows.
    ASSERT_LT(i, count);
    // The CSV counts from 1, the table from 0.
    EXPECT_EQ(fields[0].toUInt(), i + 1);
    EXPECT_EQ(fields[1], QString::fromLatin1(rows[i].qml_name)) << "row " << i + 1;
    const char kind = fields[2].at(0).toLatin1();
    using Kind = Qml_registration::Kind;
    // The letter c means creatable and u uncreatable; anything else is taken as the singleton.
    const Kind expected = kind == 'c' ? Kind::creatable : kind == 'u' ? Kind::uncreatable : Kind::singleton;
    EXPECT_EQ(rows[i].kind, expected) << "row " << i + 1;
    creatable += expected == Kind::creatable;
    uncreatable += expected == Kind::uncreatable;
    singleton += expected == Kind::singleton;
    ++i;
  }
  // Catches the opposite case to the bound in the loop: rows in the table that the CSV does not
  // have.
  EXPECT_EQ(i, count);
  // The three kinds add up to the whole, 171 + 56 + 1 = 228. Adding a type means changing the CSV
  // and these totals together.
  EXPECT_EQ(count, 228u);
  EXPECT_EQ(creatable, 171);
  EXPECT_EQ(uncreatable, 56);
  EXPECT_EQ(singleton, 1);
}

// The type description beside the plug-in (the installed one is this
// file): every type the plug-in registers is exported under its name at
// 10.26, and the map element's and the enumeration holder's own
// properties, signals, methods and enumerations are all described.
TEST(Quenfel_registration, the_type_description_lists_every_registered_type)
{
  QFile file(QStringLiteral(GAVLIN_QML_IMPORT_DIR "/Torvik/Runtime/plugins.qmltypes"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << "no plugins.qmltypes beside the plug-in";
  const QString description = QString::fromUtf8(file.readAll());
  QFile qmldir(QStringLiteral(GAVLIN_QML_IMPORT_DIR "/Torvik/Runtime/qmldir"));
  ASSERT_TRUE(qmldir.open(QIODevice::ReadOnly | QIODevice::Text));
  // The line must match in full; it is what points the QML tools to the description.
  EXPECT_TRUE(QString::fromUtf8(qmldir.readAll()).split('\n').contains(QStringLiteral("typeinfo plugins.qmltypes")));

  std::size_t count = 0;
  const Qml_registration::Row* rows = Qml_registration::rows(&count);
  int registered = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Such a row counts in the table but has nothing registered for it, so no description is asked
    // for.
    if (!rows[i].register_type)
      continue;
    ++registered;
    // The space and version after the name keep one type from passing for another: Graphic is not
    // found in the entry of GraphicsLayer.
    const QString exported = QStringLiteral("\"Torvik.Runtime/%1 10.26\"").arg(QLatin1String(rows[i].qml_name));
    EXPECT_TRUE(description.contains(exported)) << rows[i].qml_name << " is not described";
  }
  // Keeps the test from passing on a loop that skipped nearly everything.
  EXPECT_GT(registered, 150);

  // The component that exports a name, up to the next component.
  const auto component_of = [&](const char* name) {
    const int at = description.indexOf(QStringLiteral("\"Torvik.Runtime/%1 10.26\"").arg(QLatin1String(name)));
    // Searches backwards from the export to the opening of its component; the end is the next
    // component opening at the same indentation, or the end of the text for the last one.
    const int start = description.lastIndexOf(QStringLiteral("Component {"), at);
    const int end = description.indexOf(QStringLiteral("\n    Component {"), at);
    // An unknown name gives an empty string, which the caller turns into a failure.
    return at < 0 ? QString() : description.mid(start, end < 0 ? -1 : end - start);
  };
  const struct {
    const char* name;
    const QMetaObject* meta;
  } described[] = {{"Map", &QmlMap::staticMetaObject}, {"Enums", &QmlEnums::staticMetaObject}};
  for (const auto& d : described) {
    SCOPED_TRACE(d.name);
    const QString component = component_of(d.name);
    ASSERT_FALSE(component.isEmpty());
    // Starting at the offset leaves out inherited properties, which are not the class's own.
    for (int i = d.meta->propertyOffset(); i < d.meta->propertyCount(); ++i)
      EXPECT_TRUE(component.contains(QStringLiteral("name: \"%1\"").arg(QLatin1String(d.meta->property(i).name()))))
          << "property " << d.meta->property(i).name();
    // Absolute method indices of the change signals, in the same numbering as the loop over
    // methods below. Inherited properties are included, so a signal of this class that serves one
    // of them is skipped too.
    QSet<int> notifiers;
    for (int i = 0; i < d.meta->propertyCount(); ++i)
      if (d.meta->property(i).hasNotifySignal())
        notifiers.insert(d.meta->property(i).notifySignalIndex());
    for (int i = d.meta->methodOffset(); i < d.meta->methodCount(); ++i) {
      const QMetaMethod m = d.meta->method(i);
      // Private slots are no part of the QML interface, and a property's
      // change signal is described by its property.
      if (m.access() == QMetaMethod::Private || notifiers.contains(i))
        continue;
      // Only the name is looked for, so overloads are all satisfied by one entry.
      EXPECT_TRUE(component.contains(QStringLiteral("name: \"%1\"").arg(QString::fromLatin1(m.name()))))
          << "method or signal " << m.name().constData();
    }
    for (int i = d.meta->enumeratorOffset(); i < d.meta->enumeratorCount(); ++i) {
      const QMetaEnum e = d.meta->enumerator(i);
      EXPECT_TRUE(component.contains(QStringLiteral("name: \"%1\"").arg(QLatin1String(e.name()))))
          << "enum " << e.name();
      for (int k = 0; k < e.keyCount(); ++k)
        EXPECT_TRUE(component.contains(QStringLiteral("\"%1\": %2").arg(QLatin1String(e.key(k))).arg(e.value(k))))
            << e.name() << "." << e.key(k);
    }
  }
}

TEST(Quenfel_registration, every_registered_type_has_its_reference_page)
{
  // The pages are found relative to the test data folder, so moving either folder breaks this
  // path.
  const QString docs = QStringLiteral(GAVLIN_TEST_DATA_DIR "/../../../docs/qml");
  QFile index(docs + QStringLiteral("/README.md"));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly | QIODevice::Text)) << "no docs/qml/README.md";
  const QString listed = QString::fromUtf8(index.readAll());
  std::size_t count = 0;
  const Qml_registration::Row* rows = Qml_registration::rows(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!rows[i].register_type)
      continue;
    const QString name = QLatin1String(rows[i].qml_name);
    QFile page(docs + QLatin1Char('/') + name + QStringLiteral(".md"));
    // A missing page ends the test at once, as there is no text to check; a missing heading,
    // example or index entry is reported and the loop goes on.
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text)) << rows[i].qml_name << " has no page";
    const QString text = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("# ") + name + QLatin1Char('\n'))) << rows[i].qml_name;
    EXPECT_TRUE(text.contains(QStringLiteral("## Example"))) << rows[i].qml_name;
    // The index must link to the page. The opening bracket keeps a longer name with the same
    // ending from matching.
    EXPECT_TRUE(listed.contains(QStringLiteral("(%1.md)").arg(name))) << rows[i].qml_name << " is not in the index";
  }
}

TEST(Quenfel_registration, enumerations_through_the_holder)
{
  auto engine = make_engine();
  QString errors;
  // The properties are plain ints, so the numbers are read as a script would see them, without the
  // C++ enumerations.
  std::unique_ptr<QObject> object(create(*engine, R"(
import QtQml 2.2
import Torvik.Runtime 10.26
QtObject {
  property int errored: Enums.LayerStatusErrored
  property int uninitialized: Enums.LayerStatusUninitialized
  property int csv: Enums.PortalItemTypeCSV
  property int wms: Enums.PortalItemTypeWMS
  property int unknownItem: Enums.PortalItemTypeUnknown
  property string version: TorvikRuntime.version
})",
                                         &errors));
  ASSERT_TRUE(object) << errors.toStdString();
  // LayerStatus has its own order, with Errored at 0 and Uninitialized at 3, unlike the task
  // statuses, where Errored is 3.
  EXPECT_EQ(object->property("errored").toInt(), 0);
  EXPECT_EQ(object->property("uninitialized").toInt(), 3);
  EXPECT_EQ(object->property("csv").toInt(), 3);
  EXPECT_EQ(object->property("wms").toInt(), 56);
  EXPECT_EQ(object->property("unknownItem").toInt(), -1);
  EXPECT_EQ(object->property("version").toString(), "10.2.7.1311");
}

TEST(Quenfel_registration, enumeration_holder_shape)
{
  const QMetaObject& meta = QmlEnums::staticMetaObject;
  EXPECT_EQ(meta.enumeratorCount(), 114);
  const char* status[] = {"ApplyEditsStatus", "SyncStatus", "SolveStatus", "EstimateStatus", "QueryTaskStatus"};
  for (const char* name : status) {
    const QMetaEnum e = meta.enumerator(meta.indexOfEnumerator(name));
    // An unknown name gives index -1 and so an invalid enumerator, which is caught here before its
    // keys are used.
    ASSERT_TRUE(e.isValid()) << name;
    ASSERT_EQ(e.keyCount(), 4) << name;
    const QString prefix = QString::fromLatin1(name);
    EXPECT_EQ(e.keyToValue((prefix + "Ready").toLatin1()), 0);
    EXPECT_EQ(e.keyToValue((prefix + "InProgress").toLatin1()), 1);
    EXPECT_EQ(e.keyToValue((prefix + "Completed").toLatin1()), 2);
    EXPECT_EQ(e.keyToValue((prefix + "Errored").toLatin1()), 3);
  }
  // Counts the enumerations with four keys, Ready at 0 and Errored at 3; the five checked above
  // are among them. A missing key reads as -1, so it matches neither number.
  int sharing = 0;
  for (int i = 0; i < meta.enumeratorCount(); ++i) {
    const QMetaEnum e = meta.enumerator(i);
    const QString prefix = QString::fromLatin1(e.name());
    // Every key starts with its enumeration's name.
    for (int k = 0; k < e.keyCount(); ++k)
      EXPECT_TRUE(QString::fromLatin1(e.key(k)).startsWith(prefix)) << e.key(k);
    if (e.keyCount() == 4 && e.keyToValue((prefix + "Errored").toLatin1()) == 3 &&
        e.keyToValue((prefix + "Ready").toLatin1()) == 0)
      ++sharing;
  }
  EXPECT_EQ(sharing, 25);
  struct Case {
    const char* enumeration;
    const char* key;
    int value;
  } cases[] = {
      {"PortalItemType", "PortalItemTypeFeatureService", 16}, {"PortalItemType", "PortalItemTypeMapService", 33},
      {"PortalItemType", "PortalItemTypeWebMap", 53},         {"LayerType", "LayerTypeOpenStreetMap", 14},
      {"SymbolType", "SymbolTypeCompositeSymbol", 6},         {"PositionChangeType", "PositionChangeTypeFixStatus", 32},
      {"LinearUnitCode", "LinearUnitCodeKm150", 109031},      {"AreaUnitCode", "AreaUnitCodeSquareKm150", 109461}};
  for (const Case& c : cases) {
    const QMetaEnum e = meta.enumerator(meta.indexOfEnumerator(c.enumeration));
    EXPECT_EQ(e.keyToValue(c.key), c.value) << c.key;
  }
  // The QML copy of the portal's item types keeps the public values.
  const QMetaEnum items = meta.enumerator(meta.indexOfEnumerator("PortalItemType"));
  // From Unknown at -1 to DorminthService at 59 there are 61 numbers, as many as there are keys.
  EXPECT_EQ(items.keyCount(), 61);
  EXPECT_EQ(items.keyToValue("PortalItemTypeUnknown"), static_cast<int>(Gavlin::PortalItemType::Unknown));
  EXPECT_EQ(items.keyToValue("PortalItemTypeCSV"), static_cast<int>(Gavlin::PortalItemType::CSV));
  EXPECT_EQ(items.keyToValue("PortalItemTypeWMS"), static_cast<int>(Gavlin::PortalItemType::WMS));
  EXPECT_EQ(items.keyToValue("PortalItemTypeDorminthService"),
            static_cast<int>(Gavlin::PortalItemType::DorminthService));
  // Pins the public number itself; the comparison above would still hold if both sides moved
  // together.
  EXPECT_EQ(static_cast<int>(Gavlin::PortalItemType::DorminthService), 59);
  EXPECT_EQ(meta.enumerator(meta.indexOfEnumerator("SymbolType")).keyToValue("SymbolTypeSymbol"), 0);
  EXPECT_EQ(meta.enumerator(meta.indexOfEnumerator("SymbolType")).keyCount(), 12);
}

// A script may hold any number where an enumeration is wanted, and QML
// passes it on as an int (NaN and the numbers past an int as the lowest
// int), or refuses it with a script error (a list, after reading a value it
// never set; a fraction, for the enumerations known by meta-type). Every
// enumeration property of every creatable type, and of the map's grid,
// takes such numbers without a report from the undefined-behaviour checker
// and reads back a value given before and after them.
TEST(Quenfel_registration, enumeration_properties_take_any_number_a_script_holds)
{
  auto engine = make_engine();
  load_plugin_with_logging(*engine);
  QmlDebug::setAllEnabled(false);
  // Each assignment has its own try, so a refused value does not keep the later ones from being
  // tried. 2147483648 and -2147483649 lie one past either end of an int. The old value goes back
  // last, outside any try, so failing to restore it is an error the caller sees.
  QJSValue assign = engine->evaluate(
      QStringLiteral("(function(o, name) { var was = o[name];"
                     "  var given = [-1, NaN, Infinity, 2147483648, 4294967295, -2147483649];"
                     "  for (var i = 0; i < given.length; ++i) try { o[name] = given[i]; } catch (e) {}"
                     "  try { o[name] = []; } catch (e) {}"
                     "  o[name] = was; return o[name] === was; })"));
  ASSERT_TRUE(assign.isCallable());
  int properties = 0;
  const auto exercise = [&](QObject* object, const QString& what) {
    // The object belongs to C++: to a unique_ptr, or to the map in the case of the grid. Without
    // this, wrapping a parentless object for the script would let the engine's garbage collector
    // delete it as well.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    const QMetaObject* meta = object->metaObject();
    // Starts at 0 and not at the class's own offset, so inherited enumeration properties are
    // exercised too.
    for (int p = 0; p < meta->propertyCount(); ++p) {
      const QMetaProperty property = meta->property(p);
      if (!property.isEnumType() || !property.isWritable())
        continue;
      ++properties;
      const QJSValue same = assign.call({engine->newQObject(object), QString::fromLatin1(property.name())});
      // Checked apart from the result, because an error is an object and so converts to true
      // below.
      EXPECT_FALSE(same.isError()) << what.toStdString() << "." << property.name() << ": "
                                   << same.toString().toStdString();
      EXPECT_TRUE(same.toBool()) << what.toStdString() << "." << property.name();
    }
  };
  std::size_t count = 0;
  const Qml_registration::Row* rows = Qml_registration::rows(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (rows[i].kind != Qml_registration::Kind::creatable || !rows[i].register_type)
      continue;
    const QString name = QString::fromLatin1(rows[i].qml_name);
    QString errors;
    std::unique_ptr<QObject> object(
        create(*engine, QStringLiteral("import Torvik.Runtime 10.26\n%1 {}\n").arg(name), &errors));
    ASSERT_TRUE(object) << name.toStdString() << ": " << errors.toStdString();
    exercise(object.get(), name);
    // The grid is reached through its map, while the map is still alive.
    if (auto* map = qobject_cast<QmlMap*>(object.get()))
      exercise(map->grid(), QStringLiteral("Map.grid"));
  }
  // Fails if the filters above let almost nothing through.
  EXPECT_GT(properties, 40);
}

TEST(Quenfel_registration, uncreatable_types_say_why)
{
  auto engine = make_engine();
  // A sample of the 56 uncreatable types; the message must carry the name of the type that was
  // tried.
  const char* names[] = {"Enums", "RuntimeObject", "RuntimeError"};
  for (const char* name : names) {
    QString errors;
    const QString qml = QStringLiteral("import Torvik.Runtime 10.26\n\n%1 {}\n").arg(name);
    std::unique_ptr<QObject> object(create(*engine, qml, &errors));
    EXPECT_FALSE(object) << name;
    EXPECT_TRUE(errors.contains(QStringLiteral("The Torvik type %1 is not creatable").arg(name)))
        << errors.toStdString();
  }
  // The singleton cannot be declared either.
  std::unique_ptr<QObject> object(create(*engine, "import Torvik.Runtime 10.26\nTorvikRuntime {}\n"));
  // Only the refusal is checked here, not its wording.
  EXPECT_FALSE(object);
}

// Writes the logging rules file where QStandardPaths finds the generic
// configuration, for the life of the object.
class Logging_rules_file {
public:
  // The old value is read before the body replaces the variable, so the destructor can put it
  // back.
  explicit Logging_rules_file(const QStringList& rules) : saved_(qgetenv("XDG_CONFIG_HOME"))
  {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    // The settings object writes its file when it is destroyed at the end of the constructor, so
    // the rules are on disk before the caller makes an engine.
    QSettings settings(dir_.path() + "/QtProject/qtlogging.ini", QSettings::IniFormat);
    settings.beginGroup("rules");
    // Splits at the first equals sign: Torvik.Runtime.Core.debug=true becomes the key
    // Torvik.Runtime.Core.debug with the value true.
    for (const QString& rule : rules)
      settings.setValue(rule.section('=', 0, 0), rule.section('=', 1));
  }
  // The variable is restored before the members go, so it no longer names the temporary folder
  // when that is removed.
  ~Logging_rules_file() { qputenv("XDG_CONFIG_HOME", saved_); }

private:
  QTemporaryDir dir_;
  QByteArray saved_;
};

// Each block makes its rules file before its engine, so the rules are in place when the import
// loads the module, and the file outlives the engine.
TEST(Quenfel_logging, quiet_after_start_unless_the_rules_file_speaks)
{
  {
    Logging_rules_file none({});
    auto engine = make_engine();
    std::unique_ptr<QObject> object(create(*engine, "import QtQml 2.2\nimport Torvik.Runtime 10.26\nQtObject {}\n"));
    ASSERT_TRUE(object);
    // With no rules, debug and warnings are off but critical messages still come through.
    EXPECT_FALSE(QML_CORE().isDebugEnabled());
    EXPECT_FALSE(QML_MAP().isWarningEnabled());
    EXPECT_TRUE(QML_LAYER().isCriticalEnabled());
  }
  {
    // Every rule of the file is in force, not only the last one read.
    Logging_rules_file rules(
        {"Torvik.Runtime.Core.debug=true", "Torvik.Runtime.Map.warning=true", "Other.Module.debug=true"});
    auto engine = make_engine();
    std::unique_ptr<QObject> object(create(*engine, "import QtQml 2.2\nimport Torvik.Runtime 10.26\nQtObject {}\n"));
    ASSERT_TRUE(object);
    EXPECT_TRUE(QML_CORE().isDebugEnabled());
    EXPECT_TRUE(QML_MAP().isWarningEnabled());
    // A category without a rule of its own stays quiet, although rules for its neighbours were
    // read.
    EXPECT_FALSE(QML_LAYER().isWarningEnabled());
  }
  // The second block left two categories switched on for the whole process; later tests start
  // quiet again.
  QmlDebug::setAllEnabled(false);
}
