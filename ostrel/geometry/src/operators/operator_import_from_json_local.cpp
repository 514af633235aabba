// Entry points of the JSON reader: text, token stream and tree all end in
// the same readers; text is parsed in place, a tree walked in place.
#include "operator_import_from_json_local.h"

#include "common/json_parser.h"
#include "geometry/geographic_transformation.h"
#include "geometry/geometry_exception.h"
#include "geometry/projection_transformation.h"
#include "encodings/json_document_sequential.h"
#include "operator_import_from_json_helper.h"

namespace Wexo_ostrel {
namespace Geometry {

using Common::JSON_iterator;
using Helper = Operator_import_from_JSON_helper;

// Makes the same lookup as from_engine, but on the factory that
// Operator_factory_local::get_instance() hands out, so callers need not hold a factory.
std::shared_ptr<Operator_import_from_JSON> Operator_import_from_JSON::local()
{
  return operator_from_factory<Operator_import_from_JSON>(*Operator_factory_local::get_instance(),
                                                          Type_import_from_JSON);
}

// Looks the operator up in the caller's factory under Type_import_from_JSON, so the result depends
// on what that factory has registered for that type.
std::shared_ptr<Operator_import_from_JSON>
Operator_import_from_JSON::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_import_from_JSON>(factory, Type_import_from_JSON);
}

namespace {

// Shared last step of the three execute overloads. The iterator must already stand on the first
// token of the value. Both read switches are true, so geometry and spatial reference are gathered
// in one pass over the tokens.
std::shared_ptr<Map_geometry> read_map_geometry(int flags, Geometry::Geometry_type type,
                                                JSON_iterator& it)
{
  std::shared_ptr<Geometry> geometry;
  std::shared_ptr<Spatial_reference> sr;
  Helper::import_map_geometry_from_JSON(type, flags, it, geometry, sr, true, true);
  // One of the two is enough: a value with a spatial reference but no geometry still gives a
  // Map_geometry, whose geometry is then null. Callers must therefore test the parts as well as
  // the result.
  if (!geometry && !sr)
    return nullptr;
  return std::make_shared<Map_geometry>(geometry, sr);
}

// Only looks at the current token and never advances, so the reader called next still finds the
// iterator on the start of the object, where it has to begin.
void require_object_start(JSON_iterator& it, const char* message)
{
  if (it.current_token() != JSON_iterator::start_object)
    throw_invalid_argument_exception(message);
}

} // namespace

// The shared_ptr handed to the parser has a deleter that does nothing, so it does not own the
// string. That holds because the parser is a local and is gone before the caller can release the
// text.
std::shared_ptr<Map_geometry>
Operator_import_from_JSON_local::execute(int flags, Geometry::Geometry_type type,
                                         const std::string& text, Progress_tracker* progress) const
{
  // The parser reads the caller's string where it is.
  Common::JSON_parser parser(std::shared_ptr<const std::string>(&text, [](const std::string*) {}));
  // The stream overload tests the current token, so the parser must be moved onto the first one
  // beforehand. A text such as [1] begins with an array and so ends in that overload's exception.
  parser.next_token();
  return execute(flags, type, parser, progress);
}

// The caller must have advanced the iterator to the value's first token. Afterwards it stands on
// the value's last token, so a caller reading a larger document goes on with next_token().
std::shared_ptr<Map_geometry> Operator_import_from_JSON_local::execute(int flags,
                                                                       Geometry::Geometry_type type,
                                                                       JSON_iterator& it,
                                                                       Progress_tracker*) const
{
  require_object_start(it, "failed to import map geometry: start of object is expected");
  return read_map_geometry(flags, type, it);
}

// There is no start check here, unlike in the iterator overload: the parameter type already says
// that the value is an object.
std::shared_ptr<Map_geometry>
Operator_import_from_JSON_local::execute(int flags, Geometry::Geometry_type type,
                                         const Common::JSON_object& tree, Progress_tracker*) const
{
  JSON_document_sequential it(tree);
  // A new iterator has to be advanced once before a reader may look at its current token.
  it.next_token();
  return read_map_geometry(flags, type, it);
}

// Gives the geometry alone, with no Map_geometry around it, so a spatial reference is not handed
// back; execute is the call that returns both.
std::shared_ptr<Geometry>
Operator_import_from_JSON_local::import_geometry(int flags, Geometry::Geometry_type type,
                                                 JSON_iterator& it, Progress_tracker*) const
{
  require_object_start(it, "failed to import geometry: start of object is expected");
  return Helper::import_geometry_from_JSON(flags, type, it);
}

std::shared_ptr<Geometry>
Operator_import_from_JSON_local::import_geometry(int flags, Geometry::Geometry_type type,
                                                 const Common::JSON_object& tree,
                                                 Progress_tracker*) const
{
  JSON_document_sequential it(tree);
  it.next_token();
  return Helper::import_geometry_from_JSON(flags, type, it);
}

// Throws unless the iterator is on an object's start, so a null value has to be handled by the
// caller before this call.
std::shared_ptr<Spatial_reference>
Operator_import_from_JSON_local::import_spatial_reference(JSON_iterator& it,
                                                          Progress_tracker*) const
{
  require_object_start(it, "failed to import spatial reference: start of object is expected");
  return Helper::import_from_JSON_spatial_reference(it);
}

std::shared_ptr<Spatial_reference>
Operator_import_from_JSON_local::import_spatial_reference(const Common::JSON_object& tree,
                                                          Progress_tracker*) const
{
  JSON_document_sequential it(tree);
  it.next_token();
  return Helper::import_from_JSON_spatial_reference(it);
}

std::shared_ptr<Projection_transformation>
Operator_import_from_JSON_local::import_projection_transformation(JSON_iterator& it,
                                                                  Progress_tracker*) const
{
  require_object_start(it, "projection transformation: start of object is expected");
  return Helper::import_from_JSON_projection_transformation(it);
}

std::shared_ptr<Projection_transformation>
Operator_import_from_JSON_local::import_projection_transformation(const Common::JSON_object& tree,
                                                                  Progress_tracker*) const
{
  JSON_document_sequential it(tree);
  it.next_token();
  return Helper::import_from_JSON_projection_transformation(it);
}

// Does without the object check of its siblings, because the reader also takes a null value, which
// gives a null result, and an array, which gives a chain. Requiring an object's start would refuse
// both.
std::shared_ptr<Composite_geographic_transformation>
Operator_import_from_JSON_local::import_composite_geographic_transformation(JSON_iterator& it,
                                                                            Progress_tracker*) const
{
  return Helper::import_from_JSON_composite_geographic_transformation(it);
}

std::shared_ptr<Composite_geographic_transformation>
Operator_import_from_JSON_local::import_composite_geographic_transformation(
    const Common::JSON_object& tree, Progress_tracker*) const
{
  JSON_document_sequential it(tree);
  it.next_token();
  return Helper::import_from_JSON_composite_geographic_transformation(it);
}

} // namespace Geometry
} // namespace Wexo_ostrel
