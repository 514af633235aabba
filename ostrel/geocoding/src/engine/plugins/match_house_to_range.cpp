// The house-to-range comparison: exact ends first, then a structural
// comparison group by group, where the first differing numeric (or
// letter) group places the house between the range's ends on the right or
// the wrong side of the street.
#include "engine/plugins/match_house_to_range.h"

#include "engine/plugins/plugin_support.h"
#include "geocoding/gc_stricmp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using Scoring = Plugin_match_house_to_range::House_distance_scoring_method;

class Empirical_scoring final : public Scoring {
public:
  // The base class passes signed house numbers. The casts match the unsigned free function, so a
  // negative value would arrive as a very large one.
  double distance_score(int house, int end) const override
  {
    return empirical_distance_score(static_cast<std::uint32_t>(house),
                                    static_cast<std::uint32_t>(end));
  }
};

// Linear and exponential share their three parameters and their checks.
class Parametric_scoring : public Scoring {
public:
  Parametric_scoring(int delta, double delta_score) : delta_(delta), delta_score_(delta_score) {}
  void initialize(const Property_set& properties) override
  {
    // Each member is passed both as the default and as the output, so a property that is absent
    // leaves the value set by the constructor of the derived class.
    get_property<std::int32_t>(properties, "MatchHouseToRange:DistanceScoring:HouseDelta", delta_,
                               delta_);
    get_property<double>(properties, "MatchHouseToRange:DistanceScoring:HouseDeltaScore",
                         delta_score_, delta_score_);
    get_property<double>(properties, "MatchHouseToRange:DistanceScoring:MaxOutOfRangeScore",
                         max_score_, max_score_);
    // Written as a negated conjunction so that a not-a-number value fails too. A positive delta_
    // keeps the divisions below defined, and delta_score_ at or below max_score_ keeps scores from
    // rising with distance.
    if (!(delta_ > 0 && max_score_ >= 0.0 && max_score_ <= 1.0 && delta_score_ >= 0.0 &&
          delta_score_ <= max_score_))
      throw_invalid_locator_properties();
  }

protected:
  std::int32_t delta_;
  // The score of a house exactly delta_ numbers away from the end; max_score_ is the score at
  // distance 0.
  double delta_score_;
  double max_score_ = 1.0;
};

class Linear_scoring final : public Parametric_scoring {
public:
  Linear_scoring() : Parametric_scoring(1000, 0.0) {}
  double distance_score(int house, int end) const override
  {
    if (delta_score_ == 0.0)
      return 0.0;
    const double d = std::fabs(static_cast<double>(house) - static_cast<double>(end));
    // A straight line through max_score_ at distance 0 and delta_score_ at distance delta_, cut
    // off at 0. With delta 1000, delta score 0.5 and maximum 1, a house 500 away gets 1 - 500 *
    // 0.5 / 1000 = 0.75.
    return std::max(0.0, max_score_ - d * (max_score_ - delta_score_) / delta_);
  }
};

class Exponential_scoring final : public Parametric_scoring {
public:
  Exponential_scoring() : Parametric_scoring(200, 0.5) {}
  double distance_score(int house, int end) const override
  {
    // A zero delta_score_ passes the checks in initialize but would be a divisor below.
    if (delta_ == 0 || delta_score_ == 0.0)
      return 0.0;
    const double d = std::fabs(static_cast<double>(house) - static_cast<double>(end));
    // Every delta_ numbers multiply the score by delta_score_ / max_score_. With the defaults 200
    // and 0.5 and a maximum of 1, distance 200 gives 0.5 and distance 400 gives 0.25.
    return max_score_ * std::pow(max_score_ / delta_score_, -d / delta_);
  }
};

bool has_fraction(const Parsed_range_groups& g)
{
  return g.numerator_ != 0 || g.denominator_ != 0;
}

} // namespace

// A score for a house beyond an end, never above 0.25. The gap is weighed against the larger
// number plus 10000, so the score falls slowly: house 150 and end 110 give 0.25 * (1 - 40 /
// 10150), about 0.249. An end of 0 gives 0.
double empirical_distance_score(std::uint32_t house, std::uint32_t end)
{
  if (end == 0)
    return 0.0;
  const std::uint32_t hi = std::max(house, end);
  // Ordering the two first keeps the unsigned subtraction below from wrapping when the house is
  // under the end.
  const std::uint32_t lo = std::min(house, end);
  if (hi == 0)
    return 0.0;
  const double x = static_cast<double>(hi - lo) / (static_cast<double>(hi) + 10000.0);
  return std::max(0.0, 0.25 * (1.0 - x));
}

void Plugin_match_house_to_range::initialize(Property_set& properties,
                                             std::vector<Equivalency_table*>* /*tables*/,
                                             const Plugin_field_map& /*field_map*/)
{
  std::wstring method;
  get_property<std::wstring>(properties, "MatchHouseToRange:DistanceScoring:Method", L"Empirical",
                             method);
  get_property<std::wstring>(properties, "MatchHouseToRange:Value:ParityEven", L"E", parity_even_);
  get_property<std::wstring>(properties, "MatchHouseToRange:Value:ParityOdd", L"O", parity_odd_);
  get_property<std::wstring>(properties, "MatchHouseToRange:Value:ParityBoth", L"B", parity_both_);
  get_property<std::wstring>(properties, "MatchHouseToRange:Value:ParityDefault", L"D",
                             parity_default_);
  double penalty = -1.0;
  get_property<double>(properties, "MatchHouseToRange:GroupsMismatchNumPenalty", -1.0, penalty);

  std::shared_ptr<House_distance_scoring_method> created;
  if (gc_stricmp(method, L"Empirical") == 0)
    created = std::make_shared<Empirical_scoring>();
  else if (gc_stricmp(method, L"Linear") == 0)
    created = std::make_shared<Linear_scoring>();
  else if (gc_stricmp(method, L"Exponential") == 0)
    created = std::make_shared<Exponential_scoring>();
  else
    throw_invalid_locator_properties();
  scoring_method_ = created;
  scoring_method_->initialize(properties);
  // -1 is the default for an absent property and the one value accepted outside 0 to 1. The
  // negated test also refuses not-a-number.
  if (!(penalty == -1.0 || (penalty >= 0.0 && penalty <= 1.0)))
    throw_invalid_locator_properties();
  groups_mismatch_penalty_ = penalty;
}

// The words are tried in a fixed order, so if two of them are configured alike the earlier one
// wins. On false, parity is left as the caller set it.
bool Plugin_match_house_to_range::get_parity(const std::wstring& text, Enum_parity& parity) const
{
  if (gc_stricmp(text, parity_even_) == 0)
    parity = Enum_parity::even;
  else if (gc_stricmp(text, parity_odd_) == 0)
    parity = Enum_parity::odd;
  else if (gc_stricmp(text, parity_both_) == 0)
    parity = Enum_parity::both;
  else if (gc_stricmp(text, parity_default_) == 0)
    parity = Enum_parity::default_parity;
  else
    return false;
  return true;
}

// Takes house, from, to and an optional parity. The result is a score, while the position and the
// matched house text go out through properties when that is not null.
void Plugin_match_house_to_range::calculate(Value_buffer* values, Property_set* properties,
                                            Variant& result)
{
  result = Variant();
  if (!values || (values->size() != 3 && values->size() != 4))
    throw_invalid_locator_properties();
  // Texts are read in place; only other kinds are converted.
  Variant arguments[4];
  std::wstring converted[4];
  // Points into arguments or converted, so both arrays have to live as long as the references
  // taken from it below.
  const std::wstring* texts[4] = {};
  for (std::uint32_t i = 0; i < values->size(); ++i) {
    values->get_value(i, arguments[i]);
    if (arguments[i].type() == Variant_type::text) {
      texts[i] = &arguments[i].get_text();
    } else {
      converted[i] = static_cast<std::wstring>(arguments[i]);
      texts[i] = &converted[i];
    }
  }
  const std::wstring& house = *texts[0];
  const std::wstring& from = *texts[1];
  const std::wstring& to = *texts[2];
  // A range with a missing end yields an empty result, not a score of 0, and leaves properties
  // untouched.
  if (from.empty() || to.empty())
    return;
  // An empty fourth value is treated like a missing one.
  static const std::wstring default_parity = L"D";
  const std::wstring& parity =
      values->size() == 4 && !texts[3]->empty() ? *texts[3] : default_parity;

  wchar_t house_buffer[range_buffer_size];
  wchar_t from_buffer[range_buffer_size];
  wchar_t to_buffer[range_buffer_size];
  copy_range_text(house, house_buffer);
  copy_range_text(from, from_buffer);
  copy_range_text(to, to_buffer);

  double fraction = 0.0;
  double score = 0.0;
  std::wstring text;
  // An exact hit on an end scores 1 without looking at parity or at the validity of the range.
  // When both ends are the same text the house lies at the middle, so 100 against 100 to 100 gives
  // a Pct_along of 50.
  if (gc_stricmp(house_buffer, from_buffer) == 0) {
    score = 1.0;
    fraction = gc_stricmp(house_buffer, to_buffer) == 0 ? 0.5 : 0.0;
    text = from_buffer;
  } else if (gc_stricmp(house_buffer, to_buffer) == 0) {
    score = 1.0;
    fraction = 1.0;
    text = to_buffer;
  } else {
    // This 0.5 survives when the comparison gives up early on an unknown parity or an unreadable
    // end, which then reports 50 percent, an empty House and score 0. The returned bool is not
    // needed, as the three outputs are set either way.
    fraction = 0.5;
    relaxed_USPS_range_comp(house_buffer, from_buffer, to_buffer, parity, fraction, text, score);
  }
  result = Variant(score);
  if (properties) {
    properties->set_property("Pct_along", Variant(fraction * 100.0));
    properties->set_property("House", Variant(std::move(text)));
  }
}

// Walks the groups of house, from and to in step until one differs, and lets that group decide; if
// none differs, fractions and then letters do. The return value does not simply mean "in range": a
// number outside the ends returns false, but a fraction or letter outside them returns true.
// Callers should go by score.
bool Plugin_match_house_to_range::relaxed_USPS_range_comp(wchar_t* house, wchar_t* from,
                                                          wchar_t* to,
                                                          const std::wstring& parity_text,
                                                          double& fraction, std::wstring& text,
                                                          double& score) const
{
  text.clear();
  score = 0.0;
  Enum_parity parity = Enum_parity::default_parity;
  if (!get_parity(parity_text, parity))
    return false;
  Parsed_range_groups f;
  Parsed_range_groups t;
  Parsed_range_groups h;
  if (!Parsed_range_groups::parse_range(from, true, f))
    return false;
  if (!Parsed_range_groups::parse_range(to, true, t))
    return false;
  std::uint32_t agreeing = 0;
  double validity = 0.0;
  // Fills agreeing, which may limit the groups compared below, and validity, a factor on the
  // scores worked out from here on, apart from the fixed -0.1 of an empty range.
  Parsed_range_groups::validate_USPS_range(f, t, agreeing, parity, validity, false,
                                           groups_mismatch_penalty_);
  if (!Parsed_range_groups::parse_range(house, true, h))
    return false;

  if (h.groups_.empty() && h.numerator_ != 0 && h.letter_ == 0) {
    // A bare fraction stands for a house number of its own.
    const std::uint32_t n = static_cast<std::uint32_t>(h.numerator_);
    const std::uint32_t d = static_cast<std::uint32_t>(h.denominator_);
    // A denominator at most 4 above the numerator gives the numerator, otherwise the mean rounded
    // down: 1/2 becomes 1 and 3/10 becomes 6. The subtraction is unsigned, so a numerator above
    // the denominator wraps to a large value and takes the mean as well. h keeps its numerator, so
    // has_fraction(h) still holds later.
    const std::uint32_t value = d - n <= 4u ? n : (n + d) / 2u;
    std::wstring number;
    append_decimal(value, number);
    h.groups_.push_back({std::move(number), Range_type::numeric});
  }
  if (is_empty_range(f, t)) {
    // Kept at -0.1 rather than 0: callers rank an empty range below an
    // unmatched one.
    fraction = 0.5;
    score = -0.1;
    text.clear();
    return false;
  }

  fraction = 0.0;
  score = 0.0;
  text.clear();
  // Reads fraction when called, so fraction has to be set first. Only exactly 1.0 selects the to
  // end, and the whole end text replaces any groups gathered so far.
  auto text_by_fraction = [&] { text = fraction == 1.0 ? to : from; };
  const std::size_t hn = h.groups_.size();
  const std::size_t fn = f.groups_.size();
  std::size_t k = (hn == fn || (hn == fn + 1 && h.groups_.back().type_ == Range_type::alphabetic))
                      ? agreeing
                      : std::min(hn, fn);
  // Never past the groups of the to end either.
  k = std::min(k, std::min(fn, t.groups_.size()));

  bool all_equal = true;
  // Once a group differs, every path returns, so leaving the loop means all compared groups were
  // equal. With k at 0 nothing runs and score stays 0.
  for (std::size_t i = 0; i < k && all_equal; ++i) {
    const Group_info& hg = h.groups_[i];
    const Group_info& fg = f.groups_[i];
    const Group_info& tg = t.groups_[i];
    if (hg.type_ != fg.type_) {
      // A kind mismatch in the first group scores 0, but after at least one equal group it scores
      // the full validity. The fraction is then 0 or 0.5, so the text is the from end.
      score = (i == 0 ? 0.0 : 1.0) * validity;
      text_by_fraction();
      return false;
    }
    if (hg.text_ == fg.text_ && hg.text_ == tg.text_) {
      text += hg.text_;
      // Provisional values: the middle of the range and a full score, kept if no later group
      // differs.
      fraction = 0.5;
      score = 1.0;
      continue;
    }
    all_equal = false;
    std::int64_t hv;
    std::int64_t fv;
    std::int64_t tv;
    // Differing separators have no order to place the house by, and letters cannot be tested for
    // odd or even. The score is what the earlier groups earned: 1 times validity, or 0 if this is
    // the first group.
    if (hg.type_ == Range_type::separator ||
        (hg.type_ == Range_type::alphabetic &&
         (parity == Enum_parity::odd || parity == Enum_parity::even))) {
      score *= validity;
      text_by_fraction();
      return false;
    }
    if (hg.type_ == Range_type::alphabetic) {
      // Only the first character of a letter group is compared.
      hv = hg.text_.empty() ? 0 : static_cast<std::uint32_t>(hg.text_[0]);
      fv = fg.text_.empty() ? 0 : static_cast<std::uint32_t>(fg.text_[0]);
      tv = tg.text_.empty() ? 0 : static_cast<std::uint32_t>(tg.text_[0]);
    } else {
      hv = hg.to_number();
      fv = fg.to_number();
      tv = tg.to_number();
      // The side is derived from the ends: 101 to 199 is odd, 100 to 198 even, 100 to 199 both.
      // This has to come before tv is shifted below, since a shift by 1 would change its parity.
      if (parity == Enum_parity::default_parity)
        parity = (fv % 2) != (tv % 2) ? Enum_parity::both
                 : (fv % 2) == 1      ? Enum_parity::odd
                                      : Enum_parity::even;
      // A house with a fraction or an extra group lies just past its plain number, so the to end
      // is drawn in by one step. For 100 to 110 on the even side, house 110 1/2 is compared with
      // 108 and falls beyond the to end.
      if ((has_fraction(h) && i == hn - 1 && !has_fraction(t)) || hn == fn + 1)
        tv -= parity == Enum_parity::both ? 1 : 2;
    }

    const std::int64_t lo = std::min(fv, tv);
    const std::int64_t hi = std::max(fv, tv);
    const bool reversed = fv > tv;
    bool wrong_side = false;
    std::int64_t test = hv;
    // A house of the wrong parity is range-tested through its neighbour on the right side, one
    // down for an even range and one up for an odd one. House 98 against 99 to 109 is tested as 99
    // and so counts as inside.
    if (hv % 2 == 1 && parity == Enum_parity::even) {
      wrong_side = true;
      test = hv - 1;
    } else if (hv % 2 == 0 && parity == Enum_parity::odd) {
      wrong_side = true;
      test = hv + 1;
    }
    if (test < lo || test > hi) {
      const bool below = test < lo;
      // Below an ascending range or above a descending one is the from end, 0; the other two cases
      // are the to end, 1. House 150 gives 1 for 100 to 110 but 0 for 110 to 100.
      fraction = below == reversed ? 1.0 : 0.0;
      score = empirical_distance_score(static_cast<std::uint32_t>(hv),
                                       static_cast<std::uint32_t>(below ? lo : hi));
      if (wrong_side)
        score *= 0.5;
      score *= validity;
      text_by_fraction();
      return false;
    }
    const double span = static_cast<double>(hi - lo);
    double x = static_cast<double>(lo);
    // Skipped for a single-number range, where span is 0 and would be a divisor.
    if (hi != lo)
      x = static_cast<double>(lo) + span * (static_cast<double>(hv - lo) / span);
    std::int64_t m;
    // On the right side m is the house number itself. On the wrong side it moves up to the next
    // number with the parity of lo: 104 in 101 to 109 becomes 105, and 105 in 100 to 110 becomes
    // 106.
    if (!wrong_side)
      m = static_cast<std::int64_t>(std::floor(x + 0.5));
    else if (lo % 2 != 0)
      m = 2 * static_cast<std::int64_t>(std::floor(x / 2.0)) + 1;
    else
      m = 2 * static_cast<std::int64_t>(std::floor((x + 1.0) / 2.0));
    fraction = hi == lo ? 0.5 : static_cast<double>(m - lo) / span;
    // text already holds the equal groups before this one. Groups after the deciding one are
    // neither compared nor copied.
    if (hg.type_ == Range_type::alphabetic)
      text += static_cast<wchar_t>(static_cast<std::uint8_t>(m));
    else
      append_decimal(m, text);
    // The fraction was measured from lo, which is the to end of a descending range. For house 106,
    // 100 to 110 gives 0.6 and 110 to 100 gives 0.4.
    if (reversed)
      fraction = 1.0 - fraction;
    score = (wrong_side ? 0.5 : 1.0) * validity;
    return true;
  }

  // Every compared group is equal: the fractions and letters decide.
  if (f.numerator_ == 0) {
    score *= validity;
    return true;
  }
  // The from end has a fraction and the house has none: the equal groups earn the full validity,
  // and the text becomes the end with its fraction.
  if (h.numerator_ == 0) {
    score *= validity;
    text_by_fraction();
    return true;
  }
  // The three fractions are brought to one common denominator so that integers can be compared.
  // From 1/4, house 1/2 and to 3/4 give 8, 16 and 24, so the house lies inside.
  const std::uint32_t xf = static_cast<std::uint32_t>(f.numerator_) *
                           static_cast<std::uint32_t>(t.denominator_) *
                           static_cast<std::uint32_t>(h.denominator_);
  const std::uint32_t xh = static_cast<std::uint32_t>(h.numerator_) *
                           static_cast<std::uint32_t>(t.denominator_) *
                           static_cast<std::uint32_t>(f.denominator_);
  const std::uint32_t xt = static_cast<std::uint32_t>(t.numerator_) *
                           static_cast<std::uint32_t>(f.denominator_) *
                           static_cast<std::uint32_t>(h.denominator_);
  const auto letter = [](wchar_t c) { return static_cast<std::uint32_t>(c); };
  bool outside = true;
  if (xf > xh) {
    fraction = 0.0;
    // The distance is taken between the scaled numerators, not between house numbers, so it also
    // depends on the denominators.
    score = empirical_distance_score(xh, xf);
  } else if (xt < xh) {
    fraction = 1.0;
    score = empirical_distance_score(xh, xt);
  } else if (xf == xh && letter(h.letter_) < letter(f.letter_)) {
    fraction = 0.0;
    score = empirical_distance_score(letter(h.letter_), letter(f.letter_));
  } else if (xt == xh && letter(h.letter_) > letter(t.letter_)) {
    fraction = 1.0;
    score = empirical_distance_score(letter(h.letter_), letter(t.letter_));
  } else {
    score = 1.0;
    outside = false;
  }
  score *= validity;
  // Inside the range text stays the equal groups alone, without the house's fraction or letter;
  // outside it becomes the nearer end in full.
  if (outside)
    text_by_fraction();
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
