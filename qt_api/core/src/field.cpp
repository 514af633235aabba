// Fields and field domains of the services' JSON, and the field-type
// lookup tables.
#include "qt_api/field.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>

#include "common/json_parser.h"
#include "field_impl.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

using Wexo_ostrel::Common::JSON_iterator;
using Wexo_ostrel::Common::JSON_parser;

namespace {

// Reads fields and their value domains from service JSON, writes them back, and maps field types
// to service names and Qt types through one table. There are two ways in: Field::fromJson works on
// a parsed map, read_field_object on the tokens of a running parser. Both gather Field_parts and
// Domain_parts and end in Field::read_parts_ and make_domain, so rules placed there hold for both.
// A Field keeps its data in a Field_impl, which is also the parent of its domain; a moved-from
// Field has none, hence the null checks.
struct Field_type_row {
  const char* rest_name;
  int variant_type;
  int meta_type;
};

// Indexed by FieldType.
const Field_type_row field_types[] = {
    {"", QVariant::Invalid, QMetaType::UnknownType},
    {"wexoFieldTypeInteger", QVariant::Int, QMetaType::Int},
    {"wexoFieldTypeSmallInteger", QVariant::Int, QMetaType::Short},
    {"wexoFieldTypeDouble", QVariant::Double, QMetaType::Double},
    {"wexoFieldTypeSingle", QVariant::Double, QMetaType::Float},
    {"wexoFieldTypeDate", QVariant::DateTime, QMetaType::QDateTime},
    {"wexoFieldTypeString", QVariant::String, QMetaType::QString},
    {"wexoFieldTypeGeometry", QVariant::UserType, QMetaType::User},
    {"wexoFieldTypeOID", QVariant::LongLong, QMetaType::LongLong},
    {"wexoFieldTypeBlob", QVariant::ByteArray, QMetaType::QByteArray},
    {"wexoFieldTypeGlobalID", QVariant::Uuid, QMetaType::QUuid},
    {"wexoFieldTypeGUID", QVariant::Uuid, QMetaType::QUuid},
    {"wexoFieldTypeRaster", QVariant::Image, QMetaType::QImage},
    {"wexoFieldTypeXML", QVariant::UserType, QMetaType::User},
};
// Follows the table, so a new row needs no change here, but it must stand at the index of its
// FieldType value.
constexpr int field_type_count = sizeof(field_types) / sizeof(field_types[0]);

// Null for a value outside the table, for instance an integer cast to FieldType; callers turn that
// into an empty name or type 0.
const Field_type_row* row_of(FieldType type)
{
  const int i = static_cast<int>(type);
  return i >= 0 && i < field_type_count ? &field_types[i] : nullptr;
}

QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

// JSON has no literal for NaN, so an unset bound travels as the string "NaN".
QVariant number_or_nan(double v) { return std::isnan(v) ? QVariant(QStringLiteral("NaN")) : QVariant(v); }

// The reverse of number_or_nan: "NaN" (or anything not a number) is NaN.
double number_from(const QVariant& v)
{
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : std::nan("");
}

// A domain's "range" in either form that RangeDomain::fromJson reads.
bool has_range(const QVariant& range)
{
  // An absent range is an invalid QVariant, whose list is empty, so it counts as no range.
  return range.type() == QVariant::Map ? !range.toMap().isEmpty() : !range.toList().isEmpty();
}

// The bounds a "range" value gives; false leaves them as they were.
bool read_range(const QVariant& value, double& min, double& max)
{
  if (value.type() == QVariant::Map) {
    const QVariantMap bounds = value.toMap();
    // Both bounds are needed: {"minValue": 1} alone is refused, so a domain never gets one new
    // bound beside an old one.
    if (!bounds.contains(QStringLiteral("minValue")) || !bounds.contains(QStringLiteral("maxValue")))
      return false;
    min = number_from(bounds.value(QStringLiteral("minValue")));
    max = number_from(bounds.value(QStringLiteral("maxValue")));
    return true;
  }
  const QVariantList range = value.toList();
  // Just the two-entry form [min, max] is taken; [1, 5, 9] returns false and changes nothing.
  if (range.size() != 2)
    return false;
  min = range[0].toDouble();
  max = range[1].toDouble();
  return true;
}

// An integral code stays an int; 2.7 is a code of its own, not 2.
QVariant code_of(const QVariant& code)
{
  // Text codes are kept as they are, so "01" does not turn into the number 1.
  if (code.type() == QVariant::String)
    return code;
  bool ok = false;
  const double d = code.toDouble(&ok);
  // A code that is no number, such as a missing one, becomes 0.
  if (!ok)
    return QVariant(0);
  // The range test comes before the cast, because casting a double that does not fit an int is
  // undefined. 2.0 becomes the int 2, while 3000000000 stays a double, and so does -2147483648,
  // whose absolute value is one above the limit.
  if (d == std::floor(d) && std::abs(d) <= 2147483647.0)
    return QVariant(static_cast<int>(d));
  return QVariant(d);
}

// A coded value of a "codedValues" entry that holds any member.
void append_coded_value(QList<QPair<QVariant, QString>>& values, const QVariant& code, const QVariant& name)
{
  values.append({code_of(code), name.toString()});
}

// What a "domain" object says, whether read from a map or from the text.
struct Domain_parts {
  QVariant name;
  QVariant type;
  bool has_coded_values = false; // "codedValues" is a list with entries
  QList<QPair<QVariant, QString>> coded_values;
  QVariant range;
};

// The checks run in rising precedence and the last match wins: a range beats coded values, which
// beat "inherited". Apart from "inherited" the type word is not consulted, so {"type": "range"}
// without a range gives null, as does a domain with nothing but a name.
Domain* make_domain(const Domain_parts& d, QObject* parent)
{
  const QString name = d.name.toString();
  const QString type = d.type.toString();
  Domain* made = nullptr;
  if (!type.isEmpty() && type.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0)
    made = new InheritedDomain(name, parent);
  if (d.has_coded_values)
    made = new CodedValueDomain(name, d.coded_values, parent);
  if (has_range(d.range)) {
    // The result of read_range is not needed: a range that is present but malformed, such as [1,
    // 5, 9], still makes a RangeDomain, with both bounds NaN.
    double min = std::nan("");
    double max = std::nan("");
    read_range(d.range, min, max);
    made = new RangeDomain(name, min, max, parent);
  }
  return made;
}

// The value whose first token the parser has just read, checked and
// dropped.
bool skip_value(JSON_parser& parser)
{
  QVariant ignored;
  return json_value_to_variant(parser, ignored);
}

// The parser has just read the first token of "codedValues".
bool read_coded_values(JSON_parser& parser, JSON_iterator::JSON_token token, Domain_parts& d)
{
  // Starting afresh means that a repeated "codedValues" key replaces the earlier list and does not
  // add to it.
  d.has_coded_values = false;
  d.coded_values.clear();
  if (token != JSON_iterator::start_array)
    return skip_value(parser);
  for (;;) {
    token = parser.next_token();
    if (token == JSON_iterator::end_array)
      return true;
    // Set for any entry, even one that is not an object. A list such as [5] therefore makes a
    // CodedValueDomain without values, the same outcome as in domain_from_json.
    d.has_coded_values = true;
    if (token != JSON_iterator::start_object) {
      if (!skip_value(parser))
        return false;
      continue;
    }
    QVariant code;
    QVariant name;
    bool any_member = false;
    for (;;) {
      token = parser.next_token();
      if (token == JSON_iterator::end_object)
        break;
      if (token != JSON_iterator::field_name)
        return false;
      any_member = true;
      const std::string key = parser.current_string();
      // Steps from the member name to the first token of its value, which json_value_to_variant
      // expects to have been read already.
      parser.next_token();
      QVariant value;
      if (!json_value_to_variant(parser, value))
        return false;
      if (key == "code")
        code = value;
      else if (key == "name")
        name = value;
    }
    // An empty object {} adds no value, though it has already marked the list as having entries.
    if (any_member)
      append_coded_value(d.coded_values, code, name);
  }
}

// The parser has just read the first token of "domain"; filled tells
// whether it is an object with members.
bool read_domain_parts(JSON_parser& parser, JSON_iterator::JSON_token token, Domain_parts& d, bool& filled)
{
  // Everything is reset first, so the last of several "domain" members counts in full and none of
  // the earlier one shows through.
  d = Domain_parts();
  filled = false;
  if (token != JSON_iterator::start_object)
    return skip_value(parser);
  for (;;) {
    token = parser.next_token();
    if (token == JSON_iterator::end_object)
      return true;
    if (token != JSON_iterator::field_name)
      return false;
    // A single member of any name is enough, matching the isEmpty test on the map in
    // domain_from_json; {} leaves it false and the field gets no domain from it.
    filled = true;
    const std::string key = parser.current_string();
    token = parser.next_token();
    if (key == "codedValues") {
      // The token is handed on because it has already been taken from the parser and cannot be
      // read a second time.
      if (!read_coded_values(parser, token, d))
        return false;
      continue;
    }
    QVariant value;
    if (!json_value_to_variant(parser, value))
      return false;
    if (key == "name")
      d.name = value;
    else if (key == "type")
      d.type = value;
    else if (key == "range")
      d.range = value;
  }
}

} // namespace

// The members of a field object Field reads.
struct Field_parts {
  QVariant name;
  QVariant type;
  QVariant alias;
  QVariant editable;
  QVariant length;
};

// --- Domains ---

Domain* Domain::clone(QObject* parent) const
{
  auto* copy = new Domain(parent);
  copy->name_ = name_;
  return copy;
}

QString Domain::toJson() const { return variant_map_to_json(QVariantMap{{QStringLiteral("name"), name_}}); }

RangeDomain::RangeDomain(QObject* parent) : Domain(parent), min_(std::nan("")), max_(std::nan("")) {}

// The base constructor receives just the parent, so the name is set in the body.
RangeDomain::RangeDomain(const QString& name, const double& min, const double& max, QObject* parent)
    : Domain(parent), min_(min), max_(max)
{
  name_ = name;
}

Domain* RangeDomain::clone(QObject* parent) const { return new RangeDomain(name_, min_, max_, parent); }

QString RangeDomain::toJson() const
{
  QVariantMap map;
  map.insert(QStringLiteral("name"), name_);
  map.insert(QStringLiteral("type"), QStringLiteral("range"));
  map.insert(QStringLiteral("range"), QVariantMap{{QStringLiteral("minValue"), number_or_nan(min_)},
                                                  {QStringLiteral("maxValue"), number_or_nan(max_)}});
  return variant_map_to_json(map);
}

// Services send the range as [min, max]; toJson writes it as an object
// with "minValue" and "maxValue" ("NaN" for an unset bound). Both read.
void RangeDomain::fromJson(const QString& json)
{
  // Acts as an update: {"name": "depth"} changes the name and leaves the bounds, since read_range
  // writes them only when it accepts the whole range.
  const QVariantMap map = map_of(json);
  if (map.contains(QStringLiteral("name")))
    name_ = map.value(QStringLiteral("name")).toString();
  read_range(map.value(QStringLiteral("range")), min_, max_);
}

QString RangeDomain::toString() const
{
  return QStringLiteral("RangeDomain: [ domainName:") + name_ + QStringLiteral(", minValue:") +
         QString::number(min_, 'g', 6) + QStringLiteral(", maxValue:") + QString::number(max_, 'g', 6) +
         QStringLiteral(" ]");
}

// Codes from this form are strings, added in the key order of the QMap; the list form below keeps
// the caller's order and code types.
CodedValueDomain::CodedValueDomain(const QString& name, const QMap<QString, QString>& values, QObject* parent)
    : Domain(parent)
{
  name_ = name;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it)
    values_.append({QVariant(it.key()), it.value()});
}

CodedValueDomain::CodedValueDomain(const QString& name, const QList<QPair<QVariant, QString>>& values, QObject* parent)
    : Domain(parent), values_(values)
{
  name_ = name;
}

// Codes are reduced to text, so the number 1 and the string "1" share one entry and the later name
// wins. The order becomes that of the text, with "10" before "2".
QMap<QString, QString> CodedValueDomain::codedValues() const
{
  QMap<QString, QString> map;
  for (const auto& pair : values_)
    map.insert(pair.first.toString(), pair.second);
  return map;
}

Domain* CodedValueDomain::clone(QObject* parent) const { return new CodedValueDomain(name_, values_, parent); }

QString CodedValueDomain::toJson() const
{
  QVariantList list;
  for (const auto& pair : values_)
    list.append(QVariantMap{{QStringLiteral("code"), pair.first}, {QStringLiteral("name"), pair.second}});
  QVariantMap map;
  map.insert(QStringLiteral("name"), name_);
  map.insert(QStringLiteral("type"), QStringLiteral("codedValue"));
  map.insert(QStringLiteral("codedValues"), list);
  return variant_map_to_json(map);
}

void CodedValueDomain::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  // The list is replaced as a whole, so JSON without "codedValues" leaves it empty, whereas the
  // name survives when none is given.
  values_.clear();
  if (map.value(QStringLiteral("name")).isValid())
    name_ = map.value(QStringLiteral("name")).toString();
  for (const QVariant& element : map.value(QStringLiteral("codedValues")).toList()) {
    const QVariantMap value = element.toMap();
    if (!value.isEmpty())
      append_coded_value(values_, value.value(QStringLiteral("code")), value.value(QStringLiteral("name")));
  }
}

QString CodedValueDomain::toString() const
{
  QString text = QStringLiteral("CodedValueDomain(: [ domainName:") + name_ + QStringLiteral(", codedValues:");
  for (const auto& pair : values_)
    text += QLatin1Char('{') + pair.first.toString() + QLatin1Char(',') + pair.second + QLatin1Char('}');
  return text + QStringLiteral(" ]");
}

Domain* InheritedDomain::clone(QObject* parent) const { return new InheritedDomain(name_, parent); }

QString InheritedDomain::toJson() const
{
  return variant_map_to_json(
      QVariantMap{{QStringLiteral("name"), name_}, {QStringLiteral("type"), QStringLiteral("inherited")}});
}

QString InheritedDomain::toString() const { return QStringLiteral("InheritedDomain [domainName=") + name_ + "]"; }

// The map route to make_domain; the emptiness rules here have to match read_domain_parts, or the
// same JSON would give different domains on the two routes.
Domain* domain_from_json(const QVariantMap& d, QObject* parent)
{
  if (d.isEmpty())
    return nullptr;
  Domain_parts parts;
  parts.name = d.value(QStringLiteral("name"));
  parts.type = d.value(QStringLiteral("type"));
  const QVariantList coded = d.value(QStringLiteral("codedValues")).toList();
  parts.has_coded_values = !coded.isEmpty();
  for (const QVariant& element : coded) {
    const QVariantMap value = element.toMap();
    if (!value.isEmpty())
      append_coded_value(parts.coded_values, value.value(QStringLiteral("code")), value.value(QStringLiteral("name")));
  }
  parts.range = d.value(QStringLiteral("range"));
  return make_domain(parts, parent);
}

// --- Field ---

Field::Field() : impl_(std::make_shared<Field_impl>()) {}

// The domain passed in stays with the caller. The field holds its own clone, parented to its
// Field_impl and therefore destroyed along with it.
Field::Field(const QString& name, const QString& alias, const QString& type_name, Domain* domain) : Field()
{
  impl_->name = name;
  impl_->alias = alias;
  impl_->type_name = type_name;
  impl_->field_type = toFieldType(type_name);
  if (domain)
    impl_->domain = domain->clone(impl_.get());
}

// A deep copy: the new Field gets a Field_impl of its own, so later changes to one do not show in
// the other. Copying a moved-from Field gives a default one.
Field::Field(const Field& other) : Field()
{
  if (other.impl_)
    impl_->copy_from(*other.impl_);
}

Field::Field(Field&& other) noexcept = default;

Field& Field::operator=(const Field& other)
{
  if (this != &other) {
    // The copy is finished before impl_ is switched, so an exception on the way leaves this field
    // as it was. A Domain pointer taken from domain() earlier belongs to the old Field_impl and
    // must not be used afterwards.
    auto fresh = std::make_shared<Field_impl>();
    if (other.impl_)
      fresh->copy_from(*other.impl_);
    impl_ = fresh;
  }
  return *this;
}

Field& Field::operator=(Field&& other) noexcept = default;
Field::~Field() = default;

void Field::fromJson(const QString& json)
{
  const QVariantMap map = map_of(json);
  Field_parts parts;
  parts.name = map.value(QStringLiteral("name"));
  parts.type = map.value(QStringLiteral("type"));
  parts.alias = map.value(QStringLiteral("alias"));
  parts.editable = map.value(QStringLiteral("editable"));
  parts.length = map.value(QStringLiteral("length"));
  // This comes before the domain is made, because it creates a missing Field_impl, and that object
  // becomes the domain's parent.
  Field_impl& impl = read_parts_(parts);
  if (Domain* domain = domain_from_json(map.value(QStringLiteral("domain")).toMap(), &impl))
    impl.domain = domain;
}

Field_impl& Field::read_parts_(const Field_parts& parts)
{
  if (!impl_)
    impl_ = std::make_shared<Field_impl>();
  impl_->name = parts.name.toString();
  impl_->type_name = parts.type.toString();
  // An unknown type gives NoType, yet its text stays in type_name, so toJson writes the same word
  // back.
  impl_->field_type = toFieldType(impl_->type_name);
  impl_->alias = parts.alias.toString();
  impl_->editable = parts.editable.toBool();
  bool ok = false;
  const int length = parts.length.toInt(&ok);
  // A length that is absent or no number becomes 0, which toJson treats as not given.
  impl_->length = ok ? length : 0;
  return *impl_;
}

// Expects the opening brace to be consumed and reads up to the matching closing one. Values are
// gathered first and applied only at the end, so a false return leaves the field untouched.
bool read_field_object(JSON_parser& parser, Field& field)
{
  Field_parts parts;
  Domain_parts domain;
  bool has_domain = false;
  for (;;) {
    JSON_iterator::JSON_token token = parser.next_token();
    if (token == JSON_iterator::end_object)
      break;
    if (token != JSON_iterator::field_name)
      return false;
    const std::string key = parser.current_string();
    token = parser.next_token();
    if (key == "domain") {
      if (!read_domain_parts(parser, token, domain, has_domain))
        return false;
      continue;
    }
    QVariant value;
    if (!json_value_to_variant(parser, value))
      return false;
    if (key == "name")
      parts.name = value;
    else if (key == "type")
      parts.type = value;
    else if (key == "alias")
      parts.alias = value;
    else if (key == "editable")
      parts.editable = value;
    else if (key == "length")
      parts.length = value;
  }
  // Members may come in any order, so the domain waits as plain parts until the Field_impl that
  // will be its parent is settled.
  Field_impl& impl = field.read_parts_(parts);
  if (has_domain) {
    if (Domain* made = make_domain(domain, &impl))
      impl.domain = made;
  }
  return true;
}

QString Field::toJson() const
{
  QVariantMap map;
  map.insert(QStringLiteral("name"), name());
  map.insert(QStringLiteral("alias"), alias());
  map.insert(QStringLiteral("type"), impl_ ? impl_->type_name : QString());
  // Left out when false, as is a length of 0; reading an absent member gives those same values
  // back.
  if (isEditable())
    map.insert(QStringLiteral("editable"), true);
  if (length() > 0)
    map.insert(QStringLiteral("length"), length());
  // The domain's text is parsed into a map again so that it nests as an object and not as a quoted
  // string.
  if (Domain* d = domain())
    map.insert(QStringLiteral("domain"), map_of(d->toJson()));
  return variant_map_to_json(map);
}

QString Field::toString() const
{
  return QStringLiteral("Field: [ name: ") + name() + QStringLiteral(", alias: ") + alias() +
         QStringLiteral(", fieldType: ") + (impl_ ? impl_->type_name : QString()) + QStringLiteral(", Domain: ") +
         (domain() ? domain()->domainName() : QString()) + QStringLiteral(" ]");
}

bool Field::isEmpty() const
{
  return !impl_ || (impl_->name.isEmpty() && impl_->alias.isEmpty() && impl_->type_name.isEmpty() && !impl_->domain);
}

void Field::clear()
{
  if (!impl_)
    return;
  impl_->name.clear();
  impl_->alias.clear();
  impl_->type_name.clear();
  impl_->domain = nullptr;
}

QString Field::name() const { return impl_ ? impl_->name : QString(); }
QString Field::alias() const { return impl_ ? impl_->alias : QString(); }
FieldType Field::fieldType() const { return impl_ ? impl_->field_type : FieldType::NoType; }
int Field::length() const { return impl_ ? impl_->length : 0; }
bool Field::isEditable() const { return impl_ && impl_->editable; }
// The field keeps ownership: the pointer is valid no longer than the Field_impl behind it, so
// callers who need the domain for longer should clone it.
Domain* Field::domain() const { return impl_ ? impl_->domain.data() : nullptr; }

QString Field::toWexoFieldType(FieldType type)
{
  const Field_type_row* row = row_of(type);
  return row ? QString::fromLatin1(row->rest_name) : QString();
}

FieldType Field::toFieldType(const QString& name)
{
  if (name.isEmpty())
    return FieldType::NoType;
  // Starts at 1 because row 0 is the nameless NoType. The match is exact and case-sensitive:
  // "wexoFieldTypeOID" is found at index 8, "wexofieldtypeoid" gives NoType.
  for (int i = 1; i < field_type_count; ++i)
    if (name == QLatin1String(field_types[i].rest_name))
      return static_cast<FieldType>(i);
  return FieldType::NoType;
}

int Field::toVariantType(FieldType type)
{
  const Field_type_row* row = row_of(type);
  return row ? row->variant_type : 0;
}

int Field::toMetaType(FieldType type)
{
  const Field_type_row* row = row_of(type);
  return row ? row->meta_type : 0;
}

// Converts in place and returns false when the value does not fit the type. A value that already
// has the wanted QVariant type passes unchanged, which also keeps a ready QDateTime away from the
// millisecond path.
bool Field::convertValueType(QVariant& value, FieldType type)
{
  const int t = toVariantType(type);
  if (t == static_cast<int>(value.type()))
    return true;
  if (type == FieldType::Date) {
    // Only a count of milliseconds is a date; anything else would silently
    // become the epoch.
    qint64 ms = 0;
    if (!try_variant_to_qint64(value, ms))
      return false;
    value = QDateTime::fromMSecsSinceEpoch(ms);
    return true;
  }
  // This test looks only at the pair of types: the string "abc" passes it for an integer field and
  // fails in convert, after which the value no longer holds the original text.
  if (!value.canConvert(t))
    return false;
  return value.convert(t);
}

} // namespace Gavlin
