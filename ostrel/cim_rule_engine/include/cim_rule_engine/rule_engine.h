// What a symbol dictionary asks of the rules of its symbology standard:
// the dictionary keys of a symbol's layers, its label ids, its geometry
// type and the conversion between a tactical graphic's control points and
// the geometry the map draws. One engine per dictionary, made by the
// factory registered under the dictionary's name.
//
// Threading: engines cache what they read (central icons, the geometry
// converter), so an engine is used by one thread at a time; the symbol
// dictionary calls it under its own lock.
#pragma once

#include "cim_rule_engine/dictionary_data_provider.h"

#include "geometry/geometry.h"
#include "geometry/multi_point.h"
#include "geometry/spatial_reference.h"

#include <boost/any.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

// Attribute name to value, as graphics and messages carry them. Engines
// match names without regard to ASCII case; "sic" holds the symbol
// identifier, "_wkid" and "_wkt" the spatial reference of control points.
using Symbol_attributes = std::map<std::string, boost::any>;

// A symbol's attributes read where their owner holds them (a message's
// properties, say), so that an engine that looks up a few names per call
// needs no map built for it. The owner makes the map only when it is
// asked for it, and may keep it for the next call.
class Symbol_attribute_view {
public:
  // The text held under exactly this name; null when the name is absent
  // or its value is no text. Valid while the view is.
  virtual const std::string* find_text(const std::string& name) const = 0;
  // Every attribute, as the map an engine would have been given.
  virtual const Symbol_attributes& attributes() const = 0;

protected:
  ~Symbol_attribute_view() = default;
};

class Rule_engine {
public:
  virtual ~Rule_engine() = default;
  // The dictionary keys of the symbol's layers, central icon first.
  virtual std::vector<std::string> get_symbol_names(const Symbol_attributes& attributes) = 0;
  // The label rule ids of the symbol, in order.
  virtual std::vector<std::string>
  symbol_attributes_to_label_ids(const Symbol_attributes& attributes) = 0;
  // The display geometry of the control points (a multipoint) in the
  // spatial reference (which may be empty), or empty. Lines and areas are
  // stamped with the ordinal of their conversion type at vertex 0,
  // ordinate 0 of the vertex attribute enum_texture_3d (semantics 7).
  virtual std::shared_ptr<Geometry::Geometry> get_derived_geometry_from_control_points(
      const Symbol_attributes& attributes,
      const std::shared_ptr<Geometry::Geometry>& control_points,
      const std::shared_ptr<Geometry::Spatial_reference>& sr) = 0;
  // The same, the attributes read through a view: engines that read only
  // a few names override it; by default it runs on the view's map.
  virtual std::shared_ptr<Geometry::Geometry>
  derive_geometry(const Symbol_attribute_view& attributes,
                  const std::shared_ptr<Geometry::Geometry>& control_points,
                  const std::shared_ptr<Geometry::Spatial_reference>& sr)
  {
    return get_derived_geometry_from_control_points(attributes.attributes(), control_points, sr);
  }
  // The control points of a display geometry, stamped the same way, or
  // empty.
  virtual std::shared_ptr<Geometry::Multi_point>
  get_control_points_from_geometry(const Symbol_attributes& attributes,
                                   const std::shared_ptr<Geometry::Geometry>& geometry,
                                   const std::shared_ptr<Geometry::Spatial_reference>& sr) = 0;
  // Point 513, polyline 25607 or polygon 27656.
  virtual Geometry::Geometry::Geometry_type
  get_geometry_type(const Symbol_attributes& attributes) = 0;
  // The reader of the dictionary's file, given once when it opens.
  virtual void set_data_provider(const std::shared_ptr<Dictionary_data_provider>& provider) = 0;
};

using Rule_engine_factory = std::function<std::shared_ptr<Rule_engine>()>;

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
