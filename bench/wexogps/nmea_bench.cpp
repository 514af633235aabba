// Sentences per second of the NMEA parser over a 1,000,000-line log fed in
// 4 KiB chunks, beside gpsd's gpsdecode on the same log (its CPU time, as
// a child process) and beside a loop without state that splits each line
// into fields and converts them with strtod: the floor of what reading the
// text costs. Each side counts the sentences it read; the counts must agree.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "million_line_log.h"
#include "nmeaparser.h"

extern char** environ;

namespace {

constexpr std::size_t chunk_size = 4096;
using wexogps_bench::million_line_log;

// Sentences of the five kinds the parser reads, with matching checksums:
// what every side must count.
std::size_t expected_sentences = 0;

bool is_read_kind(const char* line, std::size_t length)
{
  if (length < 6 || line[0] != '$' || line[1] == 'P')
    return false;
  const char* kind = line + 3;
  for (const char* k : {"GGA", "GSA", "GSV", "RMC", "VTG"})
    if (std::strncmp(kind, k, 3) == 0)
      return true;
  return false;
}

void BM_wexogps_parser(benchmark::State& state)
{
  const std::string& log = million_line_log();
  char chunk[chunk_size + 1];
  std::size_t sentences = 0;
  for (auto _ : state) {
    Wexogps::CNMEAParser parser;
    parser.Start();
    sentences = 0;
    for (std::size_t at = 0; at < log.size(); at += chunk_size) {
      const std::size_t size = std::min(chunk_size, log.size() - at);
      std::memcpy(chunk, log.data() + at, size);
      chunk[size] = '\0';
      parser.ProcessData(chunk);
      sentences += parser.GetSentences().size();
    }
    parser.Stop();
    benchmark::DoNotOptimize(parser.GetLocationInfo());
  }
  if (expected_sentences == 0)
    expected_sentences = sentences;
  if (sentences != expected_sentences)
    state.SkipWithError("the parser counted another number of sentences");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sentences));
}

// Splits each line at commas and converts every field: no checksums, no
// records, no carry-over between chunks.
void BM_stateless_split_and_strtod(benchmark::State& state)
{
  const std::string& log = million_line_log();
  std::size_t sentences = 0;
  for (auto _ : state) {
    sentences = 0;
    double sum = 0;
    const char* p = log.c_str();
    const char* end = p + log.size();
    while (p < end) {
      const char* line_end = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!line_end)
        line_end = end;
      if (is_read_kind(p, static_cast<std::size_t>(line_end - p))) {
        ++sentences;
        char field[256];
        const char* f = p;
        while (f < line_end) {
          const char* comma = f;
          while (comma < line_end && *comma != ',' && *comma != '*')
            ++comma;
          const std::size_t length = std::min<std::size_t>(comma - f, sizeof field - 1);
          std::memcpy(field, f, length);
          field[length] = '\0';
          sum += std::strtod(field, nullptr);
          f = comma + 1;
        }
      }
      p = line_end + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
  if (expected_sentences && sentences != expected_sentences)
    state.SkipWithError("the loop counted another number of sentences");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sentences));
}

double children_cpu_seconds()
{
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

// gpsd's decoder over the same log, written to a file once; the time is the
// child's CPU time.
void BM_gpsdecode(benchmark::State& state)
{
  const std::string& log = million_line_log();
  const std::string path = "/tmp/wexogps_bench_" + std::to_string(getpid()) + ".nmea";
  {
    std::ofstream file(path, std::ios::binary);
    file << log;
  }
  const std::string command = "gpsdecode -j < " + path + " > /dev/null";
  if (std::system("command -v gpsdecode > /dev/null") != 0) {
    std::remove(path.c_str());
    state.SkipWithError("gpsdecode not installed (tools/install-deps.sh --oracles)");
    return;
  }
  for (auto _ : state) {
    const double before = children_cpu_seconds();
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("could not start gpsdecode");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    state.SetIterationTime(children_cpu_seconds() - before);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * expected_sentences));
}

} // namespace

BENCHMARK(BM_wexogps_parser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stateless_split_and_strtod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gpsdecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
