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
  std::shared_ptr<const std::vector<Whole_value>> kept;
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
  auto table = std::make_shared<std::vector<Whole_value>>(size);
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
    Whole_value& entry = (*table)[pattern];
    entry.difference = static_cast<T>((magnitude << 1) | (symbol & 1u));
    entry.bits = taken + n;
  }
  whole_values_ = std::move(table);
}

template <typename T>
void Numlen_decompressor_dispatcher<T>::next_values(T* out, std::uint32_t count)
{
  if (repeat_flag_ || scale_flag_) {
    for (std::uint32_t i = 0; i < count; ++i)
      out[i] = next();
    return;
  }
  if (!whole_values_ && decoder_.direct_codes()) {
    values_with_tree_ += count;
    if (values_with_tree_ >= values_before_whole_values)
      build_whole_values_();
  }
  const bool whole = whole_values_ != nullptr;
  if (whole && base_flag_)
    next_whole_values_<true>(out, count);
  else if (whole)
    next_whole_values_<false>(out, count);
  else if (base_flag_)
    next_values_<true>(out, count);
  else
    next_values_<false>(out, count);
}

template <typename T>
template <bool from_base>
T Numlen_decompressor_dispatcher<T>::run_value_(std::uint32_t& word, unsigned int& used, T previous)
{
  Bit_stream& stream = *stream_;
  std::uint32_t symbol = 0;
  unsigned int taken = 0;
  if (!decoder_.read_symbol_in(word >> used, 32 - used, symbol, taken)) {
    // A code across the word's end, a deep one or an unknown leaf: the
    // value bit by bit, with the stream as next() expects it.
    stream.set_word_bits_used(used);
    previous_ = previous;
    const T value = next();
    word = stream.word();
    used = stream.word_bits_used();
    return value;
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
  return static_cast<T>((from_base ? base_value_ : previous) + difference);
}

template <typename T>
template <bool from_base>
void Numlen_decompressor_dispatcher<T>::next_values_(T* out, std::uint32_t count)
{
  Bit_stream& stream = *stream_;
  std::uint32_t word = stream.word();
  unsigned int used = stream.word_bits_used();
  T previous = previous_;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (used == 32) {
      stream.read_buffer();
      word = stream.word();
      used = 0;
    }
    previous = run_value_<from_base>(word, used, previous);
    out[i] = previous;
  }
  stream.set_word_bits_used(used);
  previous_ = previous;
}

template <typename T>
template <bool from_base>
void Numlen_decompressor_dispatcher<T>::next_whole_values_(T* out, std::uint32_t count)
{
  const Whole_value* whole = whole_values_->data();
  constexpr std::uint64_t mask = (1u << whole_value_bits) - 1;
  Bit_stream& stream = *stream_;
  // The unread bits, lowest first, and how many: those left of the
  // stream's word, and once avail comes down to a word's worth the 32 of
  // the next word too, taken here from the bytes the stream read ahead
  // (the word before kept for handing back). A value is looked up in the
  // bits at hand, the bits past them reading as zeros, which an entry that
  // takes no more than avail bits depends on none of.
  const unsigned char* ahead = nullptr;
  std::uint32_t words = 0, taken = 0;
  std::uint32_t word = 0, before = 0;
  std::uint64_t window = 0;
  unsigned int avail = 0;
  const auto load = [&] {
    ahead = stream.ahead_words(words);
    taken = 0;
    word = stream.word();
    const unsigned int used = stream.word_bits_used();
    window = used < 32 ? word >> used : 0;
    avail = 32 - used;
  };
  const auto hand_back = [&] {
    if (avail > 32)
      stream.take_ahead_words(taken - 1, before, 64 - avail);
    else
      stream.take_ahead_words(taken, word, 32 - avail);
  };
  load();
  // The stream is asked to read ahead when the words it had are taken,
  // until it has none to give.
  bool more = true;
  T previous = previous_;
  const T base = base_value_;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (avail <= 32 && taken == words && more) {
      hand_back();
      more = stream.read_ahead();
      load();
    }
    if (avail <= 32 && taken < words) {
      const unsigned char* b = ahead + 4 * std::size_t{taken};
      before = word;
      word = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
             static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
      ++taken;
      window |= std::uint64_t{word} << avail;
      avail += 32;
    }
    const Whole_value& entry = whole[window & mask];
    if (entry.bits <= avail) {
      window >>= entry.bits;
      avail -= entry.bits;
      previous = static_cast<T>((from_base ? base : previous) + entry.difference);
      out[i] = previous;
      continue;
    }
    // A code longer than the table's bits: its symbol by the step table
    // and its extra bits, when both are at hand.
    std::uint32_t symbol = 0;
    unsigned int taken_bits = 0;
    if (decoder_.read_symbol_in(static_cast<std::uint32_t>(window), avail < 32 ? avail : 32, symbol,
                                taken_bits)) {
      const std::uint32_t code_len = symbol >> 2;
      const unsigned int n = code_len >= 2 ? code_len - 1 : 0;
      if (code_len <= sizeof(T) * 8 && n < 32 && taken_bits + n <= avail) {
        const std::uint64_t rest = (window >> taken_bits) & ((std::uint64_t{1} << n) - 1);
        window >>= taken_bits + n;
        avail -= taken_bits + n;
        T magnitude = 0;
        if (code_len != 0)
          magnitude = static_cast<T>((T(1) << n) + static_cast<T>(rest));
        if (symbol & 2u)
          magnitude = static_cast<T>(~magnitude);
        const T difference = static_cast<T>((magnitude << 1) | (symbol & 1u));
        previous = static_cast<T>((from_base ? base : previous) + difference);
        out[i] = previous;
        continue;
      }
    }
    // Too few bits left to tell, a deep code or an unknown leaf: the value
    // as a run without the table reads it, from the stream's word.
    hand_back();
    previous_ = previous;
    next_values_<from_base>(out + i, 1);
    previous = previous_;
    load();
  }
  hand_back();
  previous_ = previous;
}

template class Numlen_decompressor_dispatcher<std::uint32_t>;
template class Numlen_decompressor_dispatcher<std::uint64_t>;

} // namespace Geocoding
} // namespace Wexo_ostrel
