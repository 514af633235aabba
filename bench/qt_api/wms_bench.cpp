// Reading a WMS capabilities document of 2,000 layers (about 5 MB) beside a
// bare QXmlStreamReader walk of the same text that only visits its tokens,
// and building one map service export request (parameters, sub-layer list
// and drawing overrides as JSON) from a layer's state.
#include "image_request.h"
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/json_conversion.h"
#include "wms_capabilities_reader.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

constexpr int layer_count = 2000;

// Built on the first call and kept, so both rows parse the same string. Each calls this before its
// loop, which keeps the generation out of the timings.
const QString& capabilities_text()
{
  static const QString text = [] {
    QString t = QStringLiteral("<?xml version=\"1.0\"?><WMS_Capabilities version=\"1.3.0\" "
                               "xmlns=\"http://www.opengis.net/wms\" "
                               "xmlns:xlink=\"http://www.w3.org/1999/"
                               "xlink\"><Capability><Request><GetMap><Format>image/png</Format>"
                               "<Format>image/jpeg</Format></GetMap></Request><Layer><Title>Root</"
                               "Title><CRS>EPSG:4326</CRS>"
                               "<CRS>CRS:84</CRS><CRS>EPSG:3857</CRS>");
    // This filler makes up most of a layer's text: 2,000 times 1,900 is 3.8 million characters.
    const QString abstract(1900, QLatin1Char('x'));
    for (int i = 0; i < layer_count; ++i) {
      // The west edge cycles through -180..179, so the east edge w + 1 never passes 180: layer 359
      // spans 179 to 180 and layer 360 starts again at -180.
      const double w = -180.0 + (i % 360);
      // Each arg() call fills all places of the lowest marker left, so the calls must keep the
      // order number, abstract, west, east. The filler has no percent sign that a later call could
      // take for a marker. In the BoundingBox the longitudes go into miny and maxy, because WMS
      // 1.3.0 puts latitude first for EPSG:4326.
      t += QStringLiteral(
               "<Layer queryable=\"1\"><Name>layer_%1</Name><Title>Layer "
               "%1</Title><Abstract>%2</Abstract>"
               "<CRS>EPSG:4326</CRS><EX_GeographicBoundingBox><westBoundLongitude>%3</"
               "westBoundLongitude>"
               "<eastBoundLongitude>%4</eastBoundLongitude><southBoundLatitude>-40</"
               "southBoundLatitude>"
               "<northBoundLatitude>40</northBoundLatitude></EX_GeographicBoundingBox>"
               "<BoundingBox CRS=\"EPSG:4326\" minx=\"-40\" miny=\"%3\" maxx=\"40\" maxy=\"%4\"/>"
               "<Style><Name>default</Name><LegendURL><Format>image/png</Format><OnlineResource "
               "xlink:type=\"simple\" "
               "xlink:href=\"http://legend.example/%1.png\"/></LegendURL></Style></Layer>")
               .arg(i)
               .arg(abstract)
               .arg(w)
               .arg(w + 1);
    }
    // Closes the root Layer opened in the header, which makes the generated layers its children.
    t += QStringLiteral("</Layer></Capability></WMS_Capabilities>");
    return t;
  }();
  return text;
}

void BM_wms_capabilities_reader(benchmark::State& state)
{
  const QString& text = capabilities_text();
  for (auto _ : state) {
    // A new reader for each iteration, so nothing parsed earlier carries over.
    Gavlin::Wms_capabilities_reader reader;
    reader.read_capabilities(text);
    benchmark::DoNotOptimize(reader.capabilities().root_layer->sub_layers.size());
  }
  // A QString stores two bytes per UTF-16 unit, so the rate counts the bytes in memory, not the
  // size of a UTF-8 file.
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
  state.counters["layers"] = layer_count;
}
BENCHMARK(BM_wms_capabilities_reader)->Unit(benchmark::kMillisecond);

// The peer: the same parser over the same text, visiting every token and
// its name or text but keeping nothing.
void BM_bare_qxmlstreamreader_walk(benchmark::State& state)
{
  const QString& text = capabilities_text();
  for (auto _ : state) {
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(true);
    qint64 seen = 0;
    // atEnd() also becomes true after a parse error, so malformed text would end the walk early
    // and not loop forever.
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      // Adding up the sizes makes the loop use each name and text without storing them.
      if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
        seen += xml.name().size();
      else if (token == QXmlStreamReader::Characters)
        seen += xml.text().size();
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_bare_qxmlstreamreader_walk)->Unit(benchmark::kMillisecond);

void BM_export_request(benchmark::State& state)
{
  // Declared before infos and therefore destroyed after it, so it outlives the collection.
  QObject owner;
  Gavlin::DynamicLayerInfoCollection infos(QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  for (int id = 0; id < 10; ++id) {
    // The flag is false for ids 0, 3, 6 and 9 and true for the other six.
    auto* info = new Gavlin::DynamicLayerInfo(id, id % 3 != 0, &owner);
    info->setDefinitionExpression(QStringLiteral("POP > %1").arg(id * 1000));
    infos.add(info);
  }
  Gavlin::Export_request_state base;
  base.sr = Gavlin::SpatialReference(3857);
  base.request_extent = Gavlin::Envelope(-1e6, -5e5, 1e6, 5e5, base.sr);
  base.width = 1280;
  base.height = 720;
  base.render_ppi = 96.0f;
  base.engine_ppi = 96.0f;
  // The flag is false for ids 0, 4 and 8, and only id 0 gets a list of further ids, so the request
  // mixes both cases.
  for (int id = 0; id < 10; ++id)
    base.sub_layers.append({id, id % 4 != 0, id == 0 ? QList<int>{1, 2} : QList<int>{}});
  for (auto _ : state) {
    // Each iteration fills a fresh copy, so base stays unchanged and the copy's cost is part of
    // the measurement. The JSON must be assigned before export_parameters reads the state.
    Gavlin::Export_request_state s = base;
    QVariantList list;
    for (Gavlin::DynamicLayerInfo* info : infos.visibleList())
      list.append(info->toVariantMap());
    s.dynamic_layers = Gavlin::variant_list_to_json(list);
    benchmark::DoNotOptimize(Gavlin::export_parameters(s));
  }
}
BENCHMARK(BM_export_request)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
