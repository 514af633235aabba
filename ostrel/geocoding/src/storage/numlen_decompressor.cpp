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
  symbols_.resize(count);
  for (std::uint32_t i = 0; i < count; ++i)
    symbols_[i] = table_.entry(i);
  direct_ = false;
}

template <typename T>
void Numlen_decompressor_dispatcher<T>::start_processing()
{
  Bit_stream& stream = *stream_;
  repeat_flag_ = stream.read_bit();
  end_flag_ = stream.read_bit();
  end_value_ = end_flag_ ? read_header_value_() : T(0);
  base_flag_ = stream.read_bit();
  base_value_ = base_flag_ ? read_header_value_() : T(0);
  scale_flag_ = stream.read_bit();
  scale_ = scale_flag_ ? read_header_value_() : T(0);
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
  previous_ = 0;
  started_ = true;
}

template class Numlen_decompressor_dispatcher<std::uint32_t>;
template class Numlen_decompressor_dispatcher<std::uint64_t>;

} // namespace Geocoding
} // namespace Wexo_ostrel
