// Readers of one degree string: DD, DDM and DMS in their many spellings
// (marks, separators, hemisphere letters before or after, packed DDMMSS), and
// the packed form D.MMSS (DDP). A normaliser turns the text into two parts,
// latitude and longitude, separated by '|'; each part is read from its tokens.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "notation/notation_support.h"
#include "numerics/math_constants.h"
#include "internal/numerics.h"
#include "pe/pe_numbers.h"
#include "pe/pe_strings.h"

using namespace pe_math;
using namespace pe_not;

namespace {

constexpr size_t longest_text = 255;  // 256 characters or more fail

// A small text of bounded length (the normaliser at most doubles its input),
// so that reading never allocates.
class Text {
 public:
  static constexpr size_t capacity = 2 * longest_text + 8;
  Text() { s_[0] = '\0'; }
  explicit Text(const char *t) { assign(t, std::strlen(t)); }
  void assign(const char *t, size_t n) {
    n_ = n < capacity ? n : capacity;
    std::memcpy(s_, t, n_);
    s_[n_] = '\0';
  }
  void push_back(char c) {
    if (n_ < capacity) {
      s_[n_++] = c;
      s_[n_] = '\0';
    }
  }
  void pop_back() {
    if (n_ > 0) s_[--n_] = '\0';
  }
  void erase_front() {
    if (n_ == 0) return;
    std::memmove(s_, s_ + 1, n_);
    --n_;
  }
  bool empty() const { return n_ == 0; }
  size_t size() const { return n_; }
  char back() const { return n_ > 0 ? s_[n_ - 1] : '\0'; }
  char &operator[](size_t i) { return s_[i]; }
  char operator[](size_t i) const { return s_[i]; }
  const char *c_str() const { return s_; }
  static constexpr size_t npos = static_cast<size_t>(-1);
  size_t find(char c, size_t from = 0) const {
    for (size_t i = from; i < n_; ++i)
      if (s_[i] == c) return i;
    return npos;
  }
  Text part(size_t from, size_t len) const {
    Text t;
    if (from < n_) t.assign(s_ + from, len < n_ - from ? len : n_ - from);
    return t;
  }

 private:
  char s_[capacity + 1];
  size_t n_ = 0;
};

enum class State { start, number, letter, mark, separator, underscore, blank };

bool is_blank_like(State s) { return s == State::separator || s == State::underscore || s == State::blank; }
bool is_hemisphere(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }
bool is_space(unsigned char c) { return std::isspace(c) != 0; }

// The normaliser: true with `out` holding "latitude|longitude".
bool normalise(const char *text, Text *out_text) {
  Text raw(text);
  size_t a = 0, b = raw.size();
  while (a < b && is_space(static_cast<unsigned char>(raw[a]))) ++a;
  while (b > a && is_space(static_cast<unsigned char>(raw[b - 1]))) --b;
  Text in = raw.part(a, b - a);
  if (in.empty()) return false;
  for (size_t k = 0; k < in.size(); ++k)
    in[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(in[k])));

  Text out;
  char last = '\0';  // last character emitted
  auto emit = [&](char c) {
    out.push_back(c);
    last = c;
  };
  State state = State::start;
  int numbers = 0, marks = 0;
  long second_mark = -1;
  bool separated = false;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    bool at_end = i + 1 == n;
    unsigned char next = at_end ? '\0' : static_cast<unsigned char>(in[i + 1]);
    auto skip_spaces = [&]() {
      while (i + 1 < n && is_space(static_cast<unsigned char>(in[i + 1]))) ++i;
    };
    if (is_space(c)) {
      if (!is_blank_like(state)) {
        emit(' ');
        state = State::blank;
      }
    } else if (std::isdigit(c) || c == '.') {
      if (state == State::mark) out.push_back(' ');
      if (state != State::number) ++numbers;
      emit(static_cast<char>(c));
      state = State::number;
    } else if (c == '"' || c == 0xA8 || c == '\'') {
      if (state != State::number && state != State::mark) return false;
      state = State::mark;
    } else if (c == '*' || c == '^' || c == '~' || c == 0xB0 || c == 0xBA) {
      if (state != State::number) return false;
      emit('^');
      state = State::mark;
      if (++marks == 2) second_mark = static_cast<long>(out.size()) - 1;
    } else if (c == '+') {
      // ignored
    } else if (c == ',' || c == '/' || c == '\\' || c == '|') {
      if (!separated) {
        if (is_blank_like(state) && !out.empty()) {
          out.pop_back();
          last = out.empty() ? '\0' : out.back();
        }
        emit('|');
        state = State::separator;
        separated = true;
      } else if (last != '|') {
        return false;
      }
      skip_spaces();
    } else if (c == '-') {
      bool breaks = is_space(next) || next == '|' || next == '\\' || next == '/' || next == ',';
      if ((state == State::number || state == State::letter || state == State::mark) && breaks) {
        emit(' ');
        state = State::blank;
      } else if (state == State::mark && (std::isdigit(next) || next == '.')) {
        // A minus on the number after a mark begins that number's token, as
        // a digit there does: glued to the number before it, "0*-30'" read
        // as the degrees "0^-30", its minutes lost.
        emit(' ');
        emit('-');
        state = State::letter;
      } else {
        emit('-');
        state = State::letter;
      }
    } else if (c == '_') {
      if (!is_blank_like(state)) {
        emit(' ');
        state = State::underscore;
      }
    } else if (is_hemisphere(static_cast<char>(c))) {
      char h = static_cast<char>(c);
      if (state == State::letter) {
        // ignored
      } else if (state == State::start || state == State::separator) {
        emit(h);
        state = State::letter;
        skip_spaces();
      } else if (at_end) {
        if (last == ' ' && !out.empty()) {
          out.pop_back();
          last = out.empty() ? '\0' : out.back();
        }
        emit(h);
        state = State::letter;
      } else if (state == State::number || state == State::mark) {
        out.push_back(h);
        emit(' ');
        state = State::blank;
      } else if (std::isdigit(next)) {
        emit(h);
        state = State::letter;
      } else if (h == 'E' || h == 'W') {
        emit(h);
        state = State::letter;
        skip_spaces();
      } else {
        if (!out.empty()) out.pop_back();
        emit(h);
        state = State::letter;
      }
    } else {
      return false;
    }
  }
  if (marks != 0 && marks != 2) return false;
  if (marks == 2 && !separated) {
    for (long k = second_mark; k > 0; --k) {
      if (out[k] == ' ') {
        out[k] = '|';
        separated = true;
        break;
      }
    }
  }
  if (numbers < 2 || numbers > 6) return false;
  if (!separated) {
    size_t e = out.find('E');
    if (e == Text::npos) e = out.find('W');
    if (e != Text::npos && e > 0 && out[e - 1] == ' ') {
      out[e - 1] = '|';
    } else {
      int wanted = numbers / 2, seen = 0;
      for (size_t k = 1; k < out.size(); ++k) {
        if (out[k] == ' ' && ++seen == wanted) {
          out[k] = '|';
          break;
        }
      }
    }
  }
  *out_text = out;
  return true;
}

bool sign_char(char c, int *sign) {
  if (c == 'N' || c == 'E' || c == '+') {
    *sign = 1;
    return true;
  }
  if (c == 'S' || c == 'W' || c == '-') {
    *sign = -1;
    return true;
  }
  return false;
}

bool prefix_step(Text &t, int *sign) {
  if (!t.empty() && sign_char(t[0], sign)) {
    t.erase_front();
    if (t.empty()) return false;
  }
  return true;
}

bool suffix_step(Text &t, int *sign) {
  if (!t.empty() && sign_char(t.back(), sign)) t.pop_back();
  if (!t.empty() && (t.back() == '"' || t.back() == '\'' || t.back() == '^')) t.pop_back();
  return !t.empty();
}

// The hemisphere letters a part may carry.
bool letters_allowed(const Text &part, bool latitude) {
  for (size_t i = 0; i < part.size(); ++i) {
    char c = part[i];
    if (latitude && (c == 'E' || c == 'W')) return false;
    if (!latitude && (c == 'N' || c == 'S')) return false;
  }
  return true;
}

bool digits_and_signs(const Text &t) { return pe_str_isnumeric(t.c_str(), 0) != 0; }

// Reads the packed D.MMSS number left once its sign characters are taken
// off. The minutes and seconds are the fraction's digits as written (MM,
// then SS and any decimals of the seconds, short fractions padded with
// zeros): a double holds 45.3000 as 45.2999..., whose arithmetic gives 29
// minutes and a hair under 100 seconds, and no tolerance on that tells
// 45.3000 from 45.29999999999, whose 99 seconds are no second at all. A
// minus left in front is taken as no sign, as the other forms take the
// magnitudes of their numbers, so "W-0.3000" is west as "W-0 30 00" is.
// What follows the number is ignored, as the other forms' number reading
// does.
bool read_packed(const Text &t, double max_degrees, double *value) {
  const char *p = t.c_str();
  if (*p == '-' || *p == '+') ++p;
  double d = 0.0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) d = d * 10.0 + (*p - '0');
  char fraction[Text::capacity + 8] = "0000";
  size_t n = 0;
  if (*p == '.')
    for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p) fraction[n++] = *p;
  if (n < 4) n = 4;
  fraction[n] = '\0';
  const double m = (fraction[0] - '0') * 10 + (fraction[1] - '0');
  // The seconds' decimals go through the number reader, so that they round
  // once, as a decimal seconds field does.
  char seconds[Text::capacity + 8];
  std::snprintf(seconds, sizeof seconds, "%c%c.%s", fraction[2], fraction[3], fraction + 4);
  const double s = pe_atod(seconds);
  if (d > max_degrees || m > 59.0 || s >= 60.0) return false;
  *value = d + m / 60.0 + s / 3600.0;
  return true;
}

// Reads one part (latitude or longitude) into degrees.
bool read_part(const Text &part, bool latitude, bool packed_only, double *value) {
  if (!letters_allowed(part, latitude)) return false;
  pe_token_list_t tokens;
  int count = pe_str_tokenize(&tokens, part.c_str(), "", 0);
  if (count < 1 || count > 3 || (packed_only && count != 1)) return false;
  Text t[3];
  for (int i = 0; i < count; ++i) t[i] = Text(pe_str_token_get(&tokens, i, ""));
  int sign = 1;
  double v;
  const double max_degrees = latitude ? 90.0 : 180.0;
  if (packed_only) {
    if (!prefix_step(t[0], &sign) || !suffix_step(t[0], &sign) || !read_packed(t[0], max_degrees, &v))
      return false;
  } else if (count == 3) {
    if (!prefix_step(t[0], &sign) || !suffix_step(t[0], &sign) || !suffix_step(t[2], &sign)) return false;
    if (!digits_and_signs(t[0]) || !digits_and_signs(t[1])) return false;
    v = std::fabs(pe_atod(t[0].c_str())) + std::fabs(pe_atod(t[1].c_str())) / 60.0 +
        std::fabs(pe_atod(t[2].c_str())) / 3600.0;
  } else if (count == 2) {
    if (!prefix_step(t[0], &sign) || !suffix_step(t[0], &sign) || !suffix_step(t[1], &sign)) return false;
    if (!digits_and_signs(t[0])) return false;
    v = std::fabs(pe_atod(t[0].c_str())) + std::fabs(pe_atod(t[1].c_str())) / 60.0;
  } else {
    if (!prefix_step(t[0], &sign) || !suffix_step(t[0], &sign)) return false;
    const Text &s = t[0];
    if (!std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    size_t lead = 0;
    while (lead < s.size() && std::isdigit(static_cast<unsigned char>(s[lead]))) ++lead;
    if (lead < 1 || lead > 7) return false;
    double d, m = 0.0, sec = 0.0;
    auto number = [&s](size_t from, size_t len) { return pe_atod(s.part(from, len).c_str()); };
    switch (lead) {
      case 4:
        d = number(0, 2);
        m = pe_atod(s.c_str() + 2);
        break;
      case 5:
        d = number(0, 3);
        m = pe_atod(s.c_str() + 3);
        break;
      case 6:
        d = number(0, 2);
        m = number(2, 2);
        sec = pe_atod(s.c_str() + 4);
        break;
      case 7:
        d = number(0, 3);
        m = number(3, 2);
        sec = pe_atod(s.c_str() + 5);
        break;
      default:
        d = pe_atod(s.c_str());
        break;
    }
    if (d > max_degrees || m > 59.0 || sec >= 60.0) return false;
    v = d + m / 60.0 + sec / 3600.0;
  }
  *value = sign < 0 ? -v : v;
  return true;
}

int read_degrees(pe_not_info *info, const char *text, double coord[2], bool packed_only) {
  if (info == nullptr || text == nullptr || coord == nullptr) return -1;
  if (std::strlen(text) > longest_text) return -1;
  Text normal;
  if (!normalise(text, &normal)) return -1;
  size_t bar = normal.find('|');
  if (bar == Text::npos || normal.find('|', bar + 1) != Text::npos) return -1;
  Text lat_part = normal.part(0, bar), lon_part = normal.part(bar + 1, Text::npos);
  double lat, lon;
  if (!read_part(lat_part, true, packed_only, &lat) || !read_part(lon_part, false, packed_only, &lon))
    return -1;
  if (lat < -90.0 || lat > 90.0 || lon < -360.0 || lon > 360.0) return -1;
  if (!eq(info->unit_factor, deg_to_rad)) {
    lat = lat * 0.017453292519943295 / info->unit_factor;
    lon = lon * 0.017453292519943295 / info->unit_factor;
  }
  coord[0] = lon;
  coord[1] = lat;
  return accept_reading(info, coord);
}

}  // namespace

extern "C" {

int pe_not_dms_to_lat_lon(pe_not_info *info, const char *text, double coord[2]) {
  return read_degrees(info, text, coord, false);
}

int pe_not_ddp_to_lat_lon(pe_not_info *info, const char *text, double coord[2]) {
  return read_degrees(info, text, coord, true);
}

int pe_dms_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]) {
  if (strings == nullptr || coord == nullptr || n < 0) return 0;
  pe_not_info info;
  pe_not_info_init(&info);
  take_coordinate_system(&info, gcs);
  return read_all(&info, n, strings, coord, pe_not_dms_to_lat_lon);
}

int pe_dd_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]) {
  return pe_dms_to_geog(gcs, n, strings, coord);
}

int pe_ddm_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]) {
  return pe_dms_to_geog(gcs, n, strings, coord);
}

}  // extern "C"
