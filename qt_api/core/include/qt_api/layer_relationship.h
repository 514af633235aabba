// One relationship of a service layer: its id, name and the id of the
// related table.
#pragma once

#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

struct Layer_relationship_impl;

class LayerRelationship {
public:
  LayerRelationship();
  LayerRelationship(const LayerRelationship& other);
  LayerRelationship(LayerRelationship&& other) noexcept;
  LayerRelationship& operator=(const LayerRelationship& other);
  LayerRelationship& operator=(LayerRelationship&& other) noexcept;
  ~LayerRelationship();

  // Missing ids read as 0, which is a valid id: only a never-read value
  // holds −1.
  void fromJson(const QString& json);
  // The relationship's id.
  int layerId() const;
  QString name() const;
  int relatedTableId() const;
  bool isEmpty() const;
  void clear();
  QString toString() const;

private:
  Value_record<Layer_relationship_impl> impl_;
};

} // namespace Gavlin
