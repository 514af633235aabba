// Opening relationships and walking their link lists. A list's words come
// from the file: get_links() checks that the list lies inside the link
// array and that every run is whole and not empty before an enumerator
// sees it, so enumeration never reads past its words or runs without end.
#include "engine/index/relationship.h"

#include "geocoding/geocode_exceptions.h"

#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Turns an id into the list of ids linked to it. Word 0 of the link array is the number of ids,
// word id + 1 the position of that id's list, and a list is a length followed by packed words.
// get_links() checks and copies those words into a Comp_id_enum, whose next() unpacks them one id
// at a time. The field list ahead of the array is read by read_mapped_fields(), which the level-2
// dictionary uses as well.
constexpr std::uint32_t run_marker = 0xFFFFFFFFu;
// A word with this bit stands for two neighbouring ids: 0x80000005 is 5 and 6. run_marker has the
// bit too, so it must be tested for first.
constexpr std::uint32_t pair_bit = 0x80000000u;

[[noreturn]] void malformed()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

} // namespace

Comp_id_enum::Comp_id_enum(std::vector<std::uint32_t> words) : words_(std::move(words)) {}

void Comp_id_enum::reset()
{
  chain_ = 0;
  pos_ = 0;
  counted_pos_ = 0;
}

bool Comp_id_enum::next(Search_result_item* item)
{
  // chain_ is how many ids still follow current_ without reading a word. The words 7, 0x80000005,
  // 0xFFFFFFFF, 20, 3 yield 7, 5, 6, 20, 21, 22.
  if (chain_ > 0) {
    --chain_;
    ++current_;
  } else {
    // A run whose count is 0 holds no id; step over it.
    while (pos_ < words_.size() && words_[pos_] == run_marker && pos_ + 2 < words_.size() &&
           words_[pos_ + 2] == 0)
      pos_ += 3;
    if (pos_ >= words_.size())
      return false;
    const std::uint32_t w = words_[pos_];
    if (w < pair_bit) {
      current_ = w;
      pos_ += 1;
    } else if (w == run_marker) {
      if (pos_ + 2 >= words_.size())
        throw std::out_of_range("run of a link list without its first id and count");
      current_ = words_[pos_ + 1];
      // Cannot wrap, because the loop above has passed every run with a count of 0.
      chain_ = words_[pos_ + 2] - 1;
      pos_ += 3;
    } else {
      current_ = w & ~pair_bit;
      chain_ = 1;
      pos_ += 1;
    }
  }
  *item = {current_, false, 0.0};
  return true;
}

bool Comp_id_enum::has_results() const
{
  // Counted in locals: a run in progress continues from next()'s own id.
  std::uint64_t count = 0;
  for (; counted_pos_ < words_.size(); ++counted_pos_) {
    const std::uint32_t w = words_[counted_pos_];
    if (w < pair_bit) {
      count += 1;
    } else if (w == run_marker) {
      if (counted_pos_ + 2 >= words_.size())
        throw std::out_of_range("run of a link list without its first id and count");
      count += words_[counted_pos_ + 2];
      // Passes the first id and the count; the loop's own step passes the marker.
      counted_pos_ += 2;
    } else {
      count += 2;
    }
  }
  return count != 0;
}

std::shared_ptr<Search_results> Comp_id_enum::clone() const
{
  auto copy = std::make_shared<Comp_id_enum>(words_);
  // The copy starts at the first id, wherever this enumerator stands.
  copy->reset();
  return copy;
}

void read_mapped_fields(Bit_stream& stream, const std::vector<std::uint32_t>& field_map,
                        std::vector<std::uint32_t>& fields)
{
  const std::uint32_t count = stream.read_uint32();
  const long long left = stream.remaining_bits();
  // Checked before the resize, so a damaged count cannot demand a huge allocation: 3 fields need
  // 96 bits. A negative remainder skips the check.
  if (left >= 0 && std::uint64_t{count} * 32 > static_cast<std::uint64_t>(left))
    malformed();
  fields.resize(count);
  for (std::uint32_t& field : fields) {
    const std::uint32_t index = stream.read_uint32();
    if (index >= field_map.size())
      malformed();
    field = field_map[index];
  }
}

void Relationship_impl::get_fields(Bit_stream& stream, const std::vector<std::uint32_t>& field_map,
                                   std::vector<std::uint32_t>& fields)
{
  stream.skip_bits(32);
  read_mapped_fields(stream, field_map, fields);
}

void Relationship_impl::initialize(std::shared_ptr<Bit_stream> stream,
                                   const std::vector<std::uint32_t>& field_map)
{
  stream_ = std::move(stream);
  get_fields(*stream_, field_map, fields_);
  // The links begin where get_fields() left the stream, so the fields must be read first.
  links_.initialize(stream_, stream_->get_position(), 1000);
  num_ids_ = 0;
  if (links_.size() > 0) {
    const std::uint32_t count = links_.at(0);
    // Every id needs its list position after the count.
    if (count > links_.size() - 1)
      malformed();
    num_ids_ = count;
  }
}

std::shared_ptr<Search_results> Relationship_impl::get_links(std::uint32_t id)
{
  std::vector<std::uint32_t> words;
  // An id past the count gets an enumerator without ids, not an error or null.
  if (id < num_ids_) {
    const std::uint32_t size = links_.size();
    const std::uint32_t p = links_.at(id + 1);
    if (p >= size)
      malformed();
    const std::uint32_t m = links_.at(p);
    // Subtracting from size, which p < size allows, avoids the overflow that p + m could have.
    if (m > size - p - 1)
      malformed();
    words.resize(m);
    for (std::uint32_t k = 0; k < m; ++k)
      words[k] = links_.at(p + 1 + k);
    for (std::uint32_t k = 0; k < m; ++k) {
      if (words[k] != run_marker)
        continue;
      if (k + 2 >= m || words[k + 2] == 0)
        malformed();
      // Steps over the first id and count, which are plain numbers and must not be taken for
      // markers.
      k += 2;
    }
  }
  auto browser = std::make_shared<Comp_id_enum>(std::move(words));
  browser->reset();
  return browser;
}

std::uint32_t Relationship_impl::get_field(std::uint32_t position) const
{
  // Throws past the last field, where Dictionary_l2_impl::get_field() returns 0.
  if (position >= fields_.size())
    throw std::out_of_range("Field position is out of range");
  return fields_[position];
}

std::uint32_t Relationship_impl::_mc_get_own_consumption()
{
  return static_cast<std::uint32_t>(sizeof(*this) + 4 * fields_.size());
}

} // namespace Geocoding
} // namespace Wexo_ostrel
