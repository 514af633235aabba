// WMS capabilities as the services write them: committed documents of
// versions 1.0.0, 1.1.1 and 1.3.0 read into layer trees and compared with
// their expected dumps; the code, axis-order and BBOX rules as tables;
// and hostile or foreign documents.
#include "image_request.h"
#include "layers_test_data.h"
#include "wms_capabilities_reader.h"

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// Fixed notation with three decimals, so 0.5 prints as 0.500 and large map coordinates never turn
// into exponents that would differ from the committed dumps.
QString number(double v) { return QString::number(v, 'f', 3); }

QString envelope_text(const Envelope& e)
{
  // A dash stands for no extent at all, which keeps it apart from a real envelope at 0 0 0 0.
  if (e.isEmpty())
    return QStringLiteral("-");
  return QStringLiteral("%1 %2 %3 %4").arg(number(e.xMin()), number(e.yMin()), number(e.xMax()), number(e.yMax()));
}

// Writes one line for the layer and then, depth first, its sub layers two spaces further in: a
// layer at depth 2 starts with four spaces. Both the order and the nesting of the tree are
// therefore part of the comparison.
void dump_layer(const Wms_layer_ptr& layer, int depth, QStringList& out)
{
  // Each arg call fills the lowest numbered markers still left, so the order of the calls matters:
  // name, title and codes take %1 to %3, the wkid takes %4, and extent and legend the last two. A
  // wkid of -1 marks a layer without a spatial reference.
  out << QString(depth * 2, QLatin1Char(' ')) +
             QStringLiteral("name=%1 title=%2 codes=%3 sr=%4 extent=%5 legend=%6")
                 .arg(layer->name, layer->title, layer->codes.join(QLatin1Char('|')))
                 .arg(layer->spatial_reference.isEmpty() ? -1 : layer->spatial_reference.wkid())
                 .arg(envelope_text(layer->extent), layer->legend_url);
  for (const Wms_layer_ptr& sub : layer->sub_layers)
    dump_layer(sub, depth + 1, out);
}

QString dump(Wms_capabilities capabilities)
{
  QStringList out;
  out << QStringLiteral("version=%1 formats=%2 codes=%3")
             .arg(capabilities.version, capabilities.formats.join('|'), capabilities.supported_codes().join('|'));
  // The service as a whole gets its own line, through the same helper functions the tests' subject
  // offers for it, before the layer tree is walked.
  out << QStringLiteral("extent=%1 code=%2 sr=%3")
             .arg(envelope_text(capabilities_extent(capabilities)), capabilities.extent.code)
             .arg(capabilities_spatial_reference(capabilities).isEmpty()
                      ? -1
                      : capabilities_spatial_reference(capabilities).wkid());
  dump_layer(capabilities.root_layer, 0, out);
  // The comparison is exact, so the text ends in a newline as the expected files must.
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST(Wms_capabilities_reader, documents_read_into_their_layer_trees)
{
  for (const char* name : {"wms_100", "wms_111", "wms_130"}) {
    // A new reader for each document, so nothing read from one can show up in the dump of the
    // next.
    Wms_capabilities_reader reader;
    reader.read_capabilities(QString::fromUtf8(layers_test::read_data(QString(name) + ".xml")));
    EXPECT_TRUE(reader.capabilities().is_capabilities) << name;
    const QString want = QString::fromUtf8(layers_test::read_data(QString(name) + ".dump.txt"));
    // As std::string, gtest can print both texts when they differ.
    EXPECT_EQ(dump(reader.capabilities()).toStdString(), want.toStdString()) << name;
  }
}

TEST(Wms_capabilities_reader, foreign_and_hostile_documents)
{
  Wms_capabilities_reader html;
  html.read_capabilities(QString::fromUtf8(layers_test::read_data("not_capabilities.html")));
  EXPECT_FALSE(html.capabilities().is_capabilities);
  // A page that is no capabilities document still has a root layer to dereference; it is empty,
  // not null.
  EXPECT_TRUE(Wms_capabilities(html.capabilities()).root_layer->is_empty());

  // Nesting deeper than the limit is dropped, not followed.
  QString deep = QStringLiteral("<WMS_Capabilities version=\"1.3.0\"><Capability>");
  // Opens 200 layers, l0 to l199, each inside the one before; the closing tags come from the next
  // loop. The count has to stay above max_layer_depth, or nothing would be dropped and the check
  // below would fail.
  for (int i = 0; i < 200; ++i)
    deep += QStringLiteral("<Layer><Name>l%1</Name>").arg(i);
  for (int i = 0; i < 200; ++i)
    deep += QStringLiteral("</Layer>");
  deep += QStringLiteral("</Capability></WMS_Capabilities>");
  Wms_capabilities_reader reader;
  reader.read_capabilities(deep);
  int depth = 0;
  // Follows the first sub layer down. The count goes up after each step, also the one that ends in
  // null, so a root with one child gives 2: the root counts as a level.
  for (Wms_layer_ptr layer = reader.capabilities().root_layer; layer; ++depth)
    layer = layer->sub_layers.isEmpty() ? nullptr : layer->sub_layers.first();
  EXPECT_EQ(depth, Wms_capabilities_reader::max_layer_depth);

  // A broken document keeps what was read before the fault.
  Wms_capabilities_reader broken;
  // The text stops with four elements open, inside the second Layer, and the outer layer's name
  // must survive that.
  broken.read_capabilities("<WMS_Capabilities version=\"1.3.0\"><Capability><Layer><Name>a</Name><Layer>");
  EXPECT_EQ(Wms_capabilities(broken.capabilities()).root_layer->name, "a");
}

TEST(Wms_capabilities_reader, codes_listed_in_one_element_split_at_any_white_space)
{
  Wms_capabilities_reader reader;
  // The first SRS holds three codes parted by a tab and by a newline with spaces, and ends in a
  // space. The blank SRS must add no empty entry, and the codes keep document order.
  reader.read_capabilities("<WMT_MS_Capabilities version=\"1.1.1\"><Capability><Layer><Name>a</Name>"
                           "<SRS>EPSG:4326\tEPSG:3857\n  CRS:84 </SRS><SRS>EPSG:32633</SRS><SRS> </SRS></Layer>"
                           "</Capability></WMT_MS_Capabilities>");
  EXPECT_EQ(reader.capabilities().root_layer->codes, (QStringList{"EPSG:4326", "EPSG:3857", "CRS:84", "EPSG:32633"}));
}

TEST(Wms_codes, parsing)
{
  // Case and outer blanks do not matter. Unknown forms give -1, while an EPSG prefix followed by
  // something that is no number gives 0, so callers meet two different values for unusable codes.
  const struct {
    const char* code;
    int id;
  } rows[] = {{"EPSG:900913", 3857},  {"epsg:4326", 4326},
              {"  EPSG:4326 ", 4326}, {"CRS:84", 4326},
              {"CRS:83", 4269},       {"CRS:27", 4267},
              {"CRS:1", -1},          {"urn:ogc:def:crs:EPSG::4326", -1},
              {"EPSG:abc", 0},        {"", -1}};
  for (const auto& row : rows)
    EXPECT_EQ(parse_crs_code(row.code), row.id) << row.code;
}

TEST(Wms_codes, latitude_first_table_boundaries)
{
  // The count catches a range that is lost or split even where no row below touches it.
  EXPECT_EQ(latitude_first_range_count(), 52);
  // Rows sit on both sides of a range's end: 3037 is out, 3038 and 3051 are in, 3052 is out. An
  // off-by-one in a bound flips one of them.
  const struct {
    int epsg;
    bool first;
  } rows[] = {{4000, false}, {4001, true},  {4999, true}, {5000, false}, {3037, false}, {3038, true},
              {3051, true},  {3052, false}, {2093, true}, {2094, false}, {31700, true}, {31701, false}};
  for (const auto& row : rows)
    EXPECT_EQ(is_latitude_first(row.epsg), row.first) << row.epsg;

  // A swap takes both version 1.3.0 and a latitude-first code. EPSG:4326 swaps in 1.3.0 but not in
  // 1.1.1, and CRS:84 does not swap although it parses to the same 4326.
  const struct {
    const char* version;
    const char* code;
    bool swap;
  } swaps[] = {{"1.3.0", "EPSG:4326", true},  {"1.3.0", "EPSG:3040", true},   {"1.3.0", "CRS:84", false},
               {"1.3.0", "EPSG:3857", false}, {"1.1.1", "EPSG:4326", false},  {"1.3.0", "EPSG", false},
               {"1.3.0", "epsg:4326", true},  {"1.3.0", "EPSG:900913", false}};
  for (const auto& row : swaps)
    EXPECT_EQ(needs_axis_swap(row.version, row.code), row.swap) << row.version << " " << row.code;
}

TEST(Wms_codes, code_sent_for_a_spatial_reference)
{
  const QStringList all{"EPSG:4326", "CRS:84", "EPSG:3785"};
  // The supported list steers the choice, not its order: 102100 sends EPSG:3857 though EPSG:102100
  // is listed first, and 4326 prefers CRS:84 to EPSG:4326. With no list 3857 goes out as itself,
  // with a list lacking its aliases as EPSG:102113. 2056 is sent even when unlisted.
  const struct {
    int wkid;
    QStringList supported;
    const char* code;
  } rows[] = {
      {3857, {}, "EPSG:3857"},
      {3857, all, "EPSG:3785"},
      {102100, {"EPSG:102100", "EPSG:3857"}, "EPSG:3857"},
      {3857, {"EPSG:4326"}, "EPSG:102113"},
      {4326, all, "CRS:84"},
      {4326, {"EPSG:4326"}, "EPSG:4326"},
      {4269, {"CRS:83"}, "CRS:83"},
      {2056, all, "EPSG:2056"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(crs_code_for(SpatialReference(row.wkid), row.supported), row.code) << row.wkid;
  EXPECT_EQ(crs_code_for(SpatialReference(), all), "");
}

TEST(Wms_codes, bbox_in_the_axis_order_of_the_code)
{
  // Four different numbers, so any exchange of two shows. Swapped, x -10 to 20 and y 40 to 50
  // become 40,-10,50,20.
  const Envelope map_extent(-10, 40, 20, 50, SpatialReference(4326));
  const struct {
    const char* version;
    const char* code;
    const char* bbox;
  } rows[] = {{"1.3.0", "EPSG:4326", "40.000000,-10.000000,50.000000,20.000000"},
              {"1.3.0", "CRS:84", "-10.000000,40.000000,20.000000,50.000000"},
              {"1.1.1", "EPSG:4326", "-10.000000,40.000000,20.000000,50.000000"}};
  for (const auto& row : rows) {
    const Envelope sent = needs_axis_swap(row.version, row.code) ? swap_axes(map_extent) : map_extent;
    EXPECT_EQ(bbox_text(sent.xMin(), sent.yMin(), sent.xMax(), sent.yMax()), row.bbox) << row.code;
  }
  EXPECT_TRUE(swap_axes(Envelope()).isEmpty());
}

} // namespace
