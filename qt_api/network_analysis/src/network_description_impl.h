// The record behind a network description. Besides the public fields it
// keeps what only the tasks read (default directions language, directions
// time attribute, impedance and accumulate names); the local route task
// fills the public fields from an on-device network.
#pragma once

#include "qt_api/network_description.h"

namespace Gavlin {

struct Network_description {
  QString name;
  QList<CostAttribute> cost_attributes;
  QList<RestrictionAttribute> restriction_attributes;
  QStringList supported_directions_languages;
  QStringList supported_directions_styles;
  QString default_directions_language;
  QString directions_time_attribute;
  QString impedance_attribute;
  QStringList accumulate_attribute_names;
};

// The library's access to the fields without public accessors.
struct Network_description_fields {
  static const Network_description& of(const NetworkDescription& description) { return description.impl_.read(); }
  static Network_description& of(NetworkDescription& description) { return description.impl_.write(); }
};

} // namespace Gavlin
