// Number decoder headers and the tree decoder's set-up.
#include "storage/numlen_decompressor.h"

namespace Wexo_ostrel {
namespace Geocoding {

void Tree_decoder::init(Bit_stream& stream, std::uint32_t leafs, std::uint32_t leaf_bit_len)
{
  tree_._init(stream, leafs, leaf_bit_len);
}

void Tree_decoder::init_table(Bit_stream& stream, std::uint32_t count, bool fixed_form)
{
  table_._init(stream, count, fixed_form);
  bool same = !direct_ && symbols_.size() == count;
  symbols_.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t symbol = table_.entry(i);
    same = same && symbols_[i] == symbol;
    symbols_[i] = symbol;
  }
  direct_ = false;
  table_unchanged_ = same;
}

template <typename T>
void Numlen_decompressor_dispatcher<T>::start_processing()
{
  Bit_stream& stream = *stream_;
  const bool had_header = header_read_;
  const auto had_values = header_values_();
  header_read_ = false;
  header_unchanged_ = false;
  repeat_flag_ = stream.read_bit();
  end_flag_ = stream.read_bit();
  end_value_ = end_flag_ ? read_header_value_() : T(0);
  base_flag_ = stream.read_bit();
  base_value_ = base_flag_ ? read_header_value_() : T(0);
  scale_flag_ = stream.read_bit();
  scale_ = scale_flag_ ? read_header_value_() : T(0);
  // The whole values stay only if the same tree comes again.
  std::vector<Whole_value> kept;
  kept.swap(whole_values_);
  const std::uint32_t kept_count = values_with_tree_;
  values_with_tree_ = 0;
  const bool was_direct = decoder_.direct_codes();
  bool direct = stream.read_bit();
  std::uint64_t leafs = 0;
  std::uint64_t leaf_bit_len = 0;
  if (version_ == Compressor_version::version_0) {
    leafs = stream.read_uint32();
    leaf_bit_len = stream.read_uint32();
  } else {
    leafs = read_group_number(stream, 5);
    leaf_bit_len = read_group_number(stream, 5);
  }
  if (leafs == 0 || leafs > 0xFFFFFFFFu || leaf_bit_len > 32)
    throw_invalid_array_format();
  decoder_.init(stream, static_cast<std::uint32_t>(leafs),
                static_cast<std::uint32_t>(leaf_bit_len));
  if (direct) {
    decoder_.set_direct_codes();
  } else {
    std::uint64_t count = read_group_number(stream, 5);
    if (count > 0xFFFFFFFFu)
      throw_invalid_array_format();
    bool fixed_form = version_ == Compressor_version::version_0 ? stream.read_bit() : true;
    decoder_.init_table(stream, static_cast<std::uint32_t>(count), fixed_form);
  }
  if (direct && was_direct && decoder_.tree_unchanged()) {
    whole_values_.swap(kept);
    values_with_tree_ = kept_count;
  }
  header_unchanged_ = had_header && header_values_() == had_values && direct == was_direct &&
                      decoder_.tree_unchanged() && (direct || decoder_.table_unchanged());
  header_read_ = true;
  previous_ = 0;
  started_ = true;
}

template <typename T>
void Numlen_decompressor_dispatcher<T>::build_whole_values_()
{
  constexpr std::uint32_t size = 1u << whole_value_bits;
  whole_values_.assign(size, Whole_value());
  for (std::uint32_t pattern = 0; pattern < size; ++pattern) {
    std::uint32_t symbol = 0;
    unsigned int taken = 0;
    if (!decoder_.read_symbol_in(pattern, whole_value_bits, symbol, taken))
      continue;
    const std::uint32_t code_len = symbol >> 2;
    if (code_len > sizeof(T) * 8)
      continue; // next() refuses it
    const unsigned int n = code_len >= 2 ? code_len - 1 : 0;
    if (taken + n > whole_value_bits)
      continue;
    T magnitude = 0;
    if (code_len != 0)
      magnitude = static_cast<T>((T(1) << (code_len - 1)) + ((pattern >> taken) & ((1u << n) - 1)));
    if (symbol & 2u)
      magnitude = static_cast<T>(~magnitude);
    Whole_value& entry = whole_values_[pattern];
    entry.difference = static_cast<T>((magnitude << 1) | (symbol & 1u));
    entry.bits = taken + n;
  }
}

template <typename T>
void Numlen_decompressor_dispatcher<T>::next_values(T* out, std::uint32_t count)
{
  if (repeat_flag_ || scale_flag_) {
    for (std::uint32_t i = 0; i < count; ++i)
      out[i] = next();
    return;
  }
  if (whole_values_.empty() && decoder_.direct_codes()) {
    values_with_tree_ += count;
    if (values_with_tree_ >= values_before_whole_values)
      build_whole_values_();
  }
  const bool whole = !whole_values_.empty();
  if (whole && base_flag_)
    next_values_<true, true>(out, count);
  else if (whole)
    next_values_<true, false>(out, count);
  else if (base_flag_)
    next_values_<false, true>(out, count);
  else
    next_values_<false, false>(out, count);
}

template <typename T>
template <bool with_whole_values, bool from_base>
void Numlen_decompressor_dispatcher<T>::next_values_(T* out, std::uint32_t count)
{
  const Whole_value* whole = whole_values_.data();
  Bit_stream& stream = *stream_;
  std::uint32_t word = stream.word();
  unsigned int used = stream.word_bits_used();
  T previous = previous_;
  const T base = base_value_;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (used == 32) {
      stream.read_buffer();
      word = stream.word();
      used = 0;
    }
    if (with_whole_values) {
      // Bits past the word's end read as zeros here; an entry that takes
      // no more bits than are left depends on none of them.
      constexpr std::uint32_t mask = (1u << whole_value_bits) - 1;
      const Whole_value& entry = whole[(word >> used) & mask];
      const unsigned int left = 32 - used;
      if (entry.bits <= left) {
        used += entry.bits;
        previous = static_cast<T>((from_base ? base : previous) + entry.difference);
        out[i] = previous;
        continue;
      }
      // An entry longer than the bits left means the value runs into the
      // next word (one that ended sooner would have been found in them):
      // it is looked up again over both words, and when that finds no
      // short code the fetch is given back for the value bit by bit.
      if (entry.bits != no_whole_value && stream.word_ahead()) {
        const std::uint64_t low = word >> used;
        stream.read_buffer();
        const std::uint32_t next = stream.word();
        const Whole_value& across = whole[(low | std::uint64_t{next} << left) & mask];
        if (across.bits != no_whole_value) {
          word = next;
          used = across.bits - left;
          previous = static_cast<T>((from_base ? base : previous) + across.difference);
          out[i] = previous;
          continue;
        }
        stream.unread_word(word, used);
      }
    }
    std::uint32_t symbol = 0;
    unsigned int taken = 0;
    if (!decoder_.read_symbol_in(word >> used, 32 - used, symbol, taken)) {
      // A code across the word's end, a deep one or an unknown leaf: the
      // value bit by bit, with the stream as next() expects it.
      stream.set_word_bits_used(used);
      previous_ = previous;
      out[i] = next();
      word = stream.word();
      used = stream.word_bits_used();
      previous = previous_;
      continue;
    }
    used += taken;
    const std::uint32_t code_len = symbol >> 2;
    if (code_len > sizeof(T) * 8) {
      stream.set_word_bits_used(used);
      previous_ = previous;
      throw_invalid_array_format();
    }
    T magnitude = 0;
    if (code_len != 0) {
      T r = 0;
      const unsigned int n = code_len - 1;
      if (n != 0 && n < 32 && used + n <= 32) {
        r = static_cast<T>((word >> used) & ((1u << n) - 1));
        used += n;
      } else if (n != 0) {
        stream.set_word_bits_used(used);
        r = static_cast<T>(stream.read_value(n));
        word = stream.word();
        used = stream.word_bits_used();
      }
      magnitude = static_cast<T>((T(1) << n) + r);
    }
    if (symbol & 2u)
      magnitude = static_cast<T>(~magnitude);
    const T difference = static_cast<T>((magnitude << 1) | (symbol & 1u));
    const T value = static_cast<T>((from_base ? base : previous) + difference);
    previous = value;
    out[i] = value;
  }
  stream.set_word_bits_used(used);
  previous_ = previous;
}

template class Numlen_decompressor_dispatcher<std::uint32_t>;
template class Numlen_decompressor_dispatcher<std::uint64_t>;

} // namespace Geocoding
} // namespace Wexo_ostrel
