// The index's number decoder. Each value is a prefix-coded symbol giving
// the bit length, sign and lowest bit of a difference, then the remaining
// bits of that difference; the difference is added to a fixed base or to
// the previous value, and the result may be scaled. Version 0 (32-bit
// values) and version 1 (32- and 64-bit values) differ only in the header.
//
// The symbol table is folded into one array of symbols when the header is
// read, so decoding a value is one tree walk, one array read and one read
// of the value bits.
#pragma once

#include "storage/bit_stream.h"
#include "storage/decoding_tree.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

enum class Compressor_version { version_0 = 0, version_1 = 1 };

template <typename T>
struct Token {
  T* value = nullptr;
  bool end = false;
};

// The tree with, unless the header asks for direct codes, its symbol table.
class Tree_decoder {
public:
  void init(Bit_stream& stream, std::uint32_t leafs, std::uint32_t leaf_bit_len);
  // Reads the table that maps leaf values to symbols.
  void init_table(Bit_stream& stream, std::uint32_t count, bool fixed_form);
  void set_direct_codes()
  {
    symbols_.clear();
    direct_ = true;
    table_unchanged_ = false;
  }
  bool direct_codes() const { return direct_; }
  // The last init read the tree held before (see Decoding_tree::unchanged).
  bool tree_unchanged() const { return tree_.unchanged(); }
  // The last init_table read the symbols held before.
  bool table_unchanged() const { return table_unchanged_; }
  // The same codes as other's: both trees read whole and equal, and the
  // same symbols or direct codes.
  bool same_code(const Tree_decoder& other) const
  {
    return direct_ == other.direct_ && tree_.same_tree(other.tree_) &&
           (direct_ || symbols_ == other.symbols_);
  }

  std::uint32_t read_symbol(Bit_stream& stream) const
  {
    std::uint32_t leaf = tree_.find_code(stream);
    if (direct_)
      return leaf;
    if (leaf >= symbols_.size())
      throw_invalid_array_format();
    return symbols_[leaf];
  }

  // The symbol read_symbol would give when the step table finds it in the
  // available bits (see Decoding_tree::find_code_in); false otherwise,
  // also for a leaf the symbol table lacks, which read_symbol refuses.
  bool read_symbol_in(std::uint32_t bits, unsigned int available, std::uint32_t& symbol,
                      unsigned int& taken) const
  {
    std::uint32_t leaf = 0;
    if (!tree_.find_code_in(bits, available, leaf, taken))
      return false;
    if (direct_) {
      symbol = leaf;
      return true;
    }
    if (leaf >= symbols_.size())
      return false;
    symbol = symbols_[leaf];
    return true;
  }

private:
  Decoding_tree tree_;
  Data_table table_;
  std::vector<std::uint32_t> symbols_;
  bool direct_ = true;
  bool table_unchanged_ = false;
};

// T is std::uint32_t or std::uint64_t; sums wrap in T.
template <typename T>
class Numlen_decompressor_dispatcher {
  static_assert(std::is_same<T, std::uint32_t>::value || std::is_same<T, std::uint64_t>::value,
                "32- or 64-bit values");

public:
  Numlen_decompressor_dispatcher(Bit_stream& stream, Compressor_version version)
      : stream_(&stream), version_(version)
  {
  }

  // Reads the header and builds the decoder.
  void start_processing();
  void stop_processing() { started_ = false; }
  // Starts again with the header held, for a run of values whose header is
  // known to be the same (see same_header): as start_processing would
  // leave the decoder, without reading anything.
  void resume_processing()
  {
    previous_ = 0;
    started_ = true;
  }
  // The last start_processing read a whole header, and the one the start
  // before it had read: the same flags and values, tree and symbols.
  bool header_unchanged() const { return header_unchanged_; }
  // Both decoders hold a whole header, and the same one.
  bool same_header(const Numlen_decompressor_dispatcher& other) const
  {
    return header_read_ && other.header_read_ && header_values_() == other.header_values_() &&
           decoder_.same_code(other.decoder_);
  }

  void process(Token<T>& token)
  {
    T value = next();
    *token.value = value;
    token.end = end_flag_ && value == end_value_;
  }

  // The value differences are added to: with the stream position, all a
  // reader needs to go on decoding from a value it passed before.
  T previous() const { return previous_; }
  void set_previous(T previous) { previous_ = previous; }
  // Whether the held header makes a value depend on the previous one: it
  // adds to it (no base) or may repeat it.
  bool previous_used() const { return repeat_flag_ || !base_flag_; }

  // Reads runs with other's table of whole values from now on, when other
  // holds one and the same codes: decoders that take turns on blocks of
  // one code (a storage's cache slots) then keep one table in the cache
  // between them rather than one each.
  void share_whole_values(const Numlen_decompressor_dispatcher& other)
  {
    if (other.whole_values_ && whole_values_ != other.whole_values_ && other.header_read_ &&
        header_read_ && decoder_.same_code(other.decoder_))
      whole_values_ = other.whole_values_;
  }

  // The next count values into out, as count calls of next() would give
  // them and leave the stream: the stream's word and position stay in
  // registers between word fetches, which a run of values (a record's
  // coordinates) spends most of its time on otherwise.
  void next_values(T* out, std::uint32_t count);

  // The next decoded value.
  T next()
  {
    Bit_stream& stream = *stream_;
    if (repeat_flag_ && stream.read_bit())
      return scale_flag_ ? static_cast<T>(previous_ * scale_) : previous_;
    std::uint32_t symbol = decoder_.read_symbol(stream);
    std::uint32_t code_len = symbol >> 2;
    if (code_len > sizeof(T) * 8)
      throw_invalid_array_format();
    T magnitude = 0;
    if (code_len != 0) {
      T r = code_len >= 2 ? static_cast<T>(stream.read_value(code_len - 1)) : T(0);
      magnitude = static_cast<T>((T(1) << (code_len - 1)) + r);
    }
    if (symbol & 2u)
      magnitude = static_cast<T>(~magnitude);
    T difference = static_cast<T>((magnitude << 1) | (symbol & 1u));
    T value = static_cast<T>((base_flag_ ? base_value_ : previous_) + difference);
    previous_ = value;
    return scale_flag_ ? static_cast<T>(value * scale_) : value;
  }

private:
  T read_header_value_() { return static_cast<T>(read_group_number(*stream_, 5)); }
  // The header's flags and values beside the codes.
  std::tuple<bool, bool, T, bool, T, bool, T> header_values_() const
  {
    return std::make_tuple(repeat_flag_, end_flag_, end_value_, base_flag_, base_value_,
                           scale_flag_, scale_);
  }
  void build_whole_values_();
  // next_values without the table of whole values and with it, adding to
  // the base or to the previous value: each loop tests only what it needs.
  // The first also reads the values the table lacks, out of line so that
  // the loop with the table keeps its registers.
  template <bool from_base>
  [[gnu::noinline]] void next_values_(T* out, std::uint32_t count);
  template <bool from_base>
  void next_whole_values_(T* out, std::uint32_t count);
  // One value of a run from the stream's word and its used bits, kept in
  // registers between values (the stream's own where the value is read
  // bit by bit): the symbol by the step table, else as next() reads it.
  template <bool from_base>
  T run_value_(std::uint32_t& word, unsigned int& used, T previous);

  // The difference of a whole value (symbol and extra bits) by its next
  // whole_value_bits bits, and the bits it takes (no_whole_value, more
  // than the bits a run ever holds at hand, for a code longer than those
  // bits), for direct codes: a value of a short code is then one lookup.
  // Built once values_before_whole_values were decoded in runs with one
  // tree, so that it repays itself; kept while blocks restart the decoder
  // on the same tree.
  static constexpr std::uint32_t no_whole_value = ~std::uint32_t{0};
  struct Whole_value {
    T difference = 0;
    std::uint32_t bits = no_whole_value;
  };
  static constexpr unsigned int whole_value_bits = 10;
  static constexpr std::uint32_t values_before_whole_values = 512;
  // Never changed once built, so decoders of one code may read one table.
  std::shared_ptr<const std::vector<Whole_value>> whole_values_;
  std::uint32_t values_with_tree_ = 0;

  Bit_stream* stream_;
  Compressor_version version_;
  bool started_ = false;
  // The last start read its header whole (a failed one leaves it false).
  bool header_read_ = false;
  bool header_unchanged_ = false;
  bool repeat_flag_ = false;
  bool end_flag_ = false;
  T end_value_ = 0;
  bool base_flag_ = false;
  T base_value_ = 0;
  bool scale_flag_ = false;
  T scale_ = 0;
  T previous_ = 0;
  Tree_decoder decoder_;
};

extern template class Numlen_decompressor_dispatcher<std::uint32_t>;
extern template class Numlen_decompressor_dispatcher<std::uint64_t>;

} // namespace Geocoding
} // namespace Wexo_ostrel
