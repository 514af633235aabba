// The summary's steps: which templates they cover, and their run, which
// words what the template's tree words.
#include "text_measure_steps.h"

#include "attribute_units_converter.h"
#include "text_measure_shape.h"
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
      steps->m_steps.push_back({std::move(pending), nullptr, nullptr, {}, {}, {}, {}, false});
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
    steps->m_steps.push_back({std::move(pending), nullptr, nullptr, {}, {}, {}, {}, false});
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
  const auto short_constants = [](const Step& step) {
    return step.before.size() <= s_short && step.after.size() <= s_short;
  };
  const std::vector<Step>& made = steps->m_steps;
  steps->m_common = made.size() == 3 && made[0].length == nullptr && made[0].time == nullptr &&
                    made[1].length != nullptr && made[2].time != nullptr &&
                    std::all_of(made.begin(), made.end(), short_constants);
  return steps;
}

static_assert(Measure_steps::s_not_written == Measure_shape::s_not_written,
              "a measure turned away turns its summary away");

namespace {

// A constant of the steps laid out at out: its size.
inline std::size_t put_constant(const std::string& constant, const std::array<char, 16>& copy,
                                char* out)
{
  if (constant.size() > copy.size())
    return constant.copy(out, constant.size());
  std::memcpy(out, copy.data(), copy.size());
  return constant.size();
}

} // namespace

bool Measure_steps::resolve_(const Text_generator::Context& context) const
{
  Resolution made;
  made.made = true;
  made.pass = context.get_pass();
  made.distance = context.get_distance_units();
  made.length = context.get_length_units();
  made.time = context.get_time_units();
  made.converts = Attribute_units_converter::length_factors(made.length, made.distance, made.base,
                                                            made.divisor);
  made.usable = true;
  for (const Step& step : m_steps) {
    step.silent = false;
    // Outside a pass a key's place is looked for at every use.
    step.key = Recognition_data::s_invalid_key_index;
    if (made.pass != 0 && step.length != nullptr)
      step.key = step.length->key(context);
    else if (made.pass != 0 && step.time != nullptr)
      step.key = step.time->key(context);
    if (step.length != nullptr) {
      made.usable = step.length->resolve(context, made.converts, step.resolved);
    } else if (step.time != nullptr) {
      // Without time units the time token says nothing.
      step.silent = made.time == Text_generator::Attribute_units::unknown;
      made.usable = step.silent || step.time->resolve(context, made.converts, step.resolved);
    }
    if (!made.usable)
      break;
  }
  if (made.usable && m_common) {
    const Threshold_token_base::Resolved& length = m_steps[1].resolved;
    const Threshold_token_base::Resolved& time = m_steps[2].resolved;
    made.common =
        length.standard->one_number && (m_steps[2].silent || time.standard->hours_minutes);
  }
  m_resolution = made;
  return made.usable;
}

std::size_t Measure_steps::write_measure_(const Step& step, double value, bool global_classic,
                                          const Known_sums* known, char* room) const
{
  // As the token's write_total: the text below the threshold states the
  // threshold itself.
  const Resolution& resolution = m_resolution;
  const Threshold_token_base::Resolved& forms = step.resolved;
  const bool below = forms.below != nullptr && value < forms.limit;
  const Measure_shape::Plain& plain = below ? *forms.below : *forms.standard;
  const double number = below ? forms.threshold : value;
  if (!plain.one_number)
    return Measure_shape::write_pieces(
        plain, number, {resolution.distance, resolution.length, global_classic}, room);
  if (!plain.converted)
    return Measure_shape::write_one_number(plain, number, global_classic, room);
  // The caller's converted length is the same conversion of the same
  // number, ready before this text needs it; a sum of zeros may differ
  // from it in its sign.
  const bool same =
      known != nullptr && step.length != nullptr && number == known->length && number != 0.0;
  const double converted =
      same ? known->length_in_output_unit : number * resolution.base / resolution.divisor;
  return Measure_shape::write_one_number(plain, converted, global_classic, room);
}

std::size_t Measure_steps::write_common_(const Text_generator::Context& context, char* room,
                                         Spans& spans, const Known_sums* known) const
{
  const bool classic = context.global_locale_is_classic();
  const Step& lead = m_steps[0];
  const Step& length = m_steps[1];
  const Step& time = m_steps[2];
  std::memcpy(room, lead.before_room.data(), s_short);
  std::size_t size = lead.before.size();
  Spans found;
  // The length: where it is not below the threshold, its one number
  // between its constants.
  {
    const std::size_t group = size;
    std::memcpy(room + size, length.before_room.data(), s_short);
    size += length.before.size();
    const bool kept = known != nullptr && length.key == known->length_key &&
                      length.key != Recognition_data::s_invalid_key_index;
    const double value = kept ? known->length : length.length->value(context);
    // The common form's length is one number: write_measure_ writes it
    // straight, as it writes the text below the threshold.
    const std::size_t written = write_measure_(length, value, classic, known, room + size);
    if (written == Measure_shape::s_not_written)
      return s_not_written;
    if (written == 0) {
      size = group;
    } else {
      found.length = {size, written};
      size += written;
      std::memcpy(room + size, length.after_room.data(), s_short);
      size += length.after.size();
    }
  }
  // The time: where it is not below the threshold, its hours and minutes.
  if (!time.silent) {
    const std::size_t group = size;
    std::memcpy(room + size, time.before_room.data(), s_short);
    size += time.before.size();
    const bool kept = known != nullptr && time.key == known->time_key &&
                      time.key != Recognition_data::s_invalid_key_index;
    const double value = kept ? known->time : time.time->value(context);
    const Threshold_token_base::Resolved& forms = time.resolved;
    const std::size_t written =
        forms.below == nullptr || !(value < forms.limit)
            ? Measure_shape::write_hours_minutes(*forms.standard, value, room + size,
                                                 kept ? known->minutes : -1.0)
            : write_measure_(time, value, classic, known, room + size);
    if (written == Measure_shape::s_not_written)
      return s_not_written;
    if (written == 0) {
      size = group;
    } else {
      found.time = {size, written};
      size += written;
      std::memcpy(room + size, time.after_room.data(), s_short);
      size += time.after.size();
    }
  }
  spans = found;
  return size;
}

template <class Write>
std::size_t Measure_steps::write_steps_(char* room, Spans& spans, Write&& write) const
{
  std::size_t size = 0;
  Spans found;
  for (const Step& step : m_steps) {
    const std::size_t group = size;
    size += put_constant(step.before, step.before_room, room + size);
    if (step.length == nullptr && step.time == nullptr)
      continue;
    const std::size_t written = write(step, room + size);
    if (written == Measure_shape::s_not_written)
      return s_not_written;
    // A silent measure leaves its group nothing, constants included.
    if (written == 0) {
      size = group;
      continue;
    }
    (step.length != nullptr ? found.length : found.time) = {size, written};
    size += written;
    size += put_constant(step.after, step.after_room, room + size);
  }
  spans = found;
  return size;
}

std::size_t Measure_steps::write_resolved_(const Text_generator::Context& context, char* room,
                                           Spans& spans, const Known_sums* known) const
{
  const bool classic = context.global_locale_is_classic();
  return write_steps_(room, spans, [&](const Step& step, char* out) -> std::size_t {
    if (step.silent)
      return 0;
    const double value =
        step.length != nullptr ? step.length->value(context) : step.time->value(context);
    return write_measure_(step, value, classic, known, out);
  });
}

std::size_t Measure_steps::write_by_tokens_(const Text_generator::Context& context, char* room,
                                            Spans& spans) const
{
  return write_steps_(room, spans, [&](const Step& step, char* out) {
    return step.length != nullptr ? step.length->write_measure(context, out)
                                  : step.time->write_measure(context, out);
  });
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
