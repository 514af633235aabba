// The network index files: base paths, the schema file of each version,
// the three ways of opening the sections (all mapped, the upper hierarchy
// levels mapped, streams only) giving the same values, and files whose
// schema does not fit them refused before anything is mapped. The files
// are written here from a small description, with every section filled
// with a pattern that tells each element apart.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in network_index_files_test.cpp.
#include "network_index_fixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;

using namespace network_index_test;

TEST(Network_index_files_concurrency, stream_reads_from_many_threads_agree)
{
  Temp_dir dir;
  Index_files files;
  files.elements = {4000, 5, 4, 3, 0, 30, 1, 6, 48, 3, 4, 4, 3, 1, 2, 2};
  files.max_adjacency_record_bytes = 20;
  write_files(dir.base(), files);
  Schema schema;
  File_sections sections;
  {
    // Half of the records mapped, the rest through the stream.
    Cap_guard cap(0);
    Network_index::open(dir.base(), schema, sections);
  }
  sections.close();
  Section_lengths lengths{};
  for (std::size_t i = 0; i < section_count; ++i)
    lengths[i] = files.byte_length(i);
  Section_lengths mapped{};
  mapped[0] = 2000;
  std::array<std::string, 5> paths;
  for (int f = 0; f < 5; ++f)
    paths[f] = dir.base() + suffixes[f];
  Network_index::derive_file_sections_(paths, lengths, mapped, sections);
  ASSERT_EQ(2000u, sections.get_mapped_byte_length(0));

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      std::vector<Byte> scratch;
      std::vector<std::int32_t> values;
      for (int q = 0; q < 20000; ++q) {
        const auto k = static_cast<std::int32_t>(random() % 4000);
        if (sections.adjacency_records.get_value(k) != static_cast<Byte>(pattern(0, k)))
          ++wrong;
        const Byte* run = sections.adjacency_records.get_little_endian_data(k, 4, scratch);
        for (std::int32_t r = 0; r < 4 && k + r < 4000; ++r)
          if (run[r] != static_cast<Byte>(pattern(0, k + r)))
            ++wrong;
        const std::int32_t j = static_cast<std::int32_t>(random() % 4);
        if (sections.junction_eids_by_handle.get_little_endian_data(j, 1, values)[0] !=
            pattern(11, j))
          ++wrong;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, wrong.load());
}
