// A feature of a local feature table: a Feature that knows its table.
// Attributes and geometry given at construction are kept only when they
// fit the table's fields, geometry type and spatial reference.
#pragma once

#include <QVariantMap>

#include <cstddef>
#include <new>

#include "qt_api/feature.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

class FeatureTable;
class GeodatabaseFeatureTable;
class Geodatabase_feature_impl;
class Table_feature_state;

class GeodatabaseFeature : public Feature {
  Q_OBJECT
public:
  explicit GeodatabaseFeature(QObject* parent = nullptr);
  // Adopts impl, as Feature does.
  GeodatabaseFeature(Feature_impl* impl, QObject* parent);
  GeodatabaseFeature(const QVariantMap& attributes, GeodatabaseFeatureTable* table, const Geometry& geometry,
                     QObject* parent = nullptr);
  GeodatabaseFeature(const QVariantMap& attributes, GeodatabaseFeatureTable* table, QObject* parent = nullptr);
  ~GeodatabaseFeature() override;

  // Null for a feature of no table.
  FeatureTable* table() const;
  // The symbol the table's renderer gives this feature; empty without a
  // table or renderer.
  Symbol symbol() const;
  // A feature of the same table.
  Feature* clone(QObject* parent = nullptr) const;

  Geodatabase_feature_impl* getImpl() const;

  // The features a table hands out share one allocation with their state,
  // and a query makes and ends one per row: every feature's block comes
  // from a pool of freed blocks and goes back whole, knowing its size.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept;

private:
  friend GeodatabaseFeature* new_table_feature(QObject* owner, GeodatabaseFeatureTable* table);
  GeodatabaseFeature(Table_feature_state* state, QObject* parent);
  GeodatabaseFeatureTable* ownTable() const;
};

} // namespace Gavlin
