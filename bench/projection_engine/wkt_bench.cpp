// Writing and reading the well-known text of a projected coordinate system
// (a UTM zone) and of its geographic system.
#include "pe/pe.h"

#include <benchmark/benchmark.h>

namespace {

// Times text output and parsing on one fixed definition, with a geographic system nested in the
// projected one. The writers parse once before the clock starts and then refill one buffer, while
// the readers create and delete an object in each iteration.
const char* kUtm =
    "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_"
    "1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_"
    "Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_"
    "Of_Origin\",0.0],"
    "UNIT[\"Meter\",1.0],AUTHORITY[\"EPSG\",32633]]";

void BM_WktWriteUtm(benchmark::State& state)
{
  pe_projcs_t* p = pe_projcs_from_string(kUtm);
  char buf[PE_BUFFER_MAX];
  for (auto _ : state) {
    benchmark::DoNotOptimize(pe_projcs_to_string_len(p, 0x1, PE_BUFFER_MAX, buf));
    benchmark::ClobberMemory();
  }
  pe_projcs_del(p);
}
BENCHMARK(BM_WktWriteUtm);

void BM_WktReadUtm(benchmark::State& state)
{
  for (auto _ : state) {
    pe_projcs_t* p = pe_projcs_from_string(kUtm);
    benchmark::DoNotOptimize(p);
    // Deletion is part of the timed work, as each iteration must release what it parsed.
    pe_projcs_del(p);
  }
}
BENCHMARK(BM_WktReadUtm);

void BM_WktReadGenericUtm(benchmark::State& state)
{
  for (auto _ : state) {
    // The generic entry point is not told the kind of object, so the gap to BM_WktReadUtm shows
    // what finding it out costs.
    void* p = pe_object_from_string(kUtm);
    benchmark::DoNotOptimize(p);
    pe_object_del(p);
  }
}
BENCHMARK(BM_WktReadGenericUtm);

void BM_XmlWriteUtm(benchmark::State& state)
{
  pe_projcs_t* p = pe_projcs_from_string(kUtm);
  // Twice the buffer of the plain text writer; sizeof passes the full size as the limit.
  char buf[PE_BUFFER_MAX * 2];
  for (auto _ : state)
    benchmark::DoNotOptimize(pe_projcs_to_string_len(p, 0x2001, sizeof buf, buf));
  pe_projcs_del(p);
}
BENCHMARK(BM_XmlWriteUtm);

} // namespace
