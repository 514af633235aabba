// A stress of a store of freed blocks shared by threads: each thread takes
// blocks of the sizes in turn, fills each with its own mark and gives them
// back, half on a thread of its own, checking the mark first. A block
// handed to two threads at once (a list change lost to a race) shows
// another thread's mark; the count of such blocks is returned.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace gavlin_test {

struct Block_store_stress {
  int threads;
  int rounds;
  int held;
  std::vector<std::size_t> sizes;
};

// take(size) gives a block of at least size bytes, give(block, size) takes
// it back; both are called from many threads at once.
template <class Take, class Give>
int blocks_handed_to_two_threads(const Block_store_stress& stress, Take take, Give give)
{
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::future<int>> spoilt;
  for (int t = 0; t < stress.threads; ++t)
    spoilt.push_back(std::async(std::launch::async, [&, t] {
      started.wait();
      int found = 0;
      const auto mark = static_cast<unsigned char>(t + 1);
      for (int r = 0; r < stress.rounds; ++r) {
        const std::size_t size =
            stress.sizes[static_cast<std::size_t>(t + r) % stress.sizes.size()];
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < stress.held; ++i) {
          auto* block = static_cast<unsigned char*>(take(size));
          std::memset(block, mark, size);
          blocks.push_back(block);
        }
        const auto check_and_give = [&](unsigned char* block) {
          if (std::any_of(block, block + size, [&](unsigned char b) { return b != mark; }))
            ++found;
          give(block, size);
        };
        std::thread elsewhere([&] {
          for (int i = 0; i < stress.held; i += 2)
            check_and_give(blocks[static_cast<std::size_t>(i)]);
        });
        for (int i = 1; i < stress.held; i += 2)
          check_and_give(blocks[static_cast<std::size_t>(i)]);
        elsewhere.join();
      }
      return found;
    }));
  start.set_value();
  int found = 0;
  for (auto& f : spoilt)
    found += f.get();
  return found;
}

} // namespace gavlin_test
