// The value tree's classes: typed reading, changing, releasing without
// recursion, and writing as compact JSON text. Reading text into a tree is
// in json_tree_builder.cpp.
#include "common/json_value.h"

#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"
#include "common/string_utils.h"
#include "json_bare_members.h"
#include "json_member_index.h"
#include "json_packed_numbers.h"
#include "json_tree_storage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace Wexo_ostrel {
namespace Common {

namespace {

template <class E>
[[noreturn]] void raise()
{
  throw E("", component_common);
}

std::uint32_t type_of(const JSON_value& value)
{
  return value.get_value_type();
}

// Strings read as numbers: the whole string must convert.
std::int32_t int32_of(const JSON_value& value)
{
  if (type_of(value) == JSON_value::value_int32)
    return static_cast<const JSON_number&>(value).get_int32();
  if (type_of(value) == JSON_value::value_string) {
    const std::string& s = static_cast<const JSON_string&>(value).get_string();
    std::int32_t result = 0;
    if (String_utils::str_to_int32(s.data(), s.size(), result) == s.size())
      return result;
  }
  raise<JSON_object_expecting_value_int32_exception>();
}

std::int64_t int64_of(const JSON_value& value)
{
  if (type_of(value) & JSON_value::integer_types)
    return static_cast<const JSON_number&>(value).get_int64();
  if (type_of(value) == JSON_value::value_string) {
    const std::string& s = static_cast<const JSON_string&>(value).get_string();
    std::int64_t result = 0;
    if (String_utils::str_to_int64(s.data(), s.size(), result) == s.size())
      return result;
  }
  raise<JSON_object_expecting_integer_type_exception>();
}

double double_of(const JSON_value& value)
{
  const std::uint32_t type = type_of(value);
  if (type == JSON_value::value_null)
    return std::numeric_limits<double>::quiet_NaN();
  if (type & JSON_value::number_types)
    return static_cast<const JSON_number&>(value).get_double();
  if (type == JSON_value::value_string) {
    const std::string& s = static_cast<const JSON_string&>(value).get_string();
    if (s == "NaN")
      return std::numeric_limits<double>::quiet_NaN();
    double result = 0.0;
    if (String_utils::str_to_double(s.data(), s.size(), result) == s.size())
      return result;
  }
  raise<JSON_object_expecting_number_type_exception>();
}

const std::string& string_of(const JSON_value& value)
{
  if (type_of(value) != JSON_value::value_string)
    raise<JSON_object_expecting_value_string_exception>();
  return static_cast<const JSON_string&>(value).get_string();
}

bool bool_of(const JSON_value& value)
{
  if (type_of(value) != JSON_value::value_bool)
    raise<JSON_object_expecting_value_bool_exception>();
  return static_cast<const JSON_bool&>(value).get_bool();
}

// The current token must open the kind of container being built.
void expect_start(const JSON_parser& parser, const JSON_value& root)
{
  const bool is_object = root.get_value_type() == JSON_value::value_object;
  if (is_object && parser.current_token() != JSON_parser::start_object)
    raise<JSON_object_expecting_start_object_exception>();
  if (!is_object && parser.current_token() != JSON_parser::start_array)
    raise<JSON_object_expecting_start_array_exception>();
}

// Text sizes the tree's first storage chunks; a stream's size is not known.
std::size_t size_of(const std::string& text)
{
  return text.size();
}
std::size_t size_of(const std::istream&)
{
  return 0;
}

// Read in place through shared pointers that do not own the caller's text
// or stream.
std::shared_ptr<const std::string> unowned(const std::string& text)
{
  return std::shared_ptr<const std::string>(&text, [](const std::string*) {});
}

std::shared_ptr<std::istream> unowned(std::istream& stream)
{
  return std::shared_ptr<std::istream>(&stream, [](std::istream*) {});
}

// A value that nobody else seems to hold: such entries of a dying container
// are released from a list rather than in place, so that a tree's release
// does not recurse. Only a hint, since another thread may let go of its
// hold at any time; nothing is taken apart on its strength.
bool is_sole(const JSON_value_ptr& value)
{
  return value != nullptr && value.use_count() == 1;
}

// A large tree is far out of the caches when it is released, and the
// containers lie wherever it was built: asking for them ahead of time lets
// the memory reads overlap. A container lies just after its control block.
constexpr std::size_t prefetch_distance = 8;

void prefetch_container(const JSON_value* value)
{
  const char* const at = reinterpret_cast<const char*>(value);
  __builtin_prefetch(at - 24);
  __builtin_prefetch(at + 40);
}

JSON_value_ptr& slot_of(JSON_value_ptr& element)
{
  return element;
}
JSON_value_ptr& slot_of(JSON_object::Member& member)
{
  return member.second;
}

// The values waiting to be released by the release of a tree in progress
// on this thread, if there is one.
thread_local std::vector<JSON_value_ptr>* releasing = nullptr;

template <class Entries>
void defer_sole_entries(Entries& entries, std::vector<JSON_value_ptr>& pending)
{
  for (auto& entry : entries) {
    if (is_sole(slot_of(entry)))
      pending.push_back(std::move(slot_of(entry)));
  }
  entries.clear();
}

// Releases a dying container's entries without recursion: the sole ones
// wait on a list, and a container among them, once its count has reached
// zero, adds its own to the same list from its destructor. Only then are
// its entries taken apart, so that one that another thread let go of just
// before is changed only after the count's ordering says that thread is
// done with it.
template <class Entries>
void release_entries(Entries& entries)
{
  if (releasing != nullptr) {
    defer_sole_entries(entries, *releasing);
    return;
  }
  std::vector<JSON_value_ptr> pending;
  releasing = &pending;
  defer_sole_entries(entries, pending);
  while (!pending.empty()) {
    JSON_value_ptr value = std::move(pending.back());
    pending.pop_back();
    if (pending.size() >= prefetch_distance)
      prefetch_container(pending[pending.size() - prefetch_distance].get());
    value.reset();
  }
  releasing = nullptr;
}

// Whether a container of the tree, if it is of one, holds the value
// uncounted: the value is of the same tree.
bool of_own_tree(const JSON_value_ptr& slot, const JSON_tree_storage* tree)
{
  return tree != nullptr && tree->shares_count(slot);
}

} // namespace

// The trees read from text that hold a container made outside any tree,
// directly or through further such containers, so that a put into it later
// is checked as a put into those trees is. Each note counts the entries
// through which the tree holds the container: of the tree's containers,
// and of such containers it holds. A container whose count reaches zero is
// let go of by that tree, and so, through it, may be what it holds. A
// container that holds itself through such containers keeps its notes: a
// note too many only makes a put copy where it could have shared. The
// notes are weak, never keeping a tree alive, and kept aside from the
// containers, which have only a bit that says they have some.
class JSON_holder_notes {
public:
  using Trees = std::vector<std::shared_ptr<JSON_tree_storage>>;

  static bool is_outside_container(const JSON_value_ptr& value)
  {
    return value != nullptr &&
           (value->get_value_type() & (JSON_value::value_object | JSON_value::value_array)) != 0 &&
           JSON_tree_storage::of(value) == nullptr;
  }
  static bool is_held(const JSON_value& container)
  {
    return (link_(container) & JSON_tree_link::held_by_trees) != 0;
  }

  // The trees that hold the container now.
  static Trees holders(const JSON_value& container)
  {
    Trees trees;
    const std::lock_guard<std::mutex> lock(table_lock_());
    const auto found = table_().find(&container);
    if (found == table_().end())
      return trees;
    for (const Note_& note : found->second) {
      if (std::shared_ptr<JSON_tree_storage> tree = note.tree.lock())
        trees.push_back(std::move(tree));
    }
    return trees;
  }

  // One more entry through which each tree holds the value, or one fewer.
  static void add(const JSON_value_ptr& value, const Trees& trees) { change_(value, trees, true); }
  static void remove(const JSON_value_ptr& value, const Trees& trees)
  {
    change_(value, trees, false);
  }

  // The container is going: nothing holds it.
  static void forget(const JSON_value& container)
  {
    const std::lock_guard<std::mutex> lock(table_lock_());
    table_().erase(&container);
  }

private:
  struct Note_ {
    std::weak_ptr<JSON_tree_storage> tree;
    std::size_t entries;
  };
  using Table_ = std::unordered_map<const JSON_value*, std::vector<Note_>>;

  // Never destroyed, as the other locks: containers go during the
  // program's exit too. A lock of its own, so that a container going
  // while a put is checked does not wait for that put.
  static std::mutex& table_lock_()
  {
    static std::mutex* const lock = new std::mutex;
    return *lock;
  }
  static Table_& table_()
  {
    static Table_* const table = new Table_;
    return *table;
  }

  static std::uintptr_t& link_(const JSON_value& container)
  {
    auto& changed = const_cast<JSON_value&>(container);
    if (container.get_value_type() == JSON_value::value_object)
      return static_cast<JSON_object&>(changed).tree_;
    return static_cast<JSON_array&>(changed).tree_;
  }

  template <class Visit>
  static void for_each_outside_entry_(const JSON_value& container, Visit&& visit)
  {
    if (container.get_value_type() == JSON_value::value_object) {
      for (const auto& member : static_cast<const JSON_object&>(container).members()) {
        if (is_outside_container(member.second))
          visit(member.second.get());
      }
    } else {
      for (const auto& element : static_cast<const JSON_array&>(container).elements()) {
        if (is_outside_container(element))
          visit(element.get());
      }
    }
  }

  // Without recursion, as every walk over a value: a count that comes to
  // be, or to be zero, passes to the entries.
  static void change_(const JSON_value_ptr& value, const Trees& trees, bool adding)
  {
    if (!is_outside_container(value) || trees.empty())
      return;
    const std::lock_guard<std::mutex> lock(table_lock_());
    for (const auto& tree : trees) {
      std::vector<const JSON_value*> open{value.get()};
      while (!open.empty()) {
        const JSON_value* const container = open.back();
        open.pop_back();
        if (adding ? add_note_(*container, tree) : remove_note_(*container, tree))
          for_each_outside_entry_(*container,
                                  [&](const JSON_value* entry) { open.push_back(entry); });
      }
    }
  }

  static bool same_tree_(const Note_& note, const std::shared_ptr<JSON_tree_storage>& tree)
  {
    return !note.tree.owner_before(tree) && !tree.owner_before(note.tree);
  }

  // Whether the tree has just come to hold the container.
  static bool add_note_(const JSON_value& container, const std::shared_ptr<JSON_tree_storage>& tree)
  {
    std::vector<Note_>& notes = table_()[&container];
    link_(container) |= JSON_tree_link::held_by_trees;
    for (Note_& note : notes) {
      if (same_tree_(note, tree)) {
        ++note.entries;
        return false;
      }
    }
    notes.push_back(Note_{tree, 1});
    return true;
  }

  // Whether the tree has just let go of the container.
  static bool remove_note_(const JSON_value& container,
                           const std::shared_ptr<JSON_tree_storage>& tree)
  {
    const auto found = table_().find(&container);
    if (found == table_().end())
      return false;
    std::vector<Note_>& notes = found->second;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (!same_tree_(notes[i], tree))
        continue;
      if (--notes[i].entries != 0)
        return false;
      notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
      if (notes.empty()) {
        table_().erase(found);
        link_(container) &= ~JSON_tree_link::held_by_trees;
      }
      return true;
    }
    return false;
  }
};

namespace {

// The trees a put into the container, or a value taken out of it, is
// checked against: the container's own tree, or the trees that hold a
// container made outside any tree; none for any other container.
JSON_holder_notes::Trees trees_holding(const JSON_value& container, const JSON_tree_storage* tree)
{
  if (tree != nullptr) {
    std::shared_ptr<JSON_tree_storage> owner = tree->owner();
    if (owner == nullptr)
      return {};
    return {std::move(owner)};
  }
  if (JSON_holder_notes::is_held(container))
    return JSON_holder_notes::holders(container);
  return {};
}

// A container made outside any tree, taken out of one that trees hold, is
// held by them through one entry fewer.
void let_go(const JSON_value& container, const JSON_value_ptr& value, const JSON_tree_storage* tree)
{
  if ((tree != nullptr || JSON_holder_notes::is_held(container)) &&
      JSON_holder_notes::is_outside_container(value))
    JSON_holder_notes::remove(value, trees_holding(container, tree));
}

// The slot operations of a container, uncounted entries of its own tree
// taken into account: emptying a slot, taking its value out, and filling
// an empty one.
void release_slot(const JSON_value& container, JSON_value_ptr& slot, const JSON_tree_storage* tree)
{
  if (of_own_tree(slot, tree)) {
    JSON_tree_storage::forget(slot);
  } else {
    let_go(container, slot, tree);
    slot.reset();
  }
}

JSON_value_ptr take_slot(const JSON_value& container, JSON_value_ptr& slot,
                         const JSON_tree_storage* tree)
{
  if (of_own_tree(slot, tree))
    return JSON_tree_storage::take_uncounted(slot);
  let_go(container, slot, tree);
  return std::move(slot);
}

// What a value put into a container of a tree read from text may hold
// without the tree coming to hold itself. A part of that tree reached
// through containers made outside any tree would hold the tree's count
// from within it, and so would a part of another tree that holds this one,
// directly or through further trees. Such a value is put as a copy of its
// own instead: the containers on the way, and those parts, are copied
// outside any tree; everything else, parts of other trees among it, is
// shared, and the tree notes the trees it then holds. Walking the value
// costs only on these puts. A put into a container made outside any tree
// that trees hold is checked against all of them, and a container put in
// is from then on held by the trees put into.
class Put_check {
public:
  explicit Put_check(JSON_holder_notes::Trees into) : into_(std::move(into)) {}

  JSON_value_ptr admit(JSON_value_ptr&& value)
  {
    const std::lock_guard<std::mutex> lock(JSON_tree_storage::holds_lock());
    if (reaches_forbidden_(value)) {
      shared_.clear();
      value = copy_out_(value);
    }
    for (const auto& into : into_) {
      for (const auto& tree : shared_)
        into->note_held(tree);
    }
    JSON_holder_notes::add(value, into_);
    return std::move(value);
  }

private:
  static bool is_container_(const JSON_value& value)
  {
    return (value.get_value_type() & (JSON_value::value_object | JSON_value::value_array)) != 0;
  }

  bool forbidden_(const JSON_tree_storage& tree)
  {
    for (const auto& into : into_) {
      if (&tree == into.get())
        return true;
    }
    for (const auto& verdict : verdicts_) {
      if (verdict.first == &tree)
        return verdict.second;
    }
    bool forbidden = false;
    for (const auto& into : into_)
      forbidden = forbidden || tree.holds(*into);
    verdicts_.emplace_back(&tree, forbidden);
    return forbidden;
  }

  // A part of a tree that may be shared: the tree put into will hold it.
  void share_(const JSON_value_ptr& value, JSON_tree_storage* tree)
  {
    shared_.emplace_back(value, tree);
  }

  // Without recursion: a value built by hand may nest deeply.
  bool reaches_forbidden_(const JSON_value_ptr& value)
  {
    std::vector<const JSON_value_ptr*> open{&value};
    while (!open.empty()) {
      const JSON_value_ptr& next = *open.back();
      open.pop_back();
      if (next == nullptr)
        continue;
      if (JSON_tree_storage* const tree = JSON_tree_storage::of(next)) {
        if (forbidden_(*tree))
          return true;
        share_(next, tree);
        continue;
      }
      if (!is_container_(*next) || !walked_.insert(next.get()).second)
        continue;
      if (next->get_value_type() == JSON_value::value_object) {
        for (const auto& member : static_cast<const JSON_object&>(*next).members())
          open.push_back(&member.second);
      } else {
        for (const auto& element : static_cast<const JSON_array&>(*next).elements())
          open.push_back(&element);
      }
    }
    return false;
  }

  // A container being copied, and its next entry to copy.
  struct Copying_ {
    const JSON_value* source;
    JSON_value_ptr copy;
    std::size_t next;
  };

  // Without recursion, as the walk: the containers being copied wait on a
  // list, each new one taking its entries from its source in turn.
  JSON_value_ptr copy_out_(const JSON_value_ptr& value)
  {
    std::vector<Copying_> open;
    JSON_value_ptr copy = copy_one_(value, open);
    while (!open.empty()) {
      const std::size_t top = open.size() - 1;
      const JSON_value& source = *open[top].source;
      const std::size_t next = open[top].next++;
      if (source.get_value_type() == JSON_value::value_object) {
        const auto& members = static_cast<const JSON_object&>(source).members();
        if (next == members.size()) {
          open.pop_back();
          continue;
        }
        JSON_value_ptr entry = copy_one_(members[next].second, open);
        static_cast<JSON_object&>(*open[top].copy).put_pair(members[next].first, std::move(entry));
      } else {
        const auto& elements = static_cast<const JSON_array&>(source).elements();
        if (next == elements.size()) {
          open.pop_back();
          continue;
        }
        JSON_value_ptr entry = copy_one_(elements[next], open);
        static_cast<JSON_array&>(*open[top].copy).put_element(next, std::move(entry));
      }
    }
    return copy;
  }

  // The value as it is put: itself, a copy of a scalar, or a new container
  // whose entries are copied once it is on the list.
  JSON_value_ptr copy_one_(const JSON_value_ptr& value, std::vector<Copying_>& open)
  {
    if (value == nullptr)
      return value;
    JSON_tree_storage* const tree = JSON_tree_storage::of(value);
    if (tree != nullptr && !forbidden_(*tree)) {
      share_(value, tree);
      return value;
    }
    if (!is_container_(*value))
      return tree == nullptr ? value : copy_scalar_(*value);
    const auto copied = copies_.find(value.get());
    if (copied != copies_.end())
      return copied->second;
    JSON_value_ptr copy;
    if (value->get_value_type() == JSON_value::value_object)
      copy = std::make_shared<JSON_object>();
    else
      copy = std::make_shared<JSON_array>();
    copies_.emplace(value.get(), copy);
    open.push_back(Copying_{value.get(), copy, 0});
    return copy;
  }

  static JSON_value_ptr copy_scalar_(const JSON_value& value)
  {
    switch (value.get_value_type()) {
    case JSON_value::value_string:
      return std::make_shared<JSON_string>(static_cast<const JSON_string&>(value).get_string());
    case JSON_value::value_bool:
      return std::make_shared<JSON_bool>(static_cast<const JSON_bool&>(value).get_bool());
    case JSON_value::value_null:
      return std::make_shared<JSON_null>();
    default:
      return std::make_shared<JSON_number>(static_cast<const JSON_number&>(value));
    }
  }

  JSON_holder_notes::Trees into_;
  std::vector<std::pair<const JSON_tree_storage*, bool>> verdicts_;
  std::vector<std::shared_ptr<JSON_tree_storage>> shared_;
  std::unordered_set<const JSON_value*> walked_;
  std::unordered_map<const JSON_value*, JSON_value_ptr> copies_;
};

// The value's count is given up when it is of the container's own tree,
// which the caller holds part of and so keeps alive; any other value put
// into a tree's container, or into a container that trees hold, is checked
// first.
void fill_slot(const JSON_value& container, JSON_value_ptr& slot, JSON_value_ptr&& value,
               JSON_tree_storage* tree)
{
  if (of_own_tree(value, tree)) {
    tree->place_uncounted(slot, value.get());
    value.reset();
  } else if (tree != nullptr || JSON_holder_notes::is_held(container)) {
    JSON_holder_notes::Trees into = trees_holding(container, tree);
    if (into.empty())
      slot = std::move(value);
    else
      slot = Put_check(std::move(into)).admit(std::move(value));
  } else {
    slot = std::move(value);
  }
}

// Before a container's entries are replaced all at once: what trees held
// through them they hold no longer.
template <class Entries>
void let_go_all(const JSON_value& container, Entries& entries, const JSON_tree_storage* tree)
{
  if (tree == nullptr && !JSON_holder_notes::is_held(container))
    return;
  for (auto& entry : entries)
    let_go(container, slot_of(entry), tree);
}

template <class Entries>
void forget_uncounted(Entries& entries, const JSON_tree_storage* tree)
{
  if (tree == nullptr)
    return;
  for (auto& entry : entries) {
    if (of_own_tree(slot_of(entry), tree))
      JSON_tree_storage::forget(slot_of(entry));
  }
}

// After entries were copied in: those of the container's own tree give up
// their counts, and the others are put as any value is.
template <class Entries>
void uncount_own(const JSON_value& container, Entries& entries, JSON_tree_storage* tree)
{
  if (tree == nullptr && !JSON_holder_notes::is_held(container))
    return;
  for (auto& entry : entries) {
    JSON_value_ptr counted = std::move(slot_of(entry));
    fill_slot(container, slot_of(entry), std::move(counted), tree);
  }
}

// Unpacking an array is rare and short: arrays share a few locks.
std::mutex& unpack_lock(const void* array)
{
  constexpr std::size_t count = 16;
  // Never destroyed, so that trees released during the program's exit can
  // still be read.
  static std::mutex* const locks = new std::mutex[count];
  return locks[(reinterpret_cast<std::uintptr_t>(array) >> 6) % count];
}

// Allocation for std::allocate_shared that asks for room after the shared
// count and its object, and says where that room begins: the rows of a
// ring then cost one allocation however many there are.
template <class T>
class Tail_allocator {
public:
  using value_type = T;

  Tail_allocator(std::size_t tail_size, char*& tail) : tail_size_(tail_size), tail_(&tail) {}
  template <class U>
  Tail_allocator(const Tail_allocator<U>& other) : tail_size_(other.tail_size_), tail_(other.tail_)
  {
  }

  T* allocate(std::size_t count)
  {
    const std::size_t head = round_up(count * sizeof(T));
    char* const room = static_cast<char*>(::operator new(head + tail_size_));
    *tail_ = room + head;
    return reinterpret_cast<T*>(room);
  }
  void deallocate(T* room, std::size_t) { ::operator delete(room); }

  template <class U>
  bool operator==(const Tail_allocator<U>& other) const
  {
    return tail_ == other.tail_;
  }
  template <class U>
  bool operator!=(const Tail_allocator<U>& other) const
  {
    return tail_ != other.tail_;
  }

  static std::size_t round_up(std::size_t size)
  {
    constexpr std::size_t align = alignof(std::max_align_t);
    return (size + align - 1) & ~(align - 1);
  }

private:
  template <class U>
  friend class Tail_allocator;
  std::size_t tail_size_;
  char** tail_;
};

} // namespace

// The rows of a ring as one block after the shared count: the ring's
// entries, then the row arrays, which read their numbers where the ring
// keeps them, in the tree's storage, which keeps the block. The ring
// borrows the entries, so that a reader walking a geometry's coordinates
// pays one allocation a ring and copies nothing. A row that was never
// unpacked or changed owns nothing, and is let go of with the block
// without a call.
class JSON_row_block {
public:
  explicit JSON_row_block(std::size_t count) : count_(count) {}
  JSON_row_block(const JSON_row_block&) = delete;
  JSON_row_block& operator=(const JSON_row_block&) = delete;
  ~JSON_row_block()
  {
    while (made_ > 0) {
      JSON_array& row = arrays()[--made_];
      if (row.elements_.begin() != nullptr)
        row.~JSON_array();
    }
  }

  // The room needed after the block for count rows.
  static std::size_t room_for(std::size_t count)
  {
    return count * (sizeof(JSON_value_ptr) + round_(sizeof(JSON_array)));
  }

  void adopt(char* room) { room_ = room; }
  JSON_value_ptr* entries() { return reinterpret_cast<JSON_value_ptr*>(room_); }
  JSON_array* arrays()
  {
    return reinterpret_cast<JSON_array*>(room_ + count_ * sizeof(JSON_value_ptr));
  }
  JSON_array* add_array() { return new (arrays() + made_++) JSON_array; }

private:
  static std::size_t round_(std::size_t size)
  {
    return (size + alignof(std::uint64_t) - 1) & ~(alignof(std::uint64_t) - 1);
  }

  char* room_ = nullptr;
  std::size_t count_;
  std::size_t made_ = 0;
};

// --- JSON_value ---------------------------------------------------------

JSON_value::Value_type JSON_value::get_value_type() const
{
  return static_cast<Value_type>(128);
}

JSON_value::~JSON_value() = default;

void JSON_value::construct_string_(const JSON_value& root, std::string& out)
{
  struct Frame {
    const JSON_object* object;
    const JSON_array* array;
    std::size_t index;
  };
  std::vector<Frame> open;
  open.reserve(20);

  auto open_value = [&open, &out](const JSON_value& value) {
    switch (value.get_value_type()) {
    case JSON_value::value_object: {
      const auto& object = static_cast<const JSON_object&>(value);
      out.push_back('{');
      open.push_back(Frame{&object, nullptr, 0});
      break;
    }
    case JSON_value::value_array: {
      const auto& array = static_cast<const JSON_array&>(value);
      out.push_back('[');
      if (array.is_packed_()) {
        // Written as they are, without unpacking them.
        const JSON_packed_numbers& packed = *array.packed_;
        auto append_numbers = [&out](const JSON_packed_numbers& numbers, std::size_t count) {
          for (std::size_t i = 0; i < count; ++i) {
            if (i != 0)
              out.push_back(',');
            numbers.at(i).append_as_string(out);
          }
        };
        if (!packed.rows) {
          append_numbers(packed, packed.count);
        } else {
          packed.for_each_row([&](std::size_t r, const JSON_packed_numbers& row) {
            out += r == 0 ? "[" : ",[";
            append_numbers(row, row.count);
            out.push_back(']');
          });
        }
        out.push_back(']');
        break;
      }
      open.push_back(Frame{nullptr, &array, 0});
      break;
    }
    default:
      value.append_as_string(out);
      break;
    }
  };

  open_value(root);
  while (!open.empty()) {
    Frame& frame = open.back();
    if (frame.object != nullptr) {
      // Bare members are written as they are, without unpacking them.
      const JSON_object& object = *frame.object;
      if (frame.index == object.members_.size()) {
        out.push_back('}');
        open.pop_back();
        continue;
      }
      if (frame.index != 0)
        out.push_back(',');
      const std::size_t position = frame.index++;
      JSON_string_writer::append_quote(object.members_[position].first, out);
      out.push_back(':');
      open_value(object.value_at_(position)); // may grow the stack: frame is not used after
    } else {
      const auto& elements = frame.array->elements_;
      if (frame.index == elements.size()) {
        out.push_back(']');
        open.pop_back();
        continue;
      }
      if (frame.index != 0)
        out.push_back(',');
      const JSON_value& element = *elements[frame.index++];
      open_value(element);
    }
  }
}

void JSON_value::read_from_parser_(JSON_parser& parser, JSON_value& root)
{
  if (parser.current_token() == JSON_parser::no_token)
    parser.next_token();
  expect_start(parser, root);
  construct_dom_(parser, root, 0);
}

template <class Source>
void JSON_value::read_document_(Source& source, JSON_value& root)
{
  if constexpr (std::is_same_v<Source, const std::string>) {
    if (construct_dom_from_text_(source, root))
      return;
  }
  JSON_parser parser(unowned(source));
  parser.next_token();
  expect_start(parser, root);
  construct_dom_(parser, root, size_of(source));
}

// --- JSON_object --------------------------------------------------------

JSON_object::JSON_object() = default;

JSON_object::JSON_object(JSON_parser& parser)
{
  read_from_parser_(parser, *this);
}

JSON_object::JSON_object(const std::string& text)
{
  read_document_(text, *this);
}

JSON_object::JSON_object(std::istream& stream)
{
  read_document_(stream, *this);
}

JSON_object::JSON_object(const JSON_object& other) : JSON_value(other), members_(other.unpacked_())
{
  reindex_();
}

JSON_object& JSON_object::operator=(const JSON_object& other)
{
  if (this != &other) {
    JSON_tree_storage* const tree = members_for_change_tree_();
    let_go_all(*this, members_, tree);
    forget_uncounted(members_, tree);
    members_ = other.unpacked_();
    uncount_own(*this, members_, tree);
    reindex_();
  }
  return *this;
}

// Asked before every typed read of a member: kept inline, as is the read
// of a bare value.
inline bool JSON_object::is_bare_() const
{
  return bare_ != nullptr && !bare_->unpacked.load(std::memory_order_acquire);
}

const JSON_object::Map& JSON_object::unpacked_() const
{
  if (is_bare_())
    unpack_();
  return members_;
}

void JSON_object::unpack_() const
{
  std::lock_guard<std::mutex> lock(unpack_lock(this));
  if (bare_->unpacked.load(std::memory_order_relaxed))
    return;
  // Entries of the object's own tree, which holds the values: an object
  // with bare members is never the root, so it has its tree's link.
  const JSON_tree_storage& storage = *JSON_tree_link::storage_of(tree_);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (JSON_value* value = bare_->at(i))
      storage.place_uncounted(members_[i].second, value);
  }
  bare_->unpacked.store(true, std::memory_order_release);
}

JSON_tree_storage* JSON_object::members_for_change_tree_()
{
  unpacked_();
  bare_ = nullptr;
  JSON_tree_link link(tree_);
  link.arrange_destruction(*this);
  return link.storage();
}

inline const JSON_value& JSON_object::value_at_(std::size_t position) const
{
  if (is_bare_()) {
    if (const JSON_value* value = bare_->at(position))
      return *value;
  }
  return *members_[position].second;
}

JSON_object::~JSON_object()
{
  if ((tree_ & JSON_tree_link::held_by_trees) != 0)
    JSON_holder_notes::forget(*this);
  forget_uncounted(members_, JSON_tree_link(tree_).storage());
  if (is_bare_() && bare_->owns_nothing)
    members_.forget_borrowed();
  else if (!members_.empty())
    release_entries(members_);
}

void JSON_object::append_as_string(std::string& out) const
{
  construct_string_(*this, out);
}

void JSON_object::to_JSON_string(std::string& out) const
{
  std::string text;
  text.reserve(100);
  append_as_string(text);
  out.swap(text);
}

std::size_t JSON_object::find_indexed_(const std::string& name) const
{
  const std::size_t found = index_->find(members_.begin(), name);
  return found == JSON_member_index::none ? members_.size() : found;
}

// The small objects most of a service answer holds are searched in order,
// inline in each typed read; the large ones through their index, out of
// line.
inline std::size_t JSON_object::find_(const std::string& name) const
{
  if (index_ != nullptr)
    return find_indexed_(name);
  std::size_t i = 0;
  while (i < members_.size() && !JSON_member_index::same_name(members_[i].first, name))
    ++i;
  return i;
}

void JSON_object::erase_member_(std::size_t position)
{
  JSON_tree_storage* const tree = members_for_change_tree_();
  release_slot(*this, members_[position].second, tree);
  members_.erase(position);
  reindex_();
}

void JSON_object::reindex_()
{
  if (members_.size() > JSON_member_index::threshold)
    index_ = std::make_unique<JSON_member_index>(members_.begin(), members_.size());
  else
    index_.reset();
}

bool JSON_object::has_pair(const std::string& name) const
{
  return find_(name) != members_.size();
}

inline std::size_t JSON_object::position_of_(const std::string& name) const
{
  const std::size_t found = find_(name);
  if (found == members_.size())
    raise<JSON_object_key_not_found_exception>();
  return found;
}

const JSON_value_ptr& JSON_object::get_JSON_value(const std::string& name) const
{
  const std::size_t found = position_of_(name);
  return unpacked_()[found].second;
}

const std::string& JSON_object::get_string(const std::string& name) const
{
  return string_of(value_at_(position_of_(name)));
}

std::int32_t JSON_object::get_int32(const std::string& name) const
{
  return int32_of(value_at_(position_of_(name)));
}

std::int64_t JSON_object::get_int64(const std::string& name) const
{
  return int64_of(value_at_(position_of_(name)));
}

double JSON_object::get_double(const std::string& name) const
{
  return double_of(value_at_(position_of_(name)));
}

bool JSON_object::get_bool(const std::string& name) const
{
  return bool_of(value_at_(position_of_(name)));
}

// A container member is never bare: its shared pointer is there without
// unpacking the object.
std::shared_ptr<JSON_object> JSON_object::get_JSON_object(const std::string& name) const
{
  const std::size_t found = position_of_(name);
  switch (value_at_(found).get_value_type()) {
  case value_object:
    return std::static_pointer_cast<JSON_object>(members_[found].second);
  case value_null:
    return std::make_shared<JSON_object>();
  default:
    raise<JSON_object_expecting_value_object_exception>();
  }
}

std::shared_ptr<JSON_array> JSON_object::get_JSON_array(const std::string& name) const
{
  const std::size_t found = position_of_(name);
  switch (value_at_(found).get_value_type()) {
  case value_array:
    return std::static_pointer_cast<JSON_array>(members_[found].second);
  case value_null:
    return std::make_shared<JSON_array>();
  default:
    raise<JSON_object_expecting_value_array_exception>();
  }
}

void JSON_object::put_pair(const std::string& name, JSON_value_ptr value)
{
  const std::size_t found = find_(name);
  if (value == nullptr) {
    if (found != members_.size())
      erase_member_(found);
    return;
  }
  JSON_tree_storage* const tree = members_for_change_tree_();
  if (found != members_.size()) {
    release_slot(*this, members_[found].second, tree);
    fill_slot(*this, members_[found].second, std::move(value), tree);
    return;
  }
  members_.push_back(Member(name, nullptr));
  fill_slot(*this, members_.back().second, std::move(value), tree);
  if (index_ != nullptr)
    index_->insert(members_.begin(), found);
  else if (members_.size() > JSON_member_index::threshold)
    reindex_();
}

void JSON_object::put_pair_int32(const std::string& name, std::int32_t value)
{
  put_pair(name, std::make_shared<JSON_number>(value));
}

void JSON_object::put_pair_int64(const std::string& name, std::int64_t value)
{
  put_pair(name, std::make_shared<JSON_number>(value));
}

void JSON_object::put_pair_double(const std::string& name, double value)
{
  put_pair(name, std::make_shared<JSON_number>(value));
}

void JSON_object::put_pair_string(const std::string& name, const std::string& value)
{
  put_pair(name, std::make_shared<JSON_string>(value));
}

void JSON_object::put_pair_bool(const std::string& name, bool value)
{
  put_pair(name, std::make_shared<JSON_bool>(value));
}

JSON_value_ptr JSON_object::remove_pair(const std::string& name)
{
  const std::size_t found = find_(name);
  if (found == members_.size())
    return nullptr;
  JSON_tree_storage* const tree = members_for_change_tree_();
  JSON_value_ptr value = take_slot(*this, members_[found].second, tree);
  erase_member_(found);
  return value;
}

// Called only off the members: before the first, or past the last.
void JSON_object::Iterator::check_on_entry_() const
{
  if (!started_)
    raise<JSON_object_iterator_not_started_exception>();
  raise<JSON_object_iterator_is_finished_exception>();
}

bool JSON_object::Iterator::is_first() const
{
  if (!started_)
    raise<JSON_object_iterator_not_started_exception>();
  return current_ == 0 && !map_->empty();
}

bool JSON_object::Iterator::is_last() const
{
  if (!started_)
    raise<JSON_object_iterator_not_started_exception>();
  return current_ >= map_->size();
}

// --- JSON_array ---------------------------------------------------------

JSON_array::JSON_array(JSON_parser& parser)
{
  read_from_parser_(parser, *this);
}

JSON_array::JSON_array(const std::string& text)
{
  read_document_(text, *this);
}

JSON_array::JSON_array(std::istream& stream)
{
  read_document_(stream, *this);
}

JSON_array::JSON_array(const JSON_array& other) : JSON_value(other), elements_(other.unpacked_()) {}

JSON_array& JSON_array::operator=(const JSON_array& other)
{
  if (this != &other) {
    JSON_tree_storage* const tree = elements_for_change_tree_();
    let_go_all(*this, elements_, tree);
    forget_uncounted(elements_, tree);
    elements_ = other.unpacked_();
    uncount_own(*this, elements_, tree);
  }
  return *this;
}

void JSON_array::unpack_() const
{
  std::lock_guard<std::mutex> lock(unpack_lock(this));
  if (packed_->unpacked.load(std::memory_order_relaxed))
    return;
  Elements elements;
  if (!packed_->rows) {
    // The numbers become values in one block of their own, tied to
    // nothing else, so that they can outlive the array and the tree.
    const std::size_t count = packed_->count;
    auto numbers = std::make_shared<std::vector<JSON_number>>();
    numbers->reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      numbers->push_back(packed_->at(i));
    elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      elements.push_back(JSON_value_ptr(numbers, &(*numbers)[i]));
    // The array now owns something: the tree destroys it when it goes.
    auto* const self = const_cast<JSON_array*>(this);
    JSON_tree_link(self->tree_).arrange_destruction(*self);
  } else {
    // The rows become arrays, still packed, in one allocation with the
    // entries that point at them: a reader walking a geometry's
    // coordinates makes every ring's rows, and reads their numbers bare.
    // The rows read their numbers where they are, in the tree's storage,
    // and are values of the tree like the ring: the entries hold them
    // uncounted, and the block goes with the tree.
    const std::size_t count = packed_->count;
    JSON_tree_storage& tree = packed_->storage();
    std::shared_ptr<JSON_row_block> rows;
    {
      char* tail = nullptr;
      rows = std::allocate_shared<JSON_row_block>(
          Tail_allocator<JSON_row_block>(JSON_row_block::room_for(count), tail), count);
      rows->adopt(tail);
    }
    JSON_value_ptr* const entries = rows->entries();
    JSON_row_block& block = *rows;
    const std::uintptr_t row_link =
        reinterpret_cast<std::uintptr_t>(&tree) | JSON_tree_link::destroyed_with_tree;
    packed_->for_each_row([&](std::size_t r, const JSON_packed_numbers& numbers) {
      JSON_array* const row = block.add_array();
      if (numbers.count != 0)
        row->packed_ = const_cast<JSON_packed_numbers*>(&numbers);
      row->tree_ = row_link;
      tree.place_uncounted(entries[r], row);
    });
    elements.adopt_borrowed(entries, count);
    tree.keep(std::move(rows));
  }
  elements_ = std::move(elements);
  packed_->unpacked.store(true, std::memory_order_release);
}

JSON_tree_storage* JSON_array::elements_for_change_tree_()
{
  unpacked_();
  packed_ = nullptr;
  JSON_tree_link link(tree_);
  link.arrange_destruction(*this);
  return link.storage();
}

const JSON_value& JSON_array::element_(std::size_t index, JSON_number& scratch) const
{
  if (!is_packed_())
    return *get_JSON_value(index);
  if (index >= packed_->count)
    raise<JSON_object_index_out_of_range_exception>();
  if (packed_->rows) {
    // A row reads as any array does by a typed read: as the wrong kind.
    static const JSON_array row;
    return row;
  }
  scratch = packed_->at(index);
  return scratch;
}

JSON_array::~JSON_array()
{
  if ((tree_ & JSON_tree_link::held_by_trees) != 0)
    JSON_holder_notes::forget(*this);
  forget_uncounted(elements_, JSON_tree_link(tree_).storage());
  // Elements made from packed numbers, and not changed since, all share
  // one block: only the last to go frees it, and the rows or numbers in it
  // release what they hold themselves, so looking for sole ones is wasted.
  if (packed_ != nullptr)
    elements_.clear();
  else if (!elements_.empty())
    release_entries(elements_);
}

void JSON_array::append_as_string(std::string& out) const
{
  construct_string_(*this, out);
}

void JSON_array::to_JSON_string(std::string& out) const
{
  std::string text;
  text.reserve(100);
  append_as_string(text);
  out.swap(text);
}

const JSON_value_ptr& JSON_array::get_JSON_value(std::size_t index) const
{
  const Elements& elements = unpacked_();
  if (index >= elements.size())
    raise<JSON_object_index_out_of_range_exception>();
  return elements[index];
}

const std::string& JSON_array::get_string(std::size_t index) const
{
  // A packed number is not a string: the read fails without unpacking.
  JSON_number scratch(0);
  return string_of(element_(index, scratch));
}

std::int32_t JSON_array::get_int32(std::size_t index) const
{
  JSON_number scratch(0);
  return int32_of(element_(index, scratch));
}

std::int64_t JSON_array::get_int64(std::size_t index) const
{
  JSON_number scratch(0);
  return int64_of(element_(index, scratch));
}

double JSON_array::get_double(std::size_t index) const
{
  // How coordinates are read: straight from the packed numbers.
  if (is_packed_() && !packed_->rows && index < packed_->count)
    return packed_->double_at(index);
  JSON_number scratch(0);
  return double_of(element_(index, scratch));
}

double JSON_array::get_double_of_row_(std::size_t row, std::size_t index) const
{
  // A ring's rows, all of one size, are found by their index, and a read
  // past either end fails as it would on the values, without making them
  // (a reader asking whether its rows have a third coordinate would make
  // them all). Rows of different sizes, or rows once made as values, are
  // read as values.
  if (is_packed_() && packed_->rows && packed_->row_size() != 0) {
    if (row >= packed_->count)
      raise<JSON_object_index_out_of_range_exception>();
    const JSON_packed_numbers& numbers = packed_->row_at(row);
    if (index >= numbers.count)
      raise<JSON_object_index_out_of_range_exception>();
    return numbers.double_at(index);
  }
  const JSON_value& value = *get_JSON_value(row);
  switch (value.get_value_type()) {
  case value_array:
    return static_cast<const JSON_array&>(value).get_double(index);
  case value_null:
    raise<JSON_object_index_out_of_range_exception>();
  default:
    raise<JSON_object_expecting_value_array_exception>();
  }
}

bool JSON_array::get_bool(std::size_t index) const
{
  JSON_number scratch(0);
  return bool_of(element_(index, scratch));
}

void JSON_array::put_element(std::size_t index, JSON_value_ptr value)
{
  if (value == nullptr) {
    remove_element(index);
    return;
  }
  JSON_tree_storage* const tree = elements_for_change_tree_();
  Elements& elements = elements_;
  if (index < elements.size()) {
    release_slot(*this, elements[index], tree);
    fill_slot(*this, elements[index], std::move(value), tree);
    return;
  }
  while (elements.size() < index)
    elements.push_back(std::make_shared<JSON_null>());
  elements.push_back(nullptr);
  fill_slot(*this, elements.back(), std::move(value), tree);
}

void JSON_array::put_element_int32(std::size_t index, std::int32_t value)
{
  put_element(index, std::make_shared<JSON_number>(value));
}

void JSON_array::put_element_int64(std::size_t index, std::int64_t value)
{
  put_element(index, std::make_shared<JSON_number>(value));
}

void JSON_array::put_element_double(std::size_t index, double value)
{
  put_element(index, std::make_shared<JSON_number>(value));
}

void JSON_array::put_element_string(std::size_t index, const std::string& value)
{
  put_element(index, std::make_shared<JSON_string>(value));
}

void JSON_array::put_element_bool(std::size_t index, bool value)
{
  put_element(index, std::make_shared<JSON_bool>(value));
}

JSON_value_ptr JSON_array::remove_element(std::size_t index)
{
  JSON_tree_storage* const tree = elements_for_change_tree_();
  Elements& elements = elements_;
  if (index >= elements.size())
    raise<JSON_object_index_out_of_range_exception>();
  JSON_value_ptr value = take_slot(*this, elements[index], tree);
  elements.erase(index);
  return value;
}

// Called only off the elements: before the first, or past the last.
void JSON_array::Iterator::check_on_entry_() const
{
  if (!started_)
    raise<JSON_object_iterator_not_started_exception>();
  raise<JSON_object_iterator_is_finished_exception>();
}

bool JSON_array::Iterator::is_first() const
{
  if (!started_)
    raise<JSON_object_iterator_not_started_exception>();
  return current_ == 0 && !elements_->empty();
}

bool JSON_array::Iterator::is_last() const
{
  if (!started_)
    raise<JSON_object_iterator_not_started_exception>();
  return current_ >= elements_->size();
}

// --- scalars ------------------------------------------------------------

void JSON_string::append_as_string(std::string& out) const
{
  JSON_string_writer::append_quote(value_, out);
}

void JSON_number::append_as_string(std::string& out) const
{
  switch (kind_) {
  case value_int32:
    String_utils::append_int32(static_cast<std::int32_t>(integer_), out);
    break;
  case value_int64:
    String_utils::append_int64(integer_, out);
    break;
  default:
    // Written as the writer writes it: JSON has no NaN or infinity. A
    // negative zero keeps a fraction, since "-0" reads back as the integer
    // 0 and the sign would be lost; every other double keeps the writer's
    // text.
    if (double_ == 0.0 && std::signbit(double_))
      out += "-0.0";
    else if (std::isfinite(double_))
      String_utils::append_double(double_, 17, out);
    else
      out += "null";
    break;
  }
}

std::int32_t JSON_number::get_int32() const
{
  if (kind_ != value_int32)
    raise<JSON_object_expecting_value_int32_exception>();
  return static_cast<std::int32_t>(integer_);
}

std::int64_t JSON_number::get_int64() const
{
  if (kind_ == value_double)
    raise<JSON_object_expecting_integer_type_exception>();
  return integer_;
}

double JSON_number::get_double() const
{
  return kind_ == value_double ? double_ : static_cast<double>(integer_);
}

void JSON_bool::append_as_string(std::string& out) const
{
  out += value_ ? "true" : "false";
}

void JSON_null::append_as_string(std::string& out) const
{
  out += "null";
}

// --- parser and writer operations on trees ------------------------------

std::shared_ptr<JSON_object> JSON_parser::current_JSON_object()
{
  if (token_ != start_object)
    throw JSON_parser_invalid_token_exception("", component_common);
  return std::make_shared<JSON_object>(*this);
}

std::shared_ptr<JSON_array> JSON_parser::current_JSON_array()
{
  if (token_ != start_array)
    throw JSON_parser_invalid_token_exception("", component_common);
  return std::make_shared<JSON_array>(*this);
}

void JSON_string_writer::add_JSON_value(const JSON_value& value)
{
  next_(action_JSON_value);
  value.append_as_string(text_);
}

} // namespace Common
} // namespace Wexo_ostrel
