// The summary's steps: which templates they cover, and their run, which
// words what the template's tree words.
#include "text_measure_steps.h"

#include "text_tokens_measures.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

// The text a constant item always gives, null for any other item. An
// empty constant gives no text and never fails.
const std::string* constant_text_of(const Text_generator* item)
{
  if (item != nullptr && typeid(*item) == typeid(Constant_generator))
    return &static_cast<const Constant_generator*>(item)->get_text();
  return fixed_text_of(item);
}

} // namespace

std::unique_ptr<Measure_steps> Measure_steps::of(const Text_generator& summary)
{
  bool allow = false;
  const std::vector<Text_generator_ptr>* items = group_items_of(&summary, allow);
  if (items == nullptr)
    return nullptr;
  std::unique_ptr<Measure_steps> steps(new Measure_steps);
  steps->m_restrict = !allow;
  // Constants next to one another are one step.
  std::string pending;
  for (const Text_generator_ptr& item : *items) {
    if (const std::string* text = constant_text_of(item.get())) {
      pending += *text;
      continue;
    }
    // A group that allows empty text, of constants around one measure: it
    // gives its text when the measure gives some, else nothing, and never
    // fails. A group that fails on a silent measure would wipe the whole
    // summary after the measure was worded; a bare measure would count
    // for the summary's silence: neither is covered.
    bool group_allows = false;
    const std::vector<Text_generator_ptr>* inner = group_items_of(item.get(), group_allows);
    if (inner == nullptr || !group_allows)
      return nullptr;
    // The constants before the group stand whatever it gives.
    if (!pending.empty()) {
      steps->m_steps.push_back({std::move(pending), nullptr, nullptr, {}});
      pending.clear();
    }
    Step step;
    bool measured = false;
    for (const Text_generator_ptr& part : *inner) {
      const Text_generator* generator = part.get();
      if (const std::string* text = constant_text_of(generator)) {
        (measured ? step.after : step.before) += *text;
        continue;
      }
      if (measured || generator == nullptr)
        return nullptr;
      // Only the classes themselves: one derived from them may word
      // another text.
      if (typeid(*generator) == typeid(Item_length_token) && steps->m_length == nullptr)
        steps->m_length = step.length = static_cast<const Item_length_token*>(generator);
      else if (typeid(*generator) == typeid(Item_time_token) && steps->m_time == nullptr)
        steps->m_time = step.time = static_cast<const Item_time_token*>(generator);
      else
        return nullptr;
      measured = true;
    }
    // A group of constants alone would join the constants around it: the
    // tree is left to word such a template.
    if (!measured)
      return nullptr;
    steps->m_steps.push_back(std::move(step));
  }
  if (!pending.empty())
    steps->m_steps.push_back({std::move(pending), nullptr, nullptr, {}});
  // Each constant takes at least its fixed-size move, each measure a
  // shape's room.
  std::size_t room = 0;
  for (Step& step : steps->m_steps) {
    for (const auto& [constant, copy] :
         {std::pair{&step.before, &step.before_room}, std::pair{&step.after, &step.after_room}}) {
      if (constant->size() <= s_short)
        std::memcpy(copy->data(), constant->data(), constant->size());
      room += std::max(constant->size(), s_short);
    }
    if (step.length != nullptr || step.time != nullptr)
      room += Measure_shape::s_room;
  }
  steps->m_fits_room = room <= s_room;
  return steps;
}

static_assert(Measure_steps::s_not_written == Measure_shape::s_not_written,
              "a measure turned away turns its summary away");

std::size_t Measure_steps::write_in_room_(const Text_generator::Context& context, char* room,
                                          Spans& spans) const
{
  const auto put = [](const std::string& constant, const std::array<char, s_short>& copy,
                      char* out) {
    if (constant.size() > s_short)
      return constant.copy(out, constant.size());
    std::memcpy(out, copy.data(), s_short);
    return constant.size();
  };
  std::size_t size = 0;
  Spans found;
  for (const Step& step : m_steps) {
    const std::size_t group = size;
    size += put(step.before, step.before_room, room + size);
    if (step.length == nullptr && step.time == nullptr)
      continue;
    const std::size_t written = step.length != nullptr
                                    ? step.length->write_measure(context, room + size)
                                    : step.time->write_measure(context, room + size);
    if (written == Measure_shape::s_not_written)
      return s_not_written;
    // A silent measure leaves its group nothing, constants included.
    if (written == 0) {
      size = group;
      continue;
    }
    (step.length != nullptr ? found.length : found.time) = {size, written};
    size += written;
    size += put(step.after, step.after_room, room + size);
  }
  spans = found;
  return size;
}

bool Measure_steps::run(const Text_generator::Context& context, std::string& text,
                        Spans& spans) const
{
  char room[s_room];
  const std::size_t size = write(context, room, spans);
  if (size == s_not_written)
    return append_text(context, text, spans);
  text.append(room, size);
  return !m_restrict || size > 0;
}

bool Measure_steps::append_text(const Text_generator::Context& context, std::string& text,
                                Spans& spans) const
{
  const std::size_t start = text.size();
  spans = Spans();
  // Empty constants are not appended: an append is a call into the
  // library.
  for (const Step& step : m_steps) {
    const std::size_t group = text.size();
    if (!step.before.empty())
      text += step.before;
    if (step.length == nullptr && step.time == nullptr)
      continue;
    const std::size_t own = text.size();
    if (step.length != nullptr)
      step.length->append_measure(context, text);
    else
      step.time->append_measure(context, text);
    // A silent measure leaves its group nothing, constants included.
    if (text.size() == own) {
      cut_text(text, group);
      continue;
    }
    (step.length != nullptr ? spans.length : spans.time) = {own - start, text.size() - own};
    if (!step.after.empty())
      text += step.after;
  }
  // No token stands outside a group, so the summary is never silent as a
  // whole; it fails only on empty text, where it restricts it.
  return !m_restrict || text.size() > start;
}

} // namespace Trevan
} // namespace Wexo_ostrel
