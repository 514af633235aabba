// One relationship of a geodatabase feature table, read from an element of
// the "relationships" array of the table's stored layer JSON. A value:
// every object holds its own record, copies never share one. The
// geodatabase it was read for is remembered, not owned.
#pragma once

#include <QString>

#include <memory>

namespace Gavlin {

class Geodatabase;
class GeodatabaseFeatureTable;
class Relationship_impl;

enum class RelationshipCardinality { NoCardinality = 0, OneToOne = 1, OneToMany = 2, ManyToMany = 3 };

enum class RelationshipRole { NoRole = 0, Origin = 1, Destination = 2 };

class Relationship {
public:
  Relationship();
  Relationship(const Relationship& other);
  // The source is left without a record: empty, only to be assigned to or
  // destroyed.
  Relationship(Relationship&& other) noexcept;
  Relationship& operator=(const Relationship& other);
  Relationship& operator=(Relationship&& other) noexcept;
  ~Relationship();

  // Missing ids read as 0 (a valid id); a missing cardinality, role or
  // composite flag keeps its value.
  void fromJson(const QString& json, Geodatabase* geodatabase);

  // True for a moved-from object and while every field has its default.
  bool isEmpty() const;
  void clear();

  int relationshipId() const;
  QString name() const;
  QString keyField() const;
  RelationshipCardinality cardinality() const;
  RelationshipRole role() const;
  bool isComposite() const;
  int relatedTableId() const;
  Geodatabase* geodatabase() const;
  // The first table of the geodatabase whose service layer id is the
  // related table id; null without a geodatabase or such a table. Only
  // while the geodatabase lives (it comes with the local geodatabases).
  GeodatabaseFeatureTable* relatedTable() const;

  QString toString() const;

private:
  // A moved-from object gets a fresh record before it is written.
  Relationship_impl& write_();

  std::shared_ptr<Relationship_impl> impl_;
};

} // namespace Gavlin
