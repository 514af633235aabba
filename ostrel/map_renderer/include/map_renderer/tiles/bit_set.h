// A growable set of bits with a cached count of the bits that are on. The two
// uniform states (every bit on, every bit off) keep no words at all, which is
// the common case of a bundle index whose blocks are all present; the words
// are made only when a single bit has to differ from the rest.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Bit_set {
public:
  Bit_set() = default;
  // All bits off; a negative size counts as 0.
  explicit Bit_set(int size);
  // From stored words: with words (at least ceil(size / 32) of them are read)
  // the set count is recounted from the words, whatever was stored; without
  // words the set is uniform: all on when set_count reaches size, else all
  // off. capacity and words_in_use only describe the caller's buffer.
  Bit_set(const std::uint32_t* words, int capacity, int size, int set_count, int words_in_use);

  int get_size() const { return size_; }
  int count() const { return set_count_; }
  bool is_set(int i) const;
  // Bits on among 0 … i.
  int count(int i) const;
  // First bit on above i, last bit on below i; -1 when there is none.
  int get_next_set(int i) const;
  int get_prev_set(int i) const;
  bool equals(const Bit_set& other) const;
  // Whether word storage exists (the uniform states need none).
  bool has_words() const { return !words_.empty(); }
  // The set's storage as a caller that keeps bit sets in files wants it:
  // words (null for the uniform states), capacity in words, size, set count
  // and words in use. The set keeps and still owns the words.
  void move(const std::uint32_t*& words, int& capacity, int& size, int& set_count,
            int& words_in_use) const;

  void set(int i);
  void clear(int i);
  void set_all();
  void clear_all();
  void set_range(int first, int last);
  void clear_range(int first, int last);
  void not_();
  void set_size(int n);
  void extend(int n, bool value);
  // Combinations with a set of the same size; a size mismatch changes nothing.
  void and_(const Bit_set& other);
  void or_(const Bit_set& other);
  void xor_(const Bit_set& other);

private:
  bool all_on_() const { return size_ > 0 && set_count_ == size_; }
  int words_in_use_() const
  {
    return static_cast<int>((static_cast<std::int64_t>(size_) + 31) / 32);
  }
  void make_words_();
  void mask_last_word_();
  void recount_();
  // The other set's bits, for the uniform cases of the combinations.
  void take_words_(const Bit_set& other);
  void change_range_(int first, int last, bool value);

  std::vector<std::uint32_t> words_;
  int size_ = 0;
  int set_count_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
