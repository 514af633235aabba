// The QML value wrappers' heavy paths beside plain Qt doing comparable
// work: a feature service description of 200 layers taken in through its
// wrapper's json (the description's reader over the map itself, the list caches
// emptied) beside QJsonDocument::fromJson(...).toVariant() of the same
// text, and a 64 x 64 simple marker symbol image served by a symbol image
// beside QPainter drawing the same outlined circle into a QImage.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_values_bench
//        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//        --benchmark_report_aggregates_only=true
#include <TorvikRuntimeLib/CommonTypes/qml_feature_service_info.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_image.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/symbols/simple_symbols.h>

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QByteArray service_text(int layers)
{
  QByteArray text =
      R"({"currentVersion":10.3,"serviceDescription":"Harbour","maxRecordCount":2000,)"
      R"("capabilities":"Query,Editing","spatialReference":{"wkid":4326},)"
      R"("fullExtent":{"xmin":10.2,"ymin":59.6,"xmax":11.1,"ymax":60.2,"spatialReference":{"wkid":4326}},)"
      R"("layers":[)";
  for (int i = 0; i < layers; ++i) {
    if (i)
      text += ',';
    text +=
        R"({"id":)" + QByteArray::number(i) + R"(,"name":"Layer )" + QByteArray::number(i) +
        R"(","parentLayerId":-1,"defaultVisibility":true,"subLayerIds":null,"minScale":0,"maxScale":0})";
  }
  text += R"(],"tables":[{"id":900,"name":"Inspections"}]})";
  return text;
}

const char service_url[] = "http://127.0.0.1:1/server/rest/services/Harbour/FeatureServer";

void Wrapper_takes_service_json(benchmark::State& state)
{
  const QVariantMap map = JsonUtility::toVariantMap(service_text(200), false);
  Gavlin::FeatureServiceInfo seed;
  seed.fromJson(QStringLiteral("{}"), QString::fromLatin1(service_url));
  QmlFeatureServiceInfo wrapper(seed, nullptr);
  for (auto _ : state) {
    wrapper.setJson(map);
    benchmark::DoNotOptimize(wrapper.rtFeatureServiceInfo().layers().size());
  }
}
BENCHMARK(Wrapper_takes_service_json)->Unit(benchmark::kMicrosecond);

void Qt_reads_service_json(benchmark::State& state)
{
  const QByteArray text = service_text(200);
  for (auto _ : state) {
    const QVariant variant = QJsonDocument::fromJson(text).toVariant();
    benchmark::DoNotOptimize(variant.toMap().size());
  }
}
BENCHMARK(Qt_reads_service_json)->Unit(benchmark::kMicrosecond);

const QColor marker_fill(200, 30, 60);
const QColor marker_line(20, 20, 160);

void Symbol_image_of_a_marker(benchmark::State& state)
{
  Gavlin::SimpleMarkerSymbol marker(marker_fill, 40, Gavlin::SimpleMarkerSymbolStyle::Circle,
                                    Gavlin::SimpleLineSymbol(marker_line, 2));
  QmlSymbolImage image(marker, QmlSymbol::defaultGeometry(QmlEnums::GeometryTypePoint),
                       Qt::transparent, nullptr);
  for (auto _ : state) {
    const QImage drawn = image.draw(QSize(64, 64));
    benchmark::DoNotOptimize(drawn.constBits());
  }
}
BENCHMARK(Symbol_image_of_a_marker)->Unit(benchmark::kMicrosecond);

void QPainter_draws_an_outlined_circle(benchmark::State& state)
{
  for (auto _ : state) {
    QImage drawn(64, 64, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(marker_line, 2));
    painter.setBrush(marker_fill);
    painter.drawEllipse(QPointF(32, 32), 20, 20);
    painter.end();
    benchmark::DoNotOptimize(drawn.constBits());
  }
}
BENCHMARK(QPainter_draws_an_outlined_circle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
