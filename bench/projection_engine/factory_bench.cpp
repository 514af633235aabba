// The factory over the built-in database: projected and geographic systems
// by code and by name, the lookup layer alone, and transformation lists
// between two geographic systems. Creation by code runs beside PROJ's
// creation from its database with the same codes; PROJ keeps every object it
// made in a per-context cache, and our factory keeps the geographic and
// projected systems it made, so after the first round both figures are those
// of warm caches.
#include "objedit/objedit_files.h"
#include "pe/pe_factory.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_gtlist.h"
#include "pe/pe_projcs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_PROJ
#include <proj.h>

#include <string>
#endif

namespace {

struct FactoryReady {
  FactoryReady() { pe_factory_init(nullptr, 0); }
};
const FactoryReady ready;

// Spread over the table so that no single row stays hot in the cache.
const int codes[] = {2000, 3857, 21781, 26915, 27700, 28992, 31370, 32615, 32633, 32761};
const char* const names[] = {"Anguilla_1957_British_West_Indies_Grid",
                             "WGS_1984_Web_Mercator_Auxiliary_Sphere",
                             "CH1903_LV03",
                             "NAD_1983_UTM_Zone_15N",
                             "OSGB_1936_British_National_Grid",
                             "Amersfoort_RD_New",
                             "BD_1972_Belgian_Lambert_72",
                             "WGS_1984_UTM_Zone_15N",
                             "WGS_1984_UTM_Zone_33N",
                             "WGS_1984_UPS_South"};

// Creation and deletion by code, cycling through a list; a code that makes
// nothing stops the case, so that no figure counts failed lookups.
template <typename T, size_t N>
void by_code(benchmark::State& state, const int (&list)[N], T* (*make)(int), void (*del)(T*))
{
  size_t i = 0;
  for (auto _ : state) {
    T* obj = make(list[i++ % N]);
    if (!obj) {
      state.SkipWithError("a code made nothing");
      break;
    }
    benchmark::DoNotOptimize(obj);
    del(obj);
  }
}

void BM_ProjcsByCode(benchmark::State& state)
{
  by_code(state, codes, pe_factory_projcs, pe_projcs_del);
}
BENCHMARK(BM_ProjcsByCode);

// Geographic systems spread over the table in the same way.
const int geog_codes[] = {4121, 4230, 4258, 4267, 4269, 4277, 4283, 4314, 4326, 4612};

void BM_GeogcsByCode(benchmark::State& state)
{
  by_code(state, geog_codes, pe_factory_geogcs, pe_geogcs_del);
}
BENCHMARK(BM_GeogcsByCode);

void BM_ProjcsByName(benchmark::State& state)
{
  size_t i = 0;
  for (auto _ : state) {
    void* p = pe_factory_object_from_string_by_type(0x2, names[i++ % 10]);
    benchmark::DoNotOptimize(p);
    pe_object_del(p);
  }
}
BENCHMARK(BM_ProjcsByName);

// The record lookup alone: a binary search by code against a linear scan by
// name over the 4000-odd projected rows.
void BM_ProjcsRecordByCode(benchmark::State& state)
{
  pe_db_rec_t rec;
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(pe_factory_find_by_code(0x2, codes[i++ % 10], &rec));
}
BENCHMARK(BM_ProjcsRecordByCode);

void BM_ProjcsRecordByName(benchmark::State& state)
{
  pe_db_rec_t rec;
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(pe_factory_find_by_name(0x2, names[i++ % 10], "*", &rec));
}
BENCHMARK(BM_ProjcsRecordByName);

void BM_GtlistNad27Wgs84(benchmark::State& state)
{
  pe_geogcs_t *a = pe_factory_geogcs(4267), *b = pe_factory_geogcs(4326);
  const pe_gcs_extent_t box{-100, 30, -90, 40, 0, 0.017453292519943295};
  const int steps = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int n = 0;
    pe_gtlist_extended_t* l = pe_factory_gtlist_extended(a, b, steps, 0x2, nullptr, &box, &n);
    benchmark::DoNotOptimize(l);
    pe_factory_gtlist_ext_del(l);
  }
  pe_geogcs_del(a);
  pe_geogcs_del(b);
}
BENCHMARK(BM_GtlistNad27Wgs84)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One search per iteration, cycling through ten keys; a key that finds
// nothing stops the case, so that no figure counts failed lookups.
template <typename Search>
void search_cycle(benchmark::State& state, const char* failure, Search search)
{
  size_t i = 0;
  for (auto _ : state) {
    if (search(i++ % 10) != 0) {
      state.SkipWithError(failure);
      break;
    }
  }
}

// An object-edit directory read by the flat-file driver, searched by code
// and by name beside the built-in database's searches of the same kinds:
// 10,000 projected systems (codes 20000 on, names Pcs_<code>).
struct Flat_file_fixture {
  Flat_file_fixture()
  {
    char tmpl[] = "/tmp/pe_ff_bench_XXXXXX";
    dir = mkdtemp(tmpl);
    for (int c = 20000; c < 30000; ++c)
      codes.push_back(c);
    FILE* f = std::fopen((dir + "/pcs.txt").c_str(), "w");
    for (int c : codes)
      std::fprintf(f, "%d, \"Pcs_%d\", 4326, 43006, 9001, 100001, 500000, 100003, 0.9996\n", c, c);
    std::fclose(f);
  }
  // Ten keys spread over the table.
  int key(size_t i) const { return codes[(i % 10) * (codes.size() / 10) + 17]; }
  ~Flat_file_fixture() { std::filesystem::remove_all(dir); }
  void open(pe_db_t& db) const
  {
    std::memset(&db, 0, sizeof db);
    std::snprintf(db.path, sizeof db.path, "%s", dir.c_str());
    db.objtypes = PE_DB_ALL_TYPES;
    pe_db_objedit_vector()->open(&db, nullptr);
  }
  std::string dir;
  std::vector<int> codes;
};
const Flat_file_fixture& flat_file()
{
  static const Flat_file_fixture f;
  return f;
}

void BM_FlatFileLoad(benchmark::State& state)
{
  for (auto _ : state) {
    pe_db_t db;
    flat_file().open(db);
    benchmark::DoNotOptimize(db.handle);
    pe_db_objedit_vector()->close(&db);
  }
}
BENCHMARK(BM_FlatFileLoad)->Unit(benchmark::kMillisecond);

void BM_FlatFileSearchByCode(benchmark::State& state)
{
  pe_db_t db;
  flat_file().open(db);
  pe_db_rec_t rec;
  search_cycle(state, "a code found nothing", [&](size_t k) {
    const int32_t code = flat_file().key(k);
    return pe_db_objedit_vector()->search(&db, 0x2, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec);
  });
  pe_db_objedit_vector()->close(&db);
}
BENCHMARK(BM_FlatFileSearchByCode);

void BM_FlatFileSearchByName(benchmark::State& state)
{
  pe_db_t db;
  flat_file().open(db);
  pe_db_rec_t rec;
  std::string keys[10];
  for (size_t k = 0; k < 10; ++k)
    keys[k] = "pcs_" + std::to_string(flat_file().key(k));
  search_cycle(state, "a name found nothing", [&](size_t k) {
    return pe_db_objedit_vector()->search(&db, 0x2, PE_DB_REC_OBJ, keys[k].c_str(), PE_DB_KEY_NAME,
                                          &rec);
  });
  pe_db_objedit_vector()->close(&db);
}
BENCHMARK(BM_FlatFileSearchByName);

#ifdef GAVLIN_BENCH_DBLIB_DIR
// An external database fully loaded into memory ("loaddata") from the
// tests' definition library with 10,000 generated systems (codes 300000
// on, names GCS_Row_<n>): the library is unloaded after open and every
// search is answered from the cache.
struct Extern_fixture {
  Extern_fixture()
  {
    pe_database_libdir_set(GAVLIN_BENCH_DBLIB_DIR);
    std::memset(&db, 0, sizeof db);
    std::snprintf(db.name, sizeof db.name, "testlib");
    std::snprintf(db.useropts, sizeof db.useropts, "rows=10000");
    db.flags = PE_DB_FLAG_LOADDATA;
    db.objtypes = PE_DB_ALL_TYPES;
    ok = pe_db_extern_vector()->open(&db, nullptr) == 0;
  }
  ~Extern_fixture() { pe_db_extern_vector()->close(&db); }
  // Ten rows spread over the table.
  static int row(size_t i) { return static_cast<int>((i % 10) * 1000 + 17); }
  pe_db_t db;
  bool ok;
};
Extern_fixture& extern_db()
{
  static Extern_fixture f;
  return f;
}

void BM_ExternLoaddataSearchByCode(benchmark::State& state)
{
  Extern_fixture& f = extern_db();
  if (!f.ok)
    return state.SkipWithError("the definition library did not open");
  pe_db_rec_t rec;
  search_cycle(state, "a code found nothing", [&](size_t k) {
    const int32_t code = 300000 + Extern_fixture::row(k);
    return pe_db_extern_vector()->search(&f.db, 0x1, PE_DB_REC_OBJ, &code, PE_DB_KEY_CODE, &rec);
  });
}
BENCHMARK(BM_ExternLoaddataSearchByCode);

void BM_ExternLoaddataSearchByName(benchmark::State& state)
{
  Extern_fixture& f = extern_db();
  if (!f.ok)
    return state.SkipWithError("the definition library did not open");
  pe_db_rec_t rec;
  std::string keys[10];
  for (size_t k = 0; k < 10; ++k)
    keys[k] = "gcs_row_" + std::to_string(Extern_fixture::row(k));
  search_cycle(state, "a name found nothing", [&](size_t k) {
    return pe_db_extern_vector()->search(&f.db, 0x1, PE_DB_REC_OBJ, keys[k].c_str(), PE_DB_KEY_NAME,
                                         &rec);
  });
}
BENCHMARK(BM_ExternLoaddataSearchByName);
#endif

// The built-in database's record searches of the same kinds through the
// database stack, with the names of the systems searched by code.
void builtin_by_code(benchmark::State& state, int type, const int (&list)[10])
{
  pe_db_rec_t rec;
  search_cycle(state, "a code found nothing", [&](size_t k) {
    return pe_database_search(0, nullptr, type, PE_DB_REC_OBJ, &list[k], PE_DB_KEY_CODE, &rec);
  });
}
void builtin_by_name(benchmark::State& state, int type, const int (&list)[10])
{
  pe_db_rec_t rec;
  std::string keys[10];
  for (size_t k = 0; k < 10; ++k) {
    pe_database_search(0, nullptr, type, PE_DB_REC_OBJ, &list[k], PE_DB_KEY_CODE, &rec);
    keys[k] = rec.name;
  }
  search_cycle(state, "a name found nothing", [&](size_t k) {
    return pe_database_search(0, nullptr, type, PE_DB_REC_OBJ, keys[k].c_str(), PE_DB_KEY_NAME,
                              &rec);
  });
}
void BM_BuiltinGeogcsSearchByCode(benchmark::State& state)
{
  builtin_by_code(state, 0x1, geog_codes);
}
BENCHMARK(BM_BuiltinGeogcsSearchByCode);
void BM_BuiltinGeogcsSearchByName(benchmark::State& state)
{
  builtin_by_name(state, 0x1, geog_codes);
}
BENCHMARK(BM_BuiltinGeogcsSearchByName);
void BM_BuiltinProjcsSearchByCode(benchmark::State& state)
{
  builtin_by_code(state, 0x2, codes);
}
BENCHMARK(BM_BuiltinProjcsSearchByCode);
void BM_BuiltinProjcsSearchByName(benchmark::State& state)
{
  builtin_by_name(state, 0x2, codes);
}
BENCHMARK(BM_BuiltinProjcsSearchByName);

#ifdef GAVLIN_BENCH_HAVE_PROJ
// PROJ: the same codes, one context for the whole run, each object destroyed
// right after its creation as ours is.
template <size_t N>
void proj_by_code(benchmark::State& state, const int (&list)[N])
{
  PJ_CONTEXT* ctx = proj_context_create();
  std::string text[N];
  for (size_t k = 0; k < N; ++k)
    text[k] = std::to_string(list[k]);
  size_t i = 0;
  for (auto _ : state) {
    PJ* crs =
        proj_create_from_database(ctx, "EPSG", text[i++ % N].c_str(), PJ_CATEGORY_CRS, 0, nullptr);
    if (!crs) {
      state.SkipWithError("a code made nothing");
      break;
    }
    benchmark::DoNotOptimize(crs);
    proj_destroy(crs);
  }
  proj_context_destroy(ctx);
}

void BM_Proj_ProjcsByCode(benchmark::State& state)
{
  proj_by_code(state, codes);
}
BENCHMARK(BM_Proj_ProjcsByCode);

void BM_Proj_GeogcsByCode(benchmark::State& state)
{
  proj_by_code(state, geog_codes);
}
BENCHMARK(BM_Proj_GeogcsByCode);
#endif

} // namespace
