// Feature types and templates of a feature-service layer. A template's
// prototype is read the way a feature's attributes are, so its values take
// the same types a new feature made from it will hold.
#include "qt_api/feature_type.h"

#include <QPointer>

#include "feature_type_impl.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/object.h"

namespace Gavlin {

namespace {

// Indexed by DrawingTool.
const char* const drawing_tool_names[] = {"wexoFeatureEditToolAutoCompletePolygon",
                                          "wexoFeatureEditToolCircle",
                                          "wexoFeatureEditToolDownArrow",
                                          "wexoFeatureEditToolEllipse",
                                          "wexoFeatureEditToolFreehand",
                                          "wexoFeatureEditToolLeftArrow",
                                          "wexoFeatureEditToolLine",
                                          "wexoFeatureEditToolNone",
                                          "wexoFeatureEditToolPoint",
                                          "wexoFeatureEditToolPolygon",
                                          "wexoFeatureEditToolRectangle",
                                          "wexoFeatureEditToolRightArrow",
                                          "wexoFeatureEditToolText",
                                          "wexoFeatureEditToolTriangle",
                                          "wexoFeatureEditToolUpArrow"};
// Taken from the array itself, so the bounds checks below follow when a name is added. The array
// must keep the enum's order, because an index is cast straight to a DrawingTool and back.
constexpr int drawing_tool_count = sizeof(drawing_tool_names) / sizeof(drawing_tool_names[0]);

// The map starts empty and the parser fills it, so callers look up keys without a separate failure
// path: a missing key reads as an empty value.
QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

// We write "prototype", "domains" and "templates" as strings holding JSON
// text, as the services take them; reading accepts that form too, so a
// written type or template reads back whole.
QVariantMap object_of(const QVariant& value)
{
  return value.userType() == QMetaType::QString ? map_of(value.toString()) : value.toMap();
}

// The list counterpart of object_of: a string is parsed as the text of a JSON array, and any other
// value is converted by QVariant, which gives an empty list for something that is not a list.
QVariantList array_of(const QVariant& value)
{
  if (value.userType() != QMetaType::QString)
    return value.toList();
  QVariantList list;
  json_array_to_variant_list(list, QString(), value.toString());
  return list;
}

} // namespace

// A linear search with a case-sensitive comparison. The index of the match is the enum value, so
// the second name in the array gives the tool with value 1. An unknown or empty name gives NoTool.
DrawingTool drawing_tool_from_name(const QString& name)
{
  for (int i = 0; i < drawing_tool_count; ++i) {
    if (name == QLatin1String(drawing_tool_names[i]))
      return static_cast<DrawingTool>(i);
  }
  return DrawingTool::NoTool;
}

QString drawing_tool_name(DrawingTool tool)
{
  const int i = static_cast<int>(tool);
  // A value outside the array is written as the name of NoTool instead of reading past the end.
  // With 15 names the valid indexes are 0 to 14, so a tool cast from 15 or from -1 takes the
  // fallback.
  return QLatin1String(drawing_tool_names[i >= 0 && i < drawing_tool_count ? i : int(DrawingTool::NoTool)]);
}

// --- FeatureTemplate ---

struct Feature_template_impl {
  QString name;
  QString description;
  QMap<QString, QVariant> prototype;
  DrawingTool drawing_tool = DrawingTool::NoTool;
};

namespace {

// Shared by FeatureTemplate::toJson and FeatureType::toJson, so a template has the same keys
// whether it is written alone or inside a type. The prototype is nested as JSON text, which
// object_of turns back into a map on reading.
QVariantMap template_map(const FeatureTemplate& t)
{
  QVariantMap map;
  map.insert(QStringLiteral("name"), t.name());
  map.insert(QStringLiteral("description"), t.description());
  map.insert(QStringLiteral("drawingTool"), drawing_tool_name(t.drawingTool()));
  map.insert(QStringLiteral("prototype"), variant_map_to_json(t.prototype()));
  return map;
}

} // namespace

FeatureTemplate::FeatureTemplate() = default;
FeatureTemplate::FeatureTemplate(const QString& name, const QString& description,
                                 const QMap<QString, QVariant>& prototype, const DrawingTool& drawingTool)
{
  Feature_template_impl& d = impl_.write();
  d.name = name;
  d.description = description;
  d.prototype = prototype;
  d.drawing_tool = drawingTool;
}
FeatureTemplate::FeatureTemplate(const FeatureTemplate& other) = default;
FeatureTemplate::FeatureTemplate(FeatureTemplate&& other) noexcept = default;
FeatureTemplate& FeatureTemplate::operator=(const FeatureTemplate& other) = default;
FeatureTemplate& FeatureTemplate::operator=(FeatureTemplate&& other) noexcept = default;
FeatureTemplate::~FeatureTemplate() = default;

// Name, description and tool are replaced on each call; a key that the text lacks gives an empty
// string or NoTool.
void FeatureTemplate::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  Feature_template_impl& d = impl_.write();
  d.name = map.value(QStringLiteral("name")).toString();
  d.description = map.value(QStringLiteral("description")).toString();
  d.drawing_tool = drawing_tool_from_name(map.value(QStringLiteral("drawingTool")).toString());
  // The raw value is kept next to the parsed map because its type tells the two forms apart. An
  // object such as {"attributes": {"KIND": 3}} already has the shape a graphic reads, while the
  // string {"KIND": 3} holds bare attributes and is wrapped under "attributes" first.
  const QVariant value = map.value(QStringLiteral("prototype"));
  QVariantMap prototype = object_of(value);
  if (prototype.isEmpty())
    return;
  // The written form holds the attributes themselves.
  if (value.userType() == QMetaType::QString)
    prototype = QVariantMap{{QStringLiteral("attributes"), prototype}};
  // A temporary graphic does the attribute parsing; only its attributes are kept and it is dropped
  // on return. No geometry is wanted, so the spatial reference is left empty.
  Graphic reader;
  reader.fromJson(variant_map_to_json(prototype), SpatialReference(), QString());
  d.prototype = reader.attributes();
}

QString FeatureTemplate::toJson() const { return variant_map_to_json(template_map(*this)); }

QString FeatureTemplate::name() const { return impl_.read().name; }
QString FeatureTemplate::description() const { return impl_.read().description; }
QMap<QString, QVariant> FeatureTemplate::prototype() const { return impl_.read().prototype; }
DrawingTool FeatureTemplate::drawingTool() const { return impl_.read().drawing_tool; }

// A tool other than NoTool is enough to make a template non-empty, even when its texts and
// prototype are empty.
bool FeatureTemplate::isEmpty() const
{
  const Feature_template_impl& d = impl_.read();
  return d.name.isEmpty() && d.description.isEmpty() && d.prototype.isEmpty() && d.drawing_tool == DrawingTool::NoTool;
}

void FeatureTemplate::clear() { impl_.write() = Feature_template_impl(); }

// --- FeatureType ---

namespace {

// Builds a separate record, so that changing one type does not change its copy. Domains are cloned
// with the new record as parent and therefore live as long as the copy, not as long as the
// original. A null source, left behind by a move, gives an empty record.
std::shared_ptr<Feature_type_impl> copy_of(const std::shared_ptr<Feature_type_impl>& other)
{
  auto copy = std::make_shared<Feature_type_impl>();
  if (!other)
    return copy;
  copy->id = other->id;
  copy->name = other->name;
  copy->templates = other->templates;
  for (auto it = other->domains.constBegin(); it != other->domains.constEnd(); ++it) {
    if (it.value())
      copy->domains.insert(it.key(), it.value()->clone(copy.get()));
  }
  return copy;
}

} // namespace

FeatureType::FeatureType() : impl_(std::make_shared<Feature_type_impl>()) {}

// The domains are stored as guarded pointers and are not given a new parent, so the caller still
// owns them. If the caller deletes one, its entry reads as null from then on.
FeatureType::FeatureType(const QString& id, const QString& name, const QMap<QString, Domain*>& domains) : FeatureType()
{
  impl_->id = id;
  impl_->name = name;
  for (auto it = domains.constBegin(); it != domains.constEnd(); ++it)
    impl_->domains.insert(it.key(), it.value());
}

FeatureType::FeatureType(const QString& id, const QString& name, const QList<FeatureTemplate>& templates)
    : FeatureType()
{
  impl_->id = id;
  impl_->name = name;
  impl_->templates = templates;
}

FeatureType::FeatureType(const FeatureType& other) : impl_(copy_of(other.impl_)) {}
// Moving takes the record and leaves the source with a null impl_. That is why the methods below
// test impl_ before they use it.
FeatureType::FeatureType(FeatureType&& other) noexcept = default;
FeatureType& FeatureType::operator=(const FeatureType& other)
{
  // Assignment replaces the whole record, unlike fromJson, which refills the existing one. Domain
  // pointers taken earlier from this type may be children of the old record and go with it.
  if (this != &other)
    impl_ = copy_of(other.impl_);
  return *this;
}
FeatureType& FeatureType::operator=(FeatureType&& other) noexcept = default;
FeatureType::~FeatureType() = default;

void FeatureType::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  // A moved-from type has no record, so reading into it starts a new one.
  if (!impl_)
    impl_ = std::make_shared<Feature_type_impl>();
  Feature_type_impl& d = *impl_;
  d.id = map.value(QStringLiteral("id")).toString();
  d.name = map.value(QStringLiteral("name")).toString();

  // Domains of the old map stay children until the type dies, so pointers
  // taken from it stay valid.
  QMap<QString, QPointer<Domain>> domains;
  // The new domains are collected in a local map and given the record as parent, then swapped in
  // together. The record is therefore what keeps them alive.
  const QVariantMap read = object_of(map.value(QStringLiteral("domains")));
  for (auto it = read.constBegin(); it != read.constEnd(); ++it)
    domains.insert(it.key(), domain_from_json(it.value().toMap(), &d));
  d.domains = domains;

  d.templates.clear();
  for (const QVariant& element : array_of(map.value(QStringLiteral("templates")))) {
    // A fresh template for each element, because fromJson leaves the prototype as it was when the
    // text has none; a reused one would carry values over from the element before.
    FeatureTemplate t;
    t.fromJson(variant_map_to_json(element.toMap()));
    d.templates.append(t);
  }
}

// Id, name and templates go through the accessors, which answer empty values without a record, so
// a moved-from type is written as an object with empty members.
QString FeatureType::toJson() const
{
  QVariantMap domains;
  if (impl_) {
    // A field without a domain is written with an empty object, which
    // reads back as a field without a domain. A domain is written by its
    // own writer: its name first of all, and with it the range or the coded
    // values, which the name alone would lose on the next read.
    for (auto it = impl_->domains.constBegin(); it != impl_->domains.constEnd(); ++it) {
      QVariantMap domain;
      if (it.value()) {
        json_to_variant_map(domain, it.value()->toJson());
        domain.insert(QStringLiteral("name"), it.value()->domainName());
      }
      domains.insert(it.key(), domain);
    }
  }
  QVariantList templates;
  for (const FeatureTemplate& t : this->templates())
    templates.append(template_map(t));
  QVariantMap map;
  map.insert(QStringLiteral("id"), featureTypeId());
  map.insert(QStringLiteral("name"), name());
  // Domains and templates are turned into text first and nested as strings. fromJson undoes this
  // through object_of and array_of, so the writer and those readers have to change together.
  map.insert(QStringLiteral("domains"), variant_map_to_json(domains));
  map.insert(QStringLiteral("templates"), variant_list_to_json(templates));
  return variant_map_to_json(map);
}

QString FeatureType::toString() const
{
  QString text = QStringLiteral("Type: [ id: ") + featureTypeId() + QStringLiteral(", name: ") + name() +
                 QStringLiteral(", domains: ");
  if (impl_) {
    for (auto it = impl_->domains.constBegin(); it != impl_->domains.constEnd(); ++it)
      text += QLatin1Char('{') + it.key() + QLatin1Char(',') + (it.value() ? it.value()->domainName() : QString()) +
              QLatin1Char('}');
  }
  return text;
}

QString FeatureType::featureTypeId() const { return impl_ ? impl_->id : QString(); }
QString FeatureType::name() const { return impl_ ? impl_->name : QString(); }

// The map is a copy but the domains are not: the pointers lead to the objects the type refers to,
// and callers must not keep them beyond the type. A domain deleted by its owner leaves its key
// with a null pointer.
QMap<QString, Domain*> FeatureType::domains() const
{
  QMap<QString, Domain*> map;
  if (impl_) {
    for (auto it = impl_->domains.constBegin(); it != impl_->domains.constEnd(); ++it)
      map.insert(it.key(), it.value().data());
  }
  return map;
}

QList<FeatureTemplate> FeatureType::templates() const { return impl_ ? impl_->templates : QList<FeatureTemplate>(); }

bool FeatureType::isEmpty() const
{
  return !impl_ ||
         (impl_->id.isEmpty() && impl_->name.isEmpty() && impl_->domains.isEmpty() && impl_->templates.isEmpty());
}

// Empties the record but keeps it. Taking a domain out of the map does not delete it: one that is
// a child of the record lives on until the record dies.
void FeatureType::clear()
{
  if (!impl_)
    return;
  impl_->id.clear();
  impl_->name.clear();
  impl_->domains.clear();
  impl_->templates.clear();
}

} // namespace Gavlin
