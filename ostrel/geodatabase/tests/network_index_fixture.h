// Shared by the network index tests: the file writer, a check that a call
// fails with one exception and message, and checks that sections hold the
// writer's pattern.
#pragma once

#include "network_index_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace network_index_test {

// The exception type is named by the caller and the call's type is deduced. A type derived from
// Exception is accepted too, so the message does the finer telling apart.
template <typename Exception, typename Call>
inline void expect_failure(Call call, const char* message, const std::string& label = "")
{
  try {
    call();
    ADD_FAILURE() << message << " " << label << ": no exception";
  } catch (const Exception& e) {
    // The message is a C string, so the text is compared and not the pointer. This handler has to
    // stand before the one for std::exception, which would otherwise take every failure derived
    // from it.
    EXPECT_STREQ(message, e.message()) << label;
  } catch (const std::exception& e) {
    ADD_FAILURE() << message << " " << label << ": " << e.what();
  }
}

// Every element of every section as the pattern says, one by one and in
// runs.
template <typename Section>
inline void expect_pattern(const Section& section, std::size_t i, std::int32_t elements)
{
  // A failed assertion returns from this helper only, so expect_all_patterns still goes on to the
  // next section.
  ASSERT_EQ(static_cast<std::uint32_t>(elements * (int32_section[i] ? 4 : 1)),
            section.get_byte_length())
      << i;
  using Element = std::remove_cv_t<std::remove_reference_t<decltype(section.get_value(0))>>;
  std::vector<Element> scratch;
  for (std::int32_t k = 0; k < elements; ++k) {
    // The pattern is not narrowed to a byte here, so for byte sections its value must fit in one.
    EXPECT_EQ(pattern(i, k), static_cast<std::int32_t>(section.get_value(k))) << i << " " << k;
    // A run of three starts at every element, so the last two runs reach past the end; the loop
    // below reads only what the section holds. In a section of 40, the run at 39 is checked for
    // one element.
    const Element* run = section.get_little_endian_data(k, 3, scratch);
    for (std::int32_t r = 0; r < 3 && k + r < elements; ++r)
      EXPECT_EQ(pattern(i, k + r), static_cast<std::int32_t>(run[r])) << i << " " << k;
  }
}

// The numbers must be the writer's section order, as each picks both the pattern and the element
// width. Section 4 is left out.
inline void expect_all_patterns(const File_sections& s, const Index_files& f)
{
  expect_pattern(s.adjacency_records, 0, f.elements[0]);
  expect_pattern(s.adjacency_offsets, 1, f.elements[1]);
  expect_pattern(s.junction_weight_records, 2, f.elements[2]);
  expect_pattern(s.edge_weight_records, 3, f.elements[3]);
  expect_pattern(s.profile_records, 5, f.elements[5]);
  expect_pattern(s.profile_block_offsets, 6, f.elements[6]);
  expect_pattern(s.edge_profile_offsets, 7, f.elements[7]);
  expect_pattern(s.edge_chain_records, 8, f.elements[8]);
  expect_pattern(s.edge_chain_offsets, 9, f.elements[9]);
  expect_pattern(s.junction_source_handles, 10, f.elements[10]);
  expect_pattern(s.junction_eids_by_handle, 11, f.elements[11]);
  expect_pattern(s.edge_chain_eids_by_handle, 12, f.elements[12]);
  expect_pattern(s.turn_source_handles, 13, f.elements[13]);
  expect_pattern(s.turn_eid_lists, 14, f.elements[14]);
  expect_pattern(s.turn_eid_list_starts, 15, f.elements[15]);
}

} // namespace network_index_test
