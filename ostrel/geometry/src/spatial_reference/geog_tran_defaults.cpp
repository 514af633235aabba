// The defaults file is read by a character scanner, not a JSON parser: the
// rules below define what files in the field are accepted (a minus sign is
// skipped, member names are ignored). A file that fails to load is remembered
// as failed, and every caller that needs the table gets the same exception;
// an empty table after a failure would silently drop every datum step.
#include "spatial_reference/geog_tran_defaults.h"

#include "geometry/geometry_exception.h"
#include "geometry/spatial_reference.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_factory_wrappers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

// Loads a table of default datum steps from gtdefaults.json and answers which steps lead from one
// geographic system to another. get_instance makes the shared table and runs init_ under
// st_crisec; init_ calls load_ once, which pushes the file through the Scanner in chunks and sorts
// the records. find then searches the sorted records for the pair in either direction and hands
// the IDs to create_composition_geo_transform, which builds the chain. The records do not change
// after loading, so find searches them without the lock.
bool Geog_tran_defaults::g_check_gtdefaults_on_load = false;
std::mutex Geog_tran_defaults::st_crisec;

namespace {
const char* const parse_error = "Error parsing gtdefaults.json.";
constexpr std::size_t chunk_size = 1024;
constexpr std::size_t reserved_records = 5200;

// A minus sign, quotes, colons and white space are not significant, so -12 reads as 12 and
// direction has to come from the record's flag numbers. Letters pass here, but feed ignores them
// outside a record and rejects them inside one.
bool is_significant(unsigned char c)
{
  return (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '{' ||
         c == '}' || c == '[' || c == ']';
}
} // namespace

void Geog_tran_defaults::Scanner::end_number_()
{
  // An empty place, as in "[1,,2", fails here, and so does a seventh number.
  if (number_count_ == 6 || !have_digits_)
    throw_io_exception(parse_error);
  numbers_[number_count_++] = static_cast<int>(digits_value_);
  have_digits_ = false;
  digits_value_ = 0;
}

void Geog_tran_defaults::Scanner::feed(const char* data, std::size_t size)
{
  for (std::size_t i = 0; i < size; i++) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (!is_significant(c)) {
      previous_was_digit_ = false;
      continue;
    }
    const bool digit = c >= '0' && c <= '9';
    // Taken before this character changes the depth, so the bracket that opens a record is not
    // itself treated as record content.
    const bool in_record = bracket_depth_ == 2;
    if (c == '{') {
      brace_depth_++;
    } else if (c == '}') {
      brace_depth_--;
    } else if (c == '[') {
      bracket_depth_++;
      have_digits_ = false;
      digits_value_ = 0;
    } else if (in_record) {
      if (!digit && c != ',' && c != ']')
        throw_io_exception(parse_error);
      // A gap after digits ends the number: "12 34" and "12 ," both fail, while a gap before the
      // closing bracket is accepted.
      if (have_digits_ && !previous_was_digit_ && (digit || c == ','))
        throw_io_exception(parse_error);
      if (digit) {
        digits_value_ = digits_value_ * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow first; 2147483647 passes
        // and 2147483648 fails.
        if (digits_value_ > std::numeric_limits<int>::max())
          throw_io_exception(parse_error);
        have_digits_ = true;
      } else if (c == ',') {
        end_number_();
      } else { // ']' closing the record
        end_number_();
        if (number_count_ != 6)
          throw_io_exception(parse_error);
        Geog_tran_record record;
        // The fourth and sixth numbers flag inversion: a record ending in 50, 1, 60, 0 gives steps
        // -50 and 60.
        record.construct(numbers_[0], numbers_[1], numbers_[3] != 0 ? -numbers_[2] : numbers_[2],
                         numbers_[5] != 0 ? -numbers_[4] : numbers_[4]);
        out_.push_back(record);
        number_count_ = 0;
      }
    }
    // Runs before a closing bracket lowers the depth, so that bracket must also lie inside the one
    // allowed brace pair.
    if (bracket_depth_ < 0 || brace_depth_ < 0 || brace_depth_ > 1 ||
        (bracket_depth_ > 0 && brace_depth_ != 1))
      throw_io_exception(parse_error);
    if (c == ']')
      bracket_depth_--;
    if (bracket_depth_ < 0)
      throw_io_exception(parse_error);
    previous_was_digit_ = digit;
  }
}

void Geog_tran_defaults::Scanner::finish()
{
  // Brackets need no test of their own, since feed rejects an open bracket outside braces. An
  // empty file passes and gives an empty table.
  if (brace_depth_ != 0)
    throw_io_exception(parse_error);
}

Geog_tran_defaults::Geog_tran_defaults(std::string folder) : folder_(std::move(folder)) {}

void Geog_tran_defaults::load_(std::vector<Geog_tran_record>& records)
{
  if (folder_.empty())
    return;
  std::string path = folder_;
  if (path.back() != '/' && path.back() != '\\')
    path += '/';
  path += "gtdefaults.json";
  std::FILE* file = std::fopen(path.c_str(), "r");
  // A file that cannot be opened counts as no defaults, not as a failure.
  if (!file)
    return;
  has_defaults_ = true;
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{file};
  records.reserve(reserved_records);
  Scanner scanner(records);
  char chunk[chunk_size];
  std::size_t checked = 0;
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, chunk_size, file);
    if (n == 0)
      break;
    scanner.feed(chunk, n);
    // The index carries over between chunks, so each record is checked once, in file order;
    // sorting must wait until this is done.
    if (g_check_gtdefaults_on_load)
      for (; checked < records.size(); checked++) {
        const Geog_tran_record& r = records[checked];
        for (int gcs : {r.gcs1, r.gcs2}) {
          WEXO_Torvik_PE::PeGeogcs* g = WEXO_Torvik_PE::PeFactory::geogcs(gcs);
          if (!g)
            throw_io_exception("Bad GCS code in gtdefaults.json.");
          g->Delete();
        }
        if (!create_composition_geo_transform(std::abs(r.gt1), r.gt1 < 0, std::abs(r.gt2),
                                              r.gt2 < 0, false))
          throw_io_exception("Bad GEOGTRAN codes in gtdefaults.json.");
      }
  }
  scanner.finish();
  // find relies on this order for its binary search. If a pair occurs twice, which record is found
  // is unspecified.
  std::sort(records.begin(), records.end());
  records.shrink_to_fit();
}

void Geog_tran_defaults::init_()
{
  if (needs_loading_) {
    // Cleared before loading, so a failed load is remembered and not tried again. The caller must
    // hold st_crisec.
    needs_loading_ = false;
    std::vector<Geog_tran_record> records;
    try {
      load_(records);
      // Reached only after a complete load, so records read before a failure are dropped.
      records_.swap(records);
    } catch (const Common::Exception& e) {
      failure_ = e.message();
      // An empty failure_ means success, so a failure without a message needs a text.
      if (failure_.empty())
        failure_ = parse_error;
    }
  }
  if (!failure_.empty())
    throw_io_exception(failure_.c_str());
}

bool Geog_tran_defaults::has_defaults()
{
  std::lock_guard<std::mutex> lock(st_crisec);
  init_();
  return has_defaults_;
}

std::shared_ptr<Composite_geographic_transformation> Geog_tran_defaults::find(int a, int b)
{
  {
    std::lock_guard<std::mutex> lock(st_crisec);
    init_();
  }
  if (a == b)
    return nullptr;
  bool invert_all = false;
  Geog_tran_record key;
  key.construct(a, b, 0, 0);
  auto it = std::lower_bound(records_.begin(), records_.end(), key);
  // lower_bound gives the first record not below the key, which may belong to another pair, so
  // both IDs are compared.
  if (it == records_.end() || it->gcs1 != a || it->gcs2 != b) {
    key.construct(b, a, 0, 0);
    it = std::lower_bound(records_.begin(), records_.end(), key);
    if (it == records_.end() || it->gcs1 != b || it->gcs2 != a)
      return nullptr;
    invert_all = true;
  }
  int first = it->gt1, second = it->gt2;
  // A lone second step moves to the front, because a first ID of 0 yields an empty chain: 0 and
  // -60 become -60 and 0.
  if (first == 0) {
    first = second;
    second = 0;
  }
  return create_composition_geo_transform(std::abs(first), first < 0, std::abs(second), second < 0,
                                          invert_all);
}

// Lock order: the quick cache's mutex may be held here; the data folder is
// read under the coordinate-system cache mutex, which never waits on this
// one.
std::shared_ptr<Geog_tran_defaults> Geog_tran_defaults::get_instance()
{
  static std::shared_ptr<Geog_tran_defaults> instance;
  {
    std::lock_guard<std::mutex> lock(st_crisec);
    if (!instance)
      instance = std::make_shared<Geog_tran_defaults>(Spatial_reference::get_pedata_folder());
    // Called on every request, so a remembered failure is thrown again even though the instance
    // exists.
    instance->init_();
  }
  return instance;
}

bool Geog_tran_defaults::has_gt_defaults()
{
  return get_instance()->has_defaults_;
}

std::shared_ptr<Composite_geographic_transformation> Geog_tran_defaults::look_up(int a, int b)
{
  return get_instance()->find(a, b);
}

// An empty chain means that no datum step applies; null means that a step could not be made.
std::shared_ptr<Composite_geographic_transformation>
Geog_tran_defaults::create_composition_geo_transform(int first_id, bool first_inverse,
                                                     int second_id, bool second_inverse,
                                                     bool invert_all)
{
  auto composite = Composite_geographic_transformation::create();
  if (first_id <= 0)
    return composite;
  try {
    auto first = Geographic_transformation::create(first_id, first_inverse);
    if (first->get_ID() == 0)
      return nullptr;
    composite->add(first);
    if (second_id > 0) {
      auto second = Geographic_transformation::create(second_id, second_inverse);
      if (second->get_ID() == 0)
        return nullptr;
      composite->add(second);
    }
  } catch (const std::bad_alloc&) {
    // Passed on so that a memory shortage is not mistaken for an unknown ID.
    throw;
  } catch (...) {
    return nullptr;
  }
  return invert_all ? composite->get_inverse() : composite;
}

} // namespace Geometry
} // namespace Wexo_ostrel
