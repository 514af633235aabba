// Fuzz target: coordinate notations typed by users or read from files.
// The first two bytes pick the notation kind and the options; the rest is
// up to eight strings, one a line, each read as that notation and as any
// notation. What was read is written back in every notation, into buffers
// of exactly the documented size: the writers must stay inside them.
#include "pe/notation.h"
#include "pe/pe.h"
#include "pe/pe_factory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const int notations[] = {PE_NOTATION_MGRS, PE_NOTATION_USNG, PE_NOTATION_UTM, PE_NOTATION_GEOREF,
                         PE_NOTATION_GARS, PE_NOTATION_DMS,  PE_NOTATION_DDP, 0};

// One buffer per point, each of exactly `size` characters.
struct Buffers {
  std::vector<std::unique_ptr<char[]>> owned;
  std::vector<char *> pointers;
  Buffers(int n, int size) {
    for (int i = 0; i < n; ++i) {
      owned.emplace_back(new char[size]);
      pointers.push_back(owned.back().get());
    }
  }
};

void write_all(const pe_geogcs_t *gcs, int n, const double (*coord)[2], int option) {
  const int digits = option % 9;
  const int round = (option >> 4) & 1;
  {
    Buffers b(n, PE_MGRS_MAX);
    pe_geog_to_mgrs_extended(gcs, n, coord, digits, round, option << 8, b.pointers.data());
    pe_geog_to_usng(gcs, n, coord, digits, round, option & 1, b.pointers.data());
  }
  {
    Buffers b(n, PE_UTM_MAX);
    pe_geog_to_utm(gcs, n, coord, option & 3, b.pointers.data());
  }
  {
    Buffers b(n, PE_GARS_MAX);
    pe_geog_to_gars(gcs, n, coord, b.pointers.data());
  }
  {
    Buffers b(n, PE_GEOREF_MAX);
    pe_geog_to_georef(gcs, n, coord, option % 12, round, b.pointers.data());
  }
  {
    Buffers b(n, PE_DD_MAX);
    pe_geog_to_dd(gcs, n, coord, option % 20, b.pointers.data());
  }
  {
    Buffers b(n, PE_DDM_MAX);
    pe_geog_to_ddm(gcs, n, coord, option % 20, b.pointers.data());
  }
  {
    Buffers b(n, PE_DMS_MAX);
    pe_geog_to_dms(gcs, n, coord, option % 20, b.pointers.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static pe_geogcs_t *const wgs84 = pe_factory_geogcs(4326);
  static pe_geogcs_t *const nad27 = pe_factory_geogcs(4267);
  if (size < 2) return 0;
  const int notation = notations[data[0] % (sizeof notations / sizeof notations[0])];
  const pe_geogcs_t *gcs = (data[0] & 0x80) ? nad27 : wgs84;
  const int option = data[1];
  std::vector<std::string> lines(1);
  for (std::size_t i = 2; i < size && lines.size() <= 8; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(data[i]));
  }
  if (lines.size() > 8) lines.pop_back();
  const int n = static_cast<int>(lines.size());
  std::vector<const char *> strings;
  for (const std::string &line : lines) strings.push_back(line.c_str());
  std::vector<double> coord(2 * n);
  auto *pairs = reinterpret_cast<double(*)[2]>(coord.data());
  std::vector<int> modes(n, 0), statuses(n, 0);
  pe_notation_convert(gcs, notation | (option << 8 & 0xF000), n, strings.data(), modes.data(), pairs,
                      statuses.data());
  write_all(gcs, n, pairs, option);
  pe_mgrs_to_geog_extended(gcs, n, strings.data(), option << 8, pairs);
  pe_utm_to_geog(gcs, n, strings.data(), option & 3, pairs);
  pe_gars_to_geog(gcs, n, strings.data(), option & 3, pairs);
  pe_georef_to_geog(gcs, n, strings.data(), pairs);
  pe_dms_to_geog(gcs, n, strings.data(), pairs);
  pe_dd_to_geog(gcs, n, strings.data(), pairs);
  pe_ddm_to_geog(gcs, n, strings.data(), pairs);
  write_all(gcs, n, pairs, option);
  // The same writers over raw doubles from the input: NaN, infinities and
  // numbers far outside the globe.
  const std::size_t raw = (size - 2) / 16;
  if (raw > 0) {
    std::vector<double> values(2 * raw);
    std::memcpy(values.data(), data + 2, raw * 16);
    write_all(gcs, static_cast<int>(raw), reinterpret_cast<double(*)[2]>(values.data()), option);
  }
  return 0;
}
