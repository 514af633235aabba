// The toolkit's JSON of geometries, spatial references and transformations:
// the writer's exact text, the reader through text, token stream and tree,
// its messages, and its behaviour on malformed and damaged input.
#include "common/exception.h"
#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/json_value.h"
#include "common/json_writer.h"
#include "geometry/envelope.h"
#include "geometry/geographic_transformation.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "encodings/json_document_sequential.h"

#include "format_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Common::JSON_iterator;
using G = Wexo_ostrel::Geometry::Geometry;

namespace {

std::shared_ptr<Operator_import_from_JSON> reader()
{
  return Operator_import_from_JSON::local();
}
std::shared_ptr<Operator_export_to_JSON> writer()
{
  return Operator_export_to_JSON::local();
}

// Every argument after the geometry may stay at its default. A null geometry is allowed too: with
// a spatial reference alongside, the text then holds only that reference, as the last row of
// writer_texts shows.
std::string write(const G* g, int flags = 0, const Spatial_reference* sr = nullptr)
{
  return writer()->execute(flags, g, sr, nullptr);
}

// Reads the text and writes the result back: the written text shows every
// coordinate, attribute and the spatial reference that was read.
std::string reread(const std::string& text, G::Geometry_type type = G::enum_unknown)
{
  // Two different empty outcomes are kept apart here. The reader may return nothing at all, as for
  // {"X":1,"Y":2}, or a result that carries a spatial reference but no geometry. Neither marker
  // can be mistaken for written JSON, which starts with a brace.
  auto mg = reader()->execute(0, type, text, nullptr);
  if (!mg)
    return "null";
  if (!mg->get_geometry())
    return "no geometry";
  return write(mg->get_geometry().get(), 0, mg->get_spatial_reference().get());
}

// The raw string's delimiters are the outer quote and parenthesis pairs, so the inner double
// quotes belong to the expected message and must stay.
const char* const invalid_token_text = R"("invalid call with current token type")";

// The JSON family keeps its fixed text in what() and an empty message.
std::string thrown_text(const std::function<void()>& call)
{
  // Handlers are tried in order, so the JSON one has to stand first. A JSON exception that is also
  // a Common::Exception would otherwise land in the general handler and yield its empty message.
  try {
    call();
  } catch (const Common::JSON_exception& e) {
    return e.what();
  } catch (const Common::Exception& e) {
    return e.message();
  }
  // A call that does not throw yields a text no expected message equals, so the comparison in the
  // test fails and shows why.
  return "(nothing thrown)";
}

} // namespace

TEST(JSON_format, operators_are_registered)
{
  auto& factory = Operator_factory_local::get_instance();
  // The numeric values are pinned as well as the lookup, so renumbering the operator types fails
  // here even if the names still resolve.
  EXPECT_EQ(factory->get_operator(Operator::Type_import_from_JSON)->get_operator_type(), 10404);
  EXPECT_EQ(factory->get_operator(Operator::Type_export_to_JSON)->get_operator_type(), 10405);
}

TEST(JSON_format, writer_texts)
{
  auto sr = Spatial_reference::create(4326);
  Point p(1, 2);
  // A point without coordinates still has its attributes: each one added appears in the text as
  // null, next to null x and y.
  Point empty_zm;
  empty_zm.add_attribute(Vertex_description::enum_z);
  empty_zm.add_attribute(Vertex_description::enum_m);
  // This ring is left open with three vertices, and the writer repeats the first, giving four
  // positions. closed_ring below stores four and must also give four, not five, so the writer may
  // add the closing position only where it is not already there.
  Polygon ring;
  ring.start_path(0, 0);
  ring.line_to(10, 0);
  ring.line_to(10, 10);
  Polygon closed_ring; // last vertex already equals the first
  closed_ring.start_path(0, 0);
  closed_ring.line_to(10, 0);
  closed_ring.line_to(10, 10);
  closed_ring.line_to(0, 0);
  Polyline closed_path = format_fixtures::closed_path();
  // With no vertex to show a third number, the z attribute can only be seen through the "hasZ"
  // member, which must be written even for an empty list of paths.
  Polyline empty_z;
  empty_z.add_attribute(Vertex_description::enum_z);
  // 0.1 has no exact double, so the default form spells it with 17 significant digits, enough to
  // read back the same bits. The row with flags 16384 expects the short 0.1 instead.
  Point tenth(0.1, 10);
  Point nan_z(1, 2, std::nan(""));
  Multi_point mp;
  mp.add(1, 2, 3);
  mp.add(4, 5, 6);
  Envelope env(0, 1, 2, 3);
  Envelope empty_env;
  // JSON has no infinity: such a coordinate would be written as null, and
  // the reader takes a point or an envelope missing one as empty.
  const double inf = std::numeric_limits<double>::infinity();
  // One infinite coordinate empties the whole shape in the text: the finite x of 10 and z of 30
  // become null along with y, and the envelope below loses its three finite sides too.
  Point infinite_y(10, inf, 30);
  Envelope infinite_xmax(0, 0, inf, 1);

  // The rows hold plain pointers to the locals above, so those objects have to stay in scope until
  // the loop has run.
  struct Case {
    const G* g;
    int flags;
    const Spatial_reference* sr;
    const char* text;
  } cases[] = {
      {&p, 0, sr.get(), R"({"x":1,"y":2,"spatialReference":{"wkid":4326}})"},
      {&empty_zm, 0, nullptr, R"({"x":null,"y":null,"z":null,"m":null})"},
      {&empty_zm, 2, nullptr, R"({"x":null,"y":null,"m":null})"},
      {&ring, 0, nullptr, R"({"rings":[[[0,0],[10,0],[10,10],[0,0]]]})"},
      {&closed_ring, 0, nullptr, R"({"rings":[[[0,0],[10,0],[10,10],[0,0]]]})"},
      {&closed_path, 0, nullptr, R"({"paths":[[[0,0],[1,0],[1,1],[0,0]]]})"},
      {&empty_z, 0, nullptr, R"({"hasZ":true,"paths":[]})"},
      {&tenth, 0, nullptr, R"({"x":0.10000000000000001,"y":10})"},
      {&tenth, 16384, nullptr, R"({"x":0.1,"y":10})"},
      {&nan_z, 0, nullptr, R"({"x":1,"y":2,"z":null})"},
      {&mp, 0, nullptr, R"({"hasZ":true,"points":[[1,2,3],[4,5,6]]})"},
      {&mp, 2, nullptr, R"({"points":[[1,2],[4,5]]})"},
      {&env, 0, nullptr, R"({"xmin":0,"ymin":1,"xmax":2,"ymax":3})"},
      {&empty_env, 0, nullptr, R"({"xmin":null,"ymin":null,"xmax":null,"ymax":null})"},
      {&infinite_y, 0, nullptr, R"({"x":null,"y":null,"z":null})"},
      {&infinite_xmax, 0, nullptr, R"({"xmin":null,"ymin":null,"xmax":null,"ymax":null})"},
      {nullptr, 0, sr.get(), R"({"spatialReference":{"wkid":4326}})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(write(c.g, c.flags, c.sr), c.text);
}

TEST(JSON_format, spatial_reference_texts)
{
  // The id asked for and the current id differ here, so both are written. For 4326 they agree, and
  // "latestWkid" is left out.
  auto web = Spatial_reference::create(102100);
  EXPECT_EQ(writer()->export_spatial_reference(0, *web, nullptr),
            R"({"wkid":102100,"latestWkid":3857})");
  auto geo = Spatial_reference::create(4326);
  std::string with_text = writer()->export_spatial_reference(1, *geo, nullptr);
  // The expected text is put together with the string writer because the coordinate system's text
  // contains double quotes that need escaping. This also keeps the test independent of the exact
  // wording of that text.
  Common::JSON_string_writer quoted;
  quoted.start_object();
  quoted.add_pair("wkid", static_cast<std::int32_t>(4326));
  quoted.add_pair("wkt", geo->get_text());
  quoted.end_object();
  EXPECT_EQ(with_text, quoted.get_JSON_string());

  // The id compared is the latest one, which is why 102100 expects 3857. An unusable "wkt" falls
  // back to the "wkid" beside it. The id itself must be a whole JSON number: "4326" as a string
  // and 4326.5 both give null.
  struct Case {
    const char* text;
    int expected_id; // 0: null
  } cases[] = {
      {R"({"wkid":4326})", 4326},
      {R"({"wkid":102100,"latestWkid":3857})", 3857},
      {R"({"wkid":"4326"})", 0},
      {R"({"wkid":4326.5})", 0},
      {R"({})", 0},
      {R"({"vcsWkid":5703})", 0},
      {R"({"wkt":"not a coordinate system","wkid":4326})", 4326},
      {R"({"wkid":999999})", 0},
      // A repeated key and a nested value are skipped whole, so the reader
      // stays in step with the object.
      {R"({"wkid":4326,"wkid":{"a":[1,2]},"latestWkid":[3857]})", 4326},
  };
  for (const Case& c : cases) {
    Common::JSON_parser parser(c.text);
    // A new parser stands before its first token, and import_spatial_reference expects to be
    // called on the start of the object, so one step is needed first.
    parser.next_token();
    auto sr = reader()->import_spatial_reference(parser, nullptr);
    if (c.expected_id == 0) {
      EXPECT_EQ(sr, nullptr) << c.text;
    } else {
      ASSERT_NE(sr, nullptr) << c.text;
      EXPECT_EQ(sr->get_latest_ID(), c.expected_id) << c.text;
      // On success the reader must stop on the closing brace of its own object, not past it. A
      // caller reading a larger object goes on from there, and a reader that stopped elsewhere
      // would put it out of step with the remaining members.
      EXPECT_EQ(parser.current_token(), JSON_iterator::end_object) << c.text;
    }
  }
}

TEST(JSON_format, reader_results)
{
  // Rewriting shows how short or uneven parts are filled. A lone path vertex 5,5 is doubled. The
  // open two-vertex ring 0,0 1,1 comes back as 0,0 1,1 1,1 0,0, while the same ring given closed
  // stays as it was. A third number counts as z or m only if the matching flag is set, and a
  // missing one becomes null. Where two geometry members occur, the later one wins. A requested
  // type that does not fit gives "null".
  struct Case {
    const char* text;
    const char* rewritten;
    G::Geometry_type type;
  } cases[] = {
      {R"({"x":1,"y":2,"spatialReference":{"wkid":4326}})",
       R"({"x":1,"y":2,"spatialReference":{"wkid":4326}})", G::enum_unknown},
      {R"({"x":1})", R"({"x":null,"y":null})", G::enum_unknown},
      {R"({"x":1,"y":null})", R"({"x":null,"y":null})", G::enum_unknown},
      {R"({"y":2})", R"({"x":null,"y":null})", G::enum_unknown},
      {R"({"x":1,"y":2,"z":"NaN","m":null})", R"({"x":1,"y":2,"z":null,"m":null})",
       G::enum_unknown},
      {R"({"xmin":0,"ymin":0,"xmax":5})", R"({"xmin":null,"ymin":null,"xmax":null,"ymax":null})",
       G::enum_unknown},
      {R"({"xmin":0,"ymin":0,"xmax":5,"ymax":6,"zmin":1,"zmax":2})",
       R"({"xmin":0,"ymin":0,"xmax":5,"ymax":6,"zmin":1,"zmax":2})", G::enum_unknown},
      {R"({"rings":[[[0,0],[1,0],[1,1],[0,0]]]})", R"({"rings":[[[0,0],[1,0],[1,1],[0,0]]]})",
       G::enum_unknown},
      {R"({"rings":[[[0,0],[1,1],[0,0]]]})", R"({"rings":[[[0,0],[1,1],[0,0]]]})", G::enum_unknown},
      {R"({"rings":[[[0,0],[1,1]]]})", R"({"rings":[[[0,0],[1,1],[1,1],[0,0]]]})", G::enum_unknown},
      {R"({"paths":[[[5,5]]]})", R"({"paths":[[[5,5],[5,5]]]})", G::enum_unknown},
      {R"({"paths":[[[1,2,3]]]})", R"({"paths":[[[1,2],[1,2]]]})", G::enum_unknown},
      {R"({"hasM":true,"paths":[[[1,2,3],[4,5]]]})",
       R"({"hasM":true,"paths":[[[1,2,3],[4,5,null]]]})", G::enum_unknown},
      // Earlier vertices read NaN when a later one brings the first z.
      {R"({"paths":[[[1,2],[3,4,5]]],"hasZ":true})",
       R"({"hasZ":true,"paths":[[[1,2,null],[3,4,5]]]})", G::enum_unknown},
      {R"({"hasZ":true,"hasM":true,"points":[[1,2,3,4],[5,6]]})",
       R"({"hasZ":true,"hasM":true,"points":[[1,2,3,4],[5,6,null,null]]})", G::enum_unknown},
      {R"({"points":[]})", R"({"points":[]})", G::enum_unknown},
      {R"({"rings":[]})", R"({"rings":[]})", G::enum_unknown},
      {R"({"X":1,"Y":2})", "null", G::enum_unknown},
      {R"({"paths":[[[0,0],[1,1]]]})", "null", G::enum_polygon},
      {R"({"rings":[[[0,0],[1,0],[1,1]]],"paths":[[[0,0],[1,1]]]})", R"({"paths":[[[0,0],[1,1]]]})",
       G::enum_unknown},
      {R"({"x":1,"y":2,"points":[[3,4]]})", R"({"points":[[3,4]]})", G::enum_unknown},
      {R"({"spatialReference":{"wkid":4326}})", "no geometry", G::enum_unknown},
      // Repeated keys and nested "hasZ" values are skipped whole.
      {R"({"x":1,"x":[7,[8]],"y":2,"hasZ":{"a":[1]},"y":{"b":3},"q":[{"r":1}]})",
       R"({"x":1,"y":2})", G::enum_unknown},
      {R"({"x":1,"y":2} trailing text is not read)", R"({"x":1,"y":2})", G::enum_unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reread(c.text, c.type), c.rewritten) << c.text;
}

// A ring's last vertex closes it when it repeats the first in every number
// that becomes an attribute: 0 and -0 alike, and a z given without hasZ (or
// an m without hasM) not counted, whether the flags come before the rings or
// after them. The ring then keeps only its distinct vertices, as the same
// text without those numbers reads. The first two cases' expected values
// were computed with GDAL's C API reader of this JSON geometry form (three
// distinct vertices and the closing point); where it takes a z without
// hasZ it keeps it, so the others' expected values come from the text
// without the numbers no attribute takes.
TEST(JSON_format, ring_closed_by_the_numbers_that_are_kept)
{
  struct Case {
    const char* text;
    int points;
    const char* rewritten;
  } cases[] = {
      {R"({"rings":[[[0,0],[1,0],[1,1],[-0.0,0]]]})", 3,
       R"({"rings":[[[0,0],[1,0],[1,1],[0,0]]]})"},
      {R"({"rings":[[[0,-0.0],[1,0],[1,1],[0,0]],[[5,5],[6,5],[6,6],[5,5]]]})", 6,
       R"({"rings":[[[0,-0],[1,0],[1,1],[0,-0]],[[5,5],[6,5],[6,6],[5,5]]]})"},
      {R"({"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,9]]]})", 3,
       R"({"rings":[[[0,0],[1,0],[1,1],[0,0]]]})"},
      {R"({"hasZ":false,"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,9]]]})", 3,
       R"({"rings":[[[0,0],[1,0],[1,1],[0,0]]]})"},
      {R"({"rings":[[[0,0],[1,0],[1,1],[0,0,5]]]})", 3, R"({"rings":[[[0,0],[1,0],[1,1],[0,0]]]})"},
      // Only the fourth number differs, and with hasM alone it is dropped.
      {R"({"rings":[[[0,0,1,5],[1,0,2,5],[1,1,3,5],[0,0,1,6]]],"hasM":true})", 3,
       R"({"hasM":true,"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,1]]]})"},
      // Among rings that close plainly, the rings after the rebuilt one keep
      // their vertices.
      {R"({"rings":[[[5,5],[6,5],[6,6],[5,5]],[[0,0,1],[1,0,2],[1,1,3],[0,0,9]],)"
       R"([[7,7],[8,7],[8,8],[7,7,4]]]})",
       9,
       R"({"rings":[[[5,5],[6,5],[6,6],[5,5]],[[0,0],[1,0],[1,1],[0,0]],)"
       R"([[7,7],[8,7],[8,8],[7,7]]]})"},
      // A number an attribute takes keeps a differing last vertex.
      {R"({"hasZ":true,"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,9]]]})", 4,
       R"({"hasZ":true,"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,9],[0,0,1]]]})"},
      {R"({"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,9]]],"hasM":true})", 4,
       R"({"hasM":true,"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,9],[0,0,1]]]})"},
      {R"({"hasZ":true,"hasM":true,"rings":[[[0,0,1,5],[1,0,2,5],[1,1,3,5],[0,0,1,6]]]})", 4,
       R"({"hasZ":true,"hasM":true,"rings":[[[0,0,1,5],[1,0,2,5],[1,1,3,5],[0,0,1,6],[0,0,1,5]]]})"},
      {R"({"hasZ":true,"rings":[[[0,0,5],[1,0,2],[1,1,3],[0,0]]]})", 4,
       R"({"hasZ":true,"rings":[[[0,0,5],[1,0,2],[1,1,3],[0,0,null],[0,0,5]]]})"},
  };
  for (const Case& c : cases) {
    auto mg = reader()->execute(0, G::enum_unknown, c.text, nullptr);
    // This has to be an ASSERT, since the lines below dereference the geometry. The cast to
    // Polygon relies on each text in the table having "rings".
    ASSERT_TRUE(mg && mg->get_geometry()) << c.text;
    // The written text cannot settle this alone: a ring stored with three vertices and one stored
    // with a repeated fourth are written alike (see writer_texts). The stored count tells them
    // apart.
    EXPECT_EQ(static_cast<const Polygon&>(*mg->get_geometry()).get_point_count(), c.points)
        << c.text;
    EXPECT_EQ(write(mg->get_geometry().get()), c.rewritten) << c.text;
  }
}

// A spatial reference given as a list or a text is no form the reader
// knows: the geometry reads without one, as GDAL's C API reader of this
// JSON geometry form reads it (the expected geometries were computed with
// it), and the members after it read as they would alone.
// Other values where the reference stands are still refused
// (reader_messages).
TEST(JSON_format, spatial_reference_list_or_text_ignored)
{
  struct Case {
    const char* text;
    const char* rewritten;
  } cases[] = {
      {R"({"x":1,"y":2,"spatialReference":"EPSG:4326"})", R"({"x":1,"y":2})"},
      {R"({"x":1,"y":2,"spatialReference":[4326]})", R"({"x":1,"y":2})"},
      {R"({"spatialReference":[{"wkid":4326},[]],"rings":[[[0,0,1],[1,0,2],[1,1,3]]],"hasZ":true})",
       R"({"hasZ":true,"rings":[[[0,0,1],[1,0,2],[1,1,3],[0,0,1]]]})"},
      {R"({"paths":[[[0,0],[1,1]]],"spatialReference":"","hasM":true})",
       R"({"hasM":true,"paths":[[[0,0,null],[1,1,null]]]})"},
      {R"({"spatialReference":[]})", "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reread(c.text), c.rewritten) << c.text;
    // The same text goes through the tree reader too, since token stream and tree must agree on
    // skipping the value. A bare {"spatialReference":[]} gives no result at all, unlike an object
    // reference standing alone, which gives a result without geometry.
    auto tree = reader()->execute(0, G::enum_unknown, Common::JSON_object(c.text), nullptr);
    EXPECT_EQ(tree ? write(tree->get_geometry().get(), 0, tree->get_spatial_reference().get())
                   : std::string("null"),
              c.rewritten)
        << c.text;
  }
}

TEST(JSON_format, reader_messages)
{
  // The messages are compared to the letter, including the spelling "cooridinates", so correcting
  // the text in the reader means changing these rows as well.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"([1])", "failed to import map geometry: start of object is expected"},
      {R"({"spatialReference":4326})",
       "failed to parse spatial reference: object or null is expected"},
      {R"({"rings":{}})", "failed to parse multipath: array of array of vertices is expected"},
      {R"({"paths":[1]})", "failed to parse multipath: ring/path array is expected"},
      {R"({"paths":[[1,2]]})", "failed to parse multipath: array is expected, rings/paths vertices "
                               "consist of arrays of cooridinates"},
      {R"({"paths":[[[1]]]})",
       "failed to parse multipath: each vertex array has to have at least 2 elements"},
      {R"({"points":5})", "failed to parse multipoint: array of vertices is expected"},
      {R"({"points":[5]})", "failed to parse multipoint: array is expected, multipoint vertices "
                            "consist of arrays of cooridinates"},
      {R"({"points":[[5]]})",
       "failed to parse multipoint: each vertex array has to have at least 2 elements"},
      {R"({"x":true,"y":2})", invalid_token_text},
      {R"({"x":"one","y":2})", invalid_token_text},
      {R"({"paths":[[[1,[2]]]]})", invalid_token_text},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thrown_text([&] { reader()->execute(0, G::enum_unknown, c.text, nullptr); }),
              c.message)
        << c.text;
  }
  // The parser is put on the start of an array, and the three direct import calls below share it.
  // Each has its own wording for the same broken precondition, that the current token must start
  // an object.
  Common::JSON_parser parser("[1]");
  parser.next_token();
  EXPECT_EQ(thrown_text([&] { reader()->import_geometry(0, G::enum_unknown, parser, nullptr); }),
            "failed to import geometry: start of object is expected");
  EXPECT_EQ(thrown_text([&] { reader()->import_spatial_reference(parser, nullptr); }),
            "failed to import spatial reference: start of object is expected");
  EXPECT_EQ(thrown_text([&] { reader()->import_projection_transformation(parser, nullptr); }),
            "projection transformation: start of object is expected");
  // thrown_text drops the type of what it caught, so the exception class behind these messages is
  // pinned separately, on one of them.
  EXPECT_THROW(reader()->execute(0, G::enum_unknown, R"({"points":5})", nullptr),
               Common::Invalid_argument_exception);
}

TEST(JSON_format, tree_and_text_differ_only_in_string_numbers)
{
  const std::string text = R"({"x":"1.5","y":2})";
  auto from_text = reader()->execute(0, G::enum_unknown, text, nullptr);
  ASSERT_NE(from_text, nullptr);
  // From text, a quoted number is accepted as a coordinate: "1.5" reads as 1.5. The tree made from
  // the same text below refuses it.
  auto p = std::static_pointer_cast<Point>(from_text->get_geometry());
  EXPECT_EQ(p->get_x(), 1.5);
  EXPECT_EQ(p->get_y(), 2);

  Common::JSON_object tree(text);
  EXPECT_EQ(thrown_text([&] { reader()->execute(0, G::enum_unknown, tree, nullptr); }),
            invalid_token_text);

  // That the call throws is already settled just above. It is repeated here because thrown_text
  // keeps only the message, and the component recorded in the exception is wanted as well.
  try {
    reader()->execute(0, G::enum_unknown, tree, nullptr);
  } catch (const Common::JSON_parser_invalid_token_exception& e) {
    EXPECT_EQ(e.component(), 7u); // raised by the tree walker, not the parser
  }

  Common::JSON_object good(
      R"({"hasZ":true,"rings":[[[0,0,1],[0,1,2],[1,1,3]]],"spatialReference":{"wkid":4326}})");
  auto from_tree = reader()->execute(0, G::enum_unknown, good, nullptr);
  ASSERT_NE(from_tree, nullptr);
  EXPECT_EQ(
      write(from_tree->get_geometry().get(), 0, from_tree->get_spatial_reference().get()),
      R"({"hasZ":true,"rings":[[[0,0,1],[0,1,2],[1,1,3],[0,0,1]]],"spatialReference":{"wkid":4326}})");
  // import_geometry returns the bare geometry, so a text with nothing but a spatial reference
  // gives null here. execute would return a result that holds the reference.
  EXPECT_EQ(reader()->import_geometry(0, G::enum_unknown,
                                      Common::JSON_object(R"({"spatialReference":{"wkid":4326}})"),
                                      nullptr),
            nullptr);
}

TEST(JSON_format, tree_token_stream)
{
  using T = JSON_iterator;
  // The trailing no_token entries check that the end is stable: asking again after the last token
  // keeps giving no_token. 5000000000 is above 2147483647, the largest 32-bit integer, so it must
  // come out as value_int64 where 1 is value_int32.
  struct Case {
    const char* text;
    std::vector<T::JSON_token> tokens;
  } cases[] = {
      {R"({"a":1})",
       {T::start_object, T::field_name, T::value_int32, T::end_object, T::no_token, T::no_token}},
      {R"({})", {T::start_object, T::end_object, T::no_token}},
      {R"([])", {T::start_array, T::end_array, T::no_token}},
      {R"([[1],[2]])",
       {T::start_array, T::start_array, T::value_int32, T::end_array, T::start_array,
        T::value_int32, T::end_array, T::end_array}},
      {R"([null,"s",true,false,1.5,5000000000])",
       {T::start_array, T::value_null, T::value_string, T::value_true, T::value_false,
        T::value_double, T::value_int64, T::end_array}},
  };
  for (const Case& c : cases) {
    Common::JSON_parser parser(c.text);
    parser.next_token();
    // Declared outside the branches so that the tree lives on while the document built from a
    // reference to it is walked.
    std::shared_ptr<Common::JSON_value> root;
    if (parser.current_token() == T::start_object)
      root = parser.current_JSON_object();
    else
      root = parser.current_JSON_array();
    JSON_document_sequential doc(*root);
    for (T::JSON_token expected : c.tokens)
      EXPECT_EQ(doc.next_token(), expected) << c.text;
  }

  Common::JSON_object nested(R"({"a":{"b":[1,2]},"c":2})");
  JSON_document_sequential doc(nested);
  doc.next_token();
  ASSERT_EQ(doc.next_token(), T::field_name);
  // The name is copied before the next step, because current_string speaks only for the token the
  // walker stands on.
  std::string first = doc.current_string();
  doc.next_token();
  if (first == "a") { // the member order of a tree is not fixed
    ASSERT_EQ(doc.current_token(), T::start_object);
    // Skipping from the start of the inner object must land on its own end_object, past the nested
    // array, so that the next token is the name "c". If "c" happens to come first in the tree,
    // this part is not run.
    doc.skip_children();
    EXPECT_EQ(doc.current_token(), T::end_object);
    EXPECT_EQ(doc.next_token(), T::field_name);
    EXPECT_EQ(doc.current_string(), "c");
  }

  Common::JSON_array numbers("[5000000000,7]");
  JSON_document_sequential nums(numbers);
  // The first step enters the array, the second reaches 5000000000.
  nums.next_token();
  nums.next_token();
  // A value too wide for 32 bits is refused rather than cut down, and the failed call leaves the
  // walker in place: the same token is read as a 64-bit value next. The reverse is allowed, so 7
  // can be read as 64-bit.
  EXPECT_THROW(nums.current_int32_value(), Common::JSON_parser_invalid_token_exception);
  EXPECT_EQ(nums.current_int64_value(), 5000000000LL);
  nums.next_token();
  EXPECT_EQ(nums.current_int64_value(), 7);
  EXPECT_THROW(nums.current_string(), Common::JSON_parser_invalid_token_exception);

  Common::JSON_string scalar("s");
  // Building the document on a scalar is accepted. The wrong root is reported only when the first
  // token is asked for.
  JSON_document_sequential bad_root(scalar);
  EXPECT_THROW(bad_root.next_token(), Common::JSON_parser_invalid_json_start_exception);
}

TEST(JSON_format, transformations)
{
  auto pt_of = [](const char* text) {
    Common::JSON_parser parser(text);
    parser.next_token();
    return reader()->import_projection_transformation(parser, nullptr);
  };
  auto pt = pt_of(R"({"srIn":{"wkid":4326},"srOut":{"wkid":3857}})");
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->get_input_SR()->get_ID(), 4326);
  EXPECT_EQ(pt->get_output_SR()->get_ID(), 3857);
  auto with_null_chain = pt_of(
      R"({"srIn":{"wkid":4326},"srOut":{"wkid":102100,"latestWkid":3857},"geoTransformations":null})");
  ASSERT_NE(with_null_chain, nullptr);
  // Both references are required. One that is missing, or is not an object, gives null without an
  // exception, unlike a number as a geometry's spatial reference, which throws (reader_messages).
  EXPECT_EQ(pt_of(R"({"srIn":{"wkid":4326}})"), nullptr);
  EXPECT_EQ(pt_of(R"({"srIn":5,"srOut":{"wkid":3857}})"), nullptr);
  // The null chain is written out explicitly and not left off, so the text equals the one that was
  // read.
  EXPECT_EQ(
      writer()->export_projection_transformation(0, *with_null_chain, nullptr),
      R"({"srIn":{"wkid":4326},"srOut":{"wkid":102100,"latestWkid":3857},"geoTransformations":null})");

  auto chain_of = [](const char* text) {
    Common::JSON_parser parser(text);
    parser.next_token();
    return reader()->import_composite_geographic_transformation(parser, nullptr);
  };
  Common::JSON_parser null_value("[null]");
  null_value.next_token();
  // The first step enters the array and the second reaches the null, the value the import is to be
  // called on. A null value means no chain, whereas the empty array below gives a chain with a
  // count of 0.
  null_value.next_token();
  EXPECT_EQ(reader()->import_composite_geographic_transformation(null_value, nullptr), nullptr);
  auto empty = chain_of("[]");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->count(), 0);
  // Elements that cannot be used, here an unknown id, a number and a nested list, are passed over
  // one by one without failing the whole chain.
  EXPECT_EQ(chain_of(R"([{"wkid":999999},5,[1]])")->count(), 0);
  // Reading and writing are not symmetric: an empty chain can be read from "[]", but the writer
  // refuses to write one.
  EXPECT_THROW(writer()->export_composite_geographic_transformation(0, *empty, nullptr),
               Common::JSON_exception);
  Common::JSON_object object(R"({"a":1})");
  EXPECT_EQ(
      thrown_text([&] { reader()->import_composite_geographic_transformation(object, nullptr); }),
      "failed to import geographic transformations: start of array is expected");
}

TEST(JSON_format, random_geometries_round_trip_exactly)
{
  std::mt19937_64 rng(40);
  std::uniform_real_distribution<double> coord(-1e7, 1e7);
  // The remainders mix the shapes with the attributes. Even rounds are polygons, multiples of 3
  // have z and multiples of 5 have m. Rounds 0 and 30 are therefore polygons with both, 15 and 45
  // polylines with both, and round 1 is a polyline with neither.
  for (int round = 0; round < 50; ++round) {
    const bool polygon = round % 2 == 0;
    std::shared_ptr<Multi_path> mp;
    if (polygon)
      mp = std::make_shared<Polygon>();
    else
      mp = std::make_shared<Polyline>();
    if (round % 3 == 0)
      mp->add_attribute(Vertex_description::enum_z);
    if (round % 5 == 0)
      mp->add_attribute(Vertex_description::enum_m);
    const int paths = 1 + static_cast<int>(rng() % 4);
    for (int p = 0; p < paths; ++p) {
      // Three to eight vertices. The lower bound matters: the reader fills up shorter rings and
      // one-vertex paths, which would upset the comparison of counts below.
      const int n = 3 + static_cast<int>(rng() % 6);
      for (int i = 0; i < n; ++i) {
        Point pt(coord(rng), coord(rng));
        if (i == 0)
          mp->start_path(pt);
        else
          mp->line_to(pt);
      }
    }
    // The vertices were added with x and y only, so z and m get their values in a second pass over
    // all the points, once the paths are complete.
    for (int i = 0; i < mp->get_point_count(); ++i) {
      if (mp->has_attribute(Vertex_description::enum_z))
        mp->set_attribute(Vertex_description::enum_z, i, 0, coord(rng));
      if (mp->has_attribute(Vertex_description::enum_m))
        mp->set_attribute(Vertex_description::enum_m, i, 0, coord(rng));
    }
    std::string text = write(mp.get());
    auto back = reader()->execute(0, G::enum_unknown, text, nullptr);
    ASSERT_NE(back, nullptr);
    auto g = std::static_pointer_cast<Multi_path>(back->get_geometry());
    // Both counts are asserted first, because the loop below uses the original's indices on the
    // geometry read back.
    ASSERT_EQ(g->get_point_count(), mp->get_point_count()) << text;
    ASSERT_EQ(g->get_path_count(), mp->get_path_count());
    for (int i = 0; i < mp->get_point_count(); ++i) {
      // Plain equality is intended, with no tolerance: the default output has enough digits to
      // restore each double exactly.
      EXPECT_EQ(g->get_xy(i).x, mp->get_xy(i).x);
      EXPECT_EQ(g->get_xy(i).y, mp->get_xy(i).y);
      for (auto s : {Vertex_description::enum_z, Vertex_description::enum_m}) {
        if (mp->has_attribute(s)) {
          EXPECT_EQ(g->get_attribute_as_dbl(s, i, 0), mp->get_attribute_as_dbl(s, i, 0));
        }
      }
    }
    EXPECT_EQ(write(g.get()), text);
  }
}

// Damaged service answers must end in an exception of the engine, never a
// crash, a sanitizer report or a hang.
TEST(JSON_format, damaged_and_malformed_texts_fail_cleanly)
{
  const std::vector<std::string> valid = {
      R"({"hasZ":true,"hasM":true,"rings":[[[0,0,1,2],[0,10,1,2],[10,10,1,2],[0,0,1,2]],[[1,1],[2,2]]],"spatialReference":{"wkid":102100,"latestWkid":3857}})",
      R"({"paths":[[[1,2],[3,4]],[[5,6]]],"spatialReference":{"wkt":"x","wkid":4326}})",
      R"({"points":[[1,2,3],[4,5]],"hasZ":true})",
      R"({"xmin":0,"ymin":0,"xmax":1,"ymax":1,"zmin":0,"zmax":1,"mmin":null,"mmax":"NaN"})",
      R"({"x":1.5e300,"y":-2,"z":3,"m":4,"spatialReference":null})",
  };
  // Either outcome is fine, a geometry or an engine exception. Anything else thrown escapes and
  // fails the test. The two try blocks are separate so that a text the first reader refuses is
  // still tried as a tree.
  auto attempt = [](const std::string& text) {
    try {
      reader()->execute(0, G::enum_unknown, text, nullptr);
    } catch (const Common::Exception&) {
    }
    try {
      Common::JSON_object tree(text);
      reader()->execute(0, G::enum_unknown, tree, nullptr);
    } catch (const Common::Exception&) {
    }
  };
  std::mt19937 rng(4040);
  // The characters are ones that occur in JSON syntax, numbers and literals, so a replacement
  // often gets past the first checks. The size is reduced by one where it is used, to leave out
  // the string's terminating zero.
  const char alphabet[] = "{}[],:\"0123456789.-eE ntrufalsNaN\\x";
  for (const std::string& text : valid) {
    // Tries every proper prefix, from the empty text up to the one that lacks only the last
    // character.
    for (std::size_t cut = 0; cut < text.size(); ++cut)
      attempt(text.substr(0, cut));
    for (int flip = 0; flip < 400; ++flip) {
      std::string damaged = text;
      // The limit is drawn afresh each time the condition is tested. It is at least 1 and at most
      // 3, so the first replacement is certain, later ones are less and less likely, and there are
      // at most three.
      for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k)
        damaged[rng() % damaged.size()] = alphabet[rng() % (sizeof alphabet - 1)];
      attempt(damaged);
    }
  }
  const std::vector<std::string> malformed = {
      R"({"rings":[[[0,0],[1,1])",
      R"({"paths":[[[0,0],[1,1]]]]})",
      std::string(5000, '[') + std::string(5000, ']'),
      R"({"x":)" + std::string(3000, '[') + std::string(3000, ']') + "}",
      R"({"paths":)" + std::string(3000, '[') + "1,2" + std::string(3000, ']') + "}",
      R"({"x":{},"y":[]})",
      R"({"points":[[1,2],{"x":1}]})",
      // Nesting 200,000 levels deep, where a reader expects a coordinate or
      // a path.
      std::string(200000, '[') + std::string(200000, ']'),
      R"({"paths":)" + std::string(200000, '[') + "1,2" + std::string(200000, ']') + "}",
  };
  // Unlike the damaged texts above, these must be refused. Only the first 40 characters go into
  // the failure message, since some of the texts run to hundreds of thousands.
  for (const std::string& text : malformed)
    EXPECT_THROW(reader()->execute(0, G::enum_unknown, text, nullptr), Common::Exception)
        << text.substr(0, 40);
  // An unknown member holding such nesting is stepped over.
  const std::string skipped =
      R"({"x":1,"y":2,"extra":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  // Stepping over the member has to work at this depth as well: a reader that called itself once
  // for each of the 200,000 levels could run out of stack.
  EXPECT_EQ(R"({"x":1,"y":2})", reread(skipped));
  // So is a spatial reference given as such a list.
  const std::string sr_skipped = R"({"x":1,"y":2,"spatialReference":)" + std::string(200000, '[') +
                                 std::string(200000, ']') + "}";
  EXPECT_EQ(R"({"x":1,"y":2})", reread(sr_skipped));
}
