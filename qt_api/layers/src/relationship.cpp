// Reading one relationship of a stored layer description.
#include "qt_api/relationship.h"

#include "qt_api/json_conversion.h"

#include <QVariantMap>

namespace Gavlin {

// Holds the values of one relationship behind Relationship's impl_ pointer. fromJson fills them,
// mapping the wire texts to enum members through from_wire. A copy gets a record of its own, while
// a move takes the pointer and leaves the source with a null one. Getters then read the shared
// defaults() record, and fromJson and clear make a new record through write_. isEmpty compares
// against the initial values below, so the two must change together.
class Relationship_impl {
public:
  int relationship_id = -1;
  QString name;
  QString key_field;
  RelationshipCardinality cardinality = RelationshipCardinality::NoCardinality;
  RelationshipRole role = RelationshipRole::NoRole;
  bool composite = false;
  int related_table_id = -1;
  // Borrowed from the caller of fromJson: copies share the pointer and nothing here deletes it.
  Geodatabase* geodatabase = nullptr;
};

namespace {

const Relationship_impl& defaults()
{
  // Const and shared by every object without a record; changes have to go through write_ instead.
  static const Relationship_impl record;
  return record;
}

// The wire text's member, without regard to case; fallback for any other
// text.
template <typename Enum, std::size_t N>
Enum from_wire(const QString& text, const std::pair<const char*, Enum> (&names)[N], Enum fallback)
{
  for (const auto& name : names)
    if (text.compare(QLatin1String(name.first), Qt::CaseInsensitive) == 0)
      return name.second;
  return fallback;
}

} // namespace

Relationship::Relationship() : impl_(std::make_shared<Relationship_impl>()) {}

// Copies the record, not the shared pointer; with a shared record, fromJson on one object would
// also change the other. A moved-from source copies as defaults.
Relationship::Relationship(const Relationship& other)
    : impl_(std::make_shared<Relationship_impl>(other.impl_ ? *other.impl_ : defaults()))
{
}

Relationship::Relationship(Relationship&& other) noexcept = default;

Relationship& Relationship::operator=(const Relationship& other)
{
  if (this != &other)
    impl_ = std::make_shared<Relationship_impl>(other.impl_ ? *other.impl_ : defaults());
  return *this;
}

Relationship& Relationship::operator=(Relationship&& other) noexcept = default;
Relationship::~Relationship() = default;

Relationship_impl& Relationship::write_()
{
  if (!impl_)
    impl_ = std::make_shared<Relationship_impl>();
  return *impl_;
}

void Relationship::fromJson(const QString& json, Geodatabase* geodatabase)
{
  QVariantMap map;
  // Text that does not parse is treated as an empty object, so nothing half-read reaches the
  // record.
  if (!json_to_variant_map(map, json))
    map.clear();
  Relationship_impl& d = write_();
  d.geodatabase = geodatabase;
  // The ids and names are overwritten on each read, whether or not their keys are present.
  // Cardinality, role and composite further down change only when the JSON supplies them.
  d.relationship_id = variant_to_int(map.value(QStringLiteral("id")));
  d.related_table_id = variant_to_int(map.value(QStringLiteral("relatedTableId")));
  d.name = map.value(QStringLiteral("name")).toString();
  d.key_field = map.value(QStringLiteral("keyField")).toString();

  static const std::pair<const char*, RelationshipCardinality> cardinalities[] = {
      {"wexoRelCardinalityOneToOne", RelationshipCardinality::OneToOne},
      {"wexoRelCardinalityOneToMany", RelationshipCardinality::OneToMany},
      {"wexoRelCardinalityManyToMany", RelationshipCardinality::ManyToMany}};
  const QString cardinality = map.value(QStringLiteral("cardinality")).toString();
  // Absent or empty text keeps the earlier value, while unknown text resets it to NoCardinality.
  // The role below follows the same rule.
  if (!cardinality.isEmpty())
    d.cardinality = from_wire(cardinality, cardinalities, RelationshipCardinality::NoCardinality);

  static const std::pair<const char*, RelationshipRole> roles[] = {
      {"wexoRelRoleOrigin", RelationshipRole::Origin}, {"wexoRelRoleDestination", RelationshipRole::Destination}};
  const QString role = map.value(QStringLiteral("role")).toString();
  if (!role.isEmpty())
    d.role = from_wire(role, roles, RelationshipRole::NoRole);

  // Looking up the entry tells a missing key from a false one: an explicit false clears an earlier
  // true, a missing key does not.
  const auto composite = map.constFind(QStringLiteral("composite"));
  if (composite != map.constEnd())
    d.composite = composite->toBool();
}

bool Relationship::isEmpty() const
{
  if (!impl_)
    return true;
  const Relationship_impl& d = *impl_;
  // One value off its default is enough to make this false, so a relationship that has only a
  // geodatabase is not empty.
  return d.relationship_id == -1 && d.name.isEmpty() && d.key_field.isEmpty() &&
         d.cardinality == RelationshipCardinality::NoCardinality && d.role == RelationshipRole::NoRole &&
         !d.composite && d.related_table_id == -1 && d.geodatabase == nullptr;
}

// Also drops the geodatabase pointer, and works on a moved-from object because write_ supplies a
// record.
void Relationship::clear() { write_() = Relationship_impl(); }

int Relationship::relationshipId() const { return (impl_ ? *impl_ : defaults()).relationship_id; }
QString Relationship::name() const { return (impl_ ? *impl_ : defaults()).name; }
QString Relationship::keyField() const { return (impl_ ? *impl_ : defaults()).key_field; }
RelationshipCardinality Relationship::cardinality() const { return (impl_ ? *impl_ : defaults()).cardinality; }
RelationshipRole Relationship::role() const { return (impl_ ? *impl_ : defaults()).role; }
bool Relationship::isComposite() const { return (impl_ ? *impl_ : defaults()).composite; }
int Relationship::relatedTableId() const { return (impl_ ? *impl_ : defaults()).related_table_id; }
Geodatabase* Relationship::geodatabase() const { return (impl_ ? *impl_ : defaults()).geodatabase; }

QString Relationship::toString() const
{
  // Reads through the getters, so a moved-from object prints "Relationship [id=-1, name=]".
  return QStringLiteral("Relationship [id=") + QString::number(relationshipId()) + QStringLiteral(", name=") + name() +
         QStringLiteral("]");
}

} // namespace Gavlin
