// The exchange formats on a 1,000,000-vertex polygon of 1,000 rings: the
// toolkit's JSON, WKT, WKB and binary shape records written and read by
// the engine, with GEOS
// reading and writing the same WKT and WKB beside it. Throughput is record
// bytes per second.
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/byte_buffer.h"
#include "geometry/polygon.h"
#include "ring_lattice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

using namespace Wexo_ostrel::Geometry;

namespace {

// 1,000 rings on a 40 x 25 lattice.
const Polygon& big_polygon()
{
  // Built by the first caller and then shared by the benchmarks here, so the records below all
  // describe the same polygon.
  static const Polygon polygon = ring_lattice(1000, 40);
  return polygon;
}

// The exported text is kept for the whole run: the read benchmark parses it, and the write
// benchmark takes its byte count from it.
const std::string& big_json()
{
  static const std::string text =
      Operator_export_to_JSON::local()->execute(0, &big_polygon(), nullptr, nullptr);
  return text;
}

const std::string& big_wkt()
{
  static const std::string text =
      Operator_export_to_WKT::local()->execute(0, big_polygon(), nullptr);
  return text;
}

void BM_json_write(benchmark::State& state)
{
  auto op = Operator_export_to_JSON::local();
  // One string serves all iterations, so whatever capacity it keeps between calls need not be
  // allocated again.
  std::string out;
  for (auto _ : state) {
    op->execute(0, &big_polygon(), nullptr, out, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  // The rate is based on the length of the cached text, not of out, so it holds as long as both
  // execute overloads write the same record.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(big_json().size()));
}
BENCHMARK(BM_json_write)->Unit(benchmark::kMillisecond);

void BM_json_read(benchmark::State& state)
{
  auto op = Operator_import_from_JSON::local();
  // Fetching the text before the loop keeps building the polygon and exporting it out of the
  // measured time.
  const std::string& text = big_json();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(0, Geometry::enum_unknown, text, nullptr));
  // The imported geometry is a temporary that dies within its iteration, so the time covers
  // releasing it as well as parsing.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_json_read)->Unit(benchmark::kMillisecond);

void BM_wkt_write(benchmark::State& state)
{
  auto op = Operator_export_to_WKT::local();
  std::string out;
  for (auto _ : state) {
    op->execute(0, big_polygon(), out, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  // As with JSON, the size comes from the cached export, which is made here if no earlier
  // benchmark asked for it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(big_wkt().size()));
}
BENCHMARK(BM_wkt_write)->Unit(benchmark::kMillisecond);

void BM_wkt_read(benchmark::State& state)
{
  auto op = Operator_import_from_WKT::local();
  const std::string& text = big_wkt();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(0, Geometry::enum_unknown, text, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_wkt_read)->Unit(benchmark::kMillisecond);

// The WKB record is the common input of the engine's reader and both GEOS WKB benchmarks. It is
// handed out by reference and lives until the program exits, so a change to its bytes would reach
// all of them.
const std::shared_ptr<Byte_buffer>& big_wkb()
{
  static const std::shared_ptr<Byte_buffer> buffer =
      Operator_export_to_WKB::local()->execute(0, big_polygon(), nullptr);
  return buffer;
}

void BM_wkb_write(benchmark::State& state)
{
  auto op = Operator_export_to_WKB::local();
  // The buffer is created with the size of the finished record. Asking for that size also forces
  // the polygon and the cached record into being before the timing starts.
  Byte_buffer buffer(big_wkb()->size());
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(0, big_polygon(), &buffer, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * big_wkb()->size());
}
BENCHMARK(BM_wkb_write)->Unit(benchmark::kMillisecond);

void BM_wkb_read(benchmark::State& state)
{
  auto op = Operator_import_from_WKB::local();
  // This is the shared record itself and not a copy; the reference stays valid because the static
  // pointer keeps the buffer alive.
  Byte_buffer& buffer = *big_wkb();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(0, Geometry::enum_unknown, buffer, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * buffer.size());
}
BENCHMARK(BM_wkb_read)->Unit(benchmark::kMillisecond);

const std::shared_ptr<Byte_buffer>& big_shape()
{
  // Made once through the overload that returns a new buffer; the write benchmark uses the one
  // that fills a buffer given by the caller.
  static const std::shared_ptr<Byte_buffer> buffer =
      Operator_export_to_wexo_shape::local()->execute(0, &big_polygon(), nullptr);
  return buffer;
}

void BM_shape_record_write(benchmark::State& state)
{
  auto op = Operator_export_to_wexo_shape::local();
  // Sized from the cached record, as in the WKB write, so the loop measures filling an existing
  // buffer.
  Byte_buffer buffer(big_shape()->size());
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(0, &big_polygon(), &buffer, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * big_shape()->size());
}
BENCHMARK(BM_shape_record_write)->Unit(benchmark::kMillisecond);

void BM_shape_record_read(benchmark::State& state)
{
  auto op = Operator_import_from_wexo_shape::local();
  // Read in place on each iteration, so the importer must leave the bytes as they are for the next
  // one.
  Byte_buffer& buffer = *big_shape();
  for (auto _ : state)
    benchmark::DoNotOptimize(op->execute(0, Geometry::enum_unknown, buffer, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * buffer.size());
}
BENCHMARK(BM_shape_record_read)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
// GEOS parses the very bytes the engine wrote, so its rate can be set directly beside that of
// BM_wkb_read.
void BM_geos_wkb_read(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  // One reader serves all iterations, which keeps its creation out of the measured time.
  GEOSWKBReader* reader = GEOSWKBReader_create_r(h);
  const Byte_buffer& buffer = *big_wkb();
  for (auto _ : state) {
    GEOSGeometry* g =
        GEOSWKBReader_read_r(h, reader, reinterpret_cast<const unsigned char*>(buffer.data()),
                             static_cast<std::size_t>(buffer.size()));
    benchmark::DoNotOptimize(g);
    // The caller owns what the reader returns. Without this call each iteration would leave
    // another million-vertex polygon in memory; its cost is timed, as the release of the engine's
    // result is.
    GEOSGeom_destroy_r(h, g);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * buffer.size());
  GEOSWKBReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_wkb_read)->Unit(benchmark::kMillisecond);

void BM_geos_wkb_write(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKBReader* reader = GEOSWKBReader_create_r(h);
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(h);
  // The flavor is a setting of the writer, so setting it once before the loop covers every write.
  GEOSWKBWriter_setFlavor_r(h, writer, GEOS_WKB_ISO);
  const Byte_buffer& buffer = *big_wkb();
  // The geometry to write is parsed once from the engine's record, outside the loop, so only
  // writing is measured.
  GEOSGeometry* g =
      GEOSWKBReader_read_r(h, reader, reinterpret_cast<const unsigned char*>(buffer.data()),
                           static_cast<std::size_t>(buffer.size()));
  for (auto _ : state) {
    std::size_t size = 0;
    // GEOS allocates the output on each call and reports its length through size, so the time
    // includes an allocation that the engine's write into a ready buffer does not show.
    unsigned char* out = GEOSWKBWriter_write_r(h, writer, g, &size);
    benchmark::DoNotOptimize(out);
    // Memory handed out by GEOS has to go back through GEOSFree_r, not free or delete.
    GEOSFree_r(h, out);
  }
  // Bytes are counted by the engine's record and not by size, which gives both writers the same
  // yardstick.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * buffer.size());
  // The geometry, writer and reader were made with this context, so they are destroyed before it
  // is finished.
  GEOSGeom_destroy_r(h, g);
  GEOSWKBWriter_destroy_r(h, writer);
  GEOSWKBReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_wkb_write)->Unit(benchmark::kMillisecond);

void BM_geos_wkt_read(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  const std::string& text = big_wkt();
  for (auto _ : state) {
    // The reader takes a null-terminated string and no length; the terminator is not part of the
    // bytes counted below.
    GEOSGeometry* g = GEOSWKTReader_read_r(h, reader, text.c_str());
    benchmark::DoNotOptimize(g);
    GEOSGeom_destroy_r(h, g);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  GEOSWKTReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_wkt_read)->Unit(benchmark::kMillisecond);

void BM_geos_wkt_write(benchmark::State& state)
{
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  GEOSWKTWriter* writer = GEOSWKTWriter_create_r(h);
  // Trimming drops trailing zeros, so 0.5 is not padded out to the full precision. Together with
  // the precision below it decides how many digits are produced, and so how much work a write is.
  GEOSWKTWriter_setTrim_r(h, writer, 1);
  GEOSWKTWriter_setRoundingPrecision_r(h, writer, 17);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, reader, big_wkt().c_str());
  for (auto _ : state) {
    char* text = GEOSWKTWriter_write_r(h, writer, g);
    benchmark::DoNotOptimize(text);
    GEOSFree_r(h, text);
  }
  // The count is the length of the engine's text. GEOS may format numbers differently, so this
  // rate compares time for the same polygon rather than characters actually written.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(big_wkt().size()));
  GEOSGeom_destroy_r(h, g);
  GEOSWKTWriter_destroy_r(h, writer);
  GEOSWKTReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_wkt_write)->Unit(benchmark::kMillisecond);
#endif

} // namespace
