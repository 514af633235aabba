// Small text utilities: trimming, tokenizing, logical lines, glob matching
// and the multi-line layout of WKT text.
#include "pe/pe_strings.h"

#include <cctype>
#include <cstring>
#include <algorithm>
#include <string>

namespace {
// Trims, splits, joins and matches text, mostly in place in buffers the caller owns. The trimming
// functions build on one another, and the tokenizer and line reader use them to clean each piece.
// Both glob entry points settle empty arguments first and then share one recursive matcher. Blanks
// are judged by isspace, through a cast to unsigned char because isspace is undefined for negative
// values.
inline bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

extern "C" {

char *pe_str_strip(char *text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  while (n > 0 && space(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

// Cuts the trailing blanks in place but only steps over the leading ones, so the result may point
// inside text. Do not free it in place of the original pointer; pe_str_trim_buf keeps the text at
// the start of its buffer.
char *pe_str_trim(char *text) {
  if (!text) return nullptr;
  pe_str_strip(text);
  while (*text && space(*text)) ++text;
  return text;
}

char *pe_str_trim_buf(char *text) {
  if (!text) return nullptr;
  char *p = pe_str_trim(text);
  // The ranges overlap, hence memmove; the extra byte carries the terminator. "  ab " is first cut
  // to "  ab", then three bytes move down by two.
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  return text;
}

// Accepts digits and signs only, so "-12" passes while "1.5" and "1e3" do not. Null and empty text
// count as numeric.
int pe_str_isnumeric(const char *text, int allow_blanks) {
  if (!text) return 1;
  for (; *text; ++text) {
    const char c = *text;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') continue;
    if (allow_blanks && space(c)) continue;
    return 0;
  }
  return 1;
}

uint32_t pe_str_hashcode(const char *text) {
  uint32_t h = 0;
  if (!text) return 0;
  // The sum wraps modulo 2^32 by the rules of unsigned arithmetic. Reading unsigned bytes gives
  // the same hash whether char is signed or not. "ab" gives 97 * 65599 + 98 = 6363201.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) h = h * 65599u + *p;
  return h;
}

// mode matters only when both names are present: 0 gives the display name, 1 the name, 2 "display
// (name)" and 3 "name (display)"; any other value leaves out untouched. With one name present that
// one is written, and with none out becomes empty.
pe_uchar *pe_str_names_to_buf(pe_uchar *out, const char *name, const pe_uchar *display, int mode) {
  if (!out) return out;
  const bool has_name = name && *name;
  const bool has_disp = display && *display;
  pe_uchar wide[PE_NAME_LEN];
  pe_str_asc_to_uni(wide, name, PE_NAME_LEN);
  if (has_disp && !has_name) {
    pe_strcpy_u(out, display);
  } else if (has_disp && has_name) {
    std::u16string s;
    switch (mode) {
      case 0:
        s = display;
        break;
      case 1:
        s = wide;
        break;
      case 2:
        s = std::u16string(display) + u" (" + wide + u")";
        break;
      case 3:
        s = std::u16string(wide) + u" (" + display + u")";
        break;
      default:
        return out;
    }
    pe_strcpy_u(out, s.c_str());
  } else if (has_name) {
    pe_strcpy_u(out, wide);
  } else {
    out[0] = 0;
  }
  return out;
}

// Splits a copy of text held in the list and returns the token count, 0 for null or blank text, or
// -1 for a null list or text that is too long. The tokens point into list->buffer, so they live
// only as long as the list and change when it is used again.
int pe_str_tokenize(pe_token_list_t *list, const char *text, const char *delimiters, int max) {
  if (!list) return -1;
  list->count = 0;
  list->buffer[0] = '\0';
  if (!text) return 0;
  if (std::strlen(text) >= PE_BUFFER_MAX) return -1;
  std::strcpy(list->buffer, text);
  pe_str_trim_buf(list->buffer);
  if (!list->buffer[0]) return 0;
  if (max <= 0 || max > PE_TOKEN_LIST_MAX) max = PE_TOKEN_LIST_MAX;
  // Only the first character of delimiters counts. Without one, blanks separate the tokens, and a
  // run of them acts as one separator because the blanks after a cut are skipped.
  const char sep = (delimiters && *delimiters) ? delimiters[0] : '\0';
  char *p = list->buffer;
  int count = 0;
  list->tokens[count++] = p;
  bool quoted = false;
  while (*p) {
    if (*p == '"') {
      quoted = !quoted;
      ++p;
      continue;
    }
    const bool is_sep = !quoted && (sep ? *p == sep : space(*p));
    // Once max tokens exist, separators stay in the text and the last token keeps the rest:
    // "a,b,c" with max 2 gives "a" and "b,c".
    if (is_sep && count < max) {
      *p = '\0';
      pe_str_strip(list->tokens[count - 1]);
      ++p;
      while (*p && space(*p)) ++p;
      // The new token may be empty, as for "a,", which gives "a" and "".
      list->tokens[count++] = p;
      continue;
    }
    ++p;
  }
  for (int i = 0; i < count; ++i) {
    char *t = list->tokens[i];
    pe_str_strip(t);
    const size_t n = std::strlen(t);
    // Takes off one matching pair of outer quotes, double or single, although only double quotes
    // shield separators in the scan above. The length test keeps a lone quote from serving as both
    // ends.
    if (n >= 2 && (t[0] == '"' || t[0] == '\'') && t[n - 1] == t[0]) {
      t[n - 1] = '\0';
      ++t;
      t = pe_str_trim(t);
      list->tokens[i] = t;
    }
  }
  list->count = count;
  return count;
}

const char *pe_str_token_get(const pe_token_list_t *list, int index, const char *dflt) {
  if (!list || index < 0 || index >= list->count) return dflt;
  return list->tokens[index];
}

// Reads one logical line, joining physical lines that end in a backslash, and returns how many
// physical lines it took. "ab \" followed by "  cd" gives "ab cd" and 2. The result is -1 at the
// end of the file or for bad arguments.
int pe_str_readline(FILE *file, char *buffer, int size) {
  if (!file || !buffer || size <= 1) return -1;
  int lines = 0;
  char *pos = buffer;
  int left = size;
  for (;;) {
    if (!std::fgets(pos, left, file)) return -1;
    ++lines;
    pe_str_trim_buf(pos);
    size_t n = std::strlen(pos);
    if (n > 0 && pos[n - 1] == '\\') {
      pos[n - 1] = ' ';
      pe_str_strip(pos);
      n = std::strlen(pos);
      // The joining space is added only if the next fgets still has room for a character and its
      // terminator. With left at 10 and n at 7, the space brings left down to 2.
      if (static_cast<int>(n) + 2 < left) {
        pos[n] = ' ';
        pos[n + 1] = '\0';
        ++n;
      }
      pos += n;
      left -= static_cast<int>(n);
      if (left <= 1) return lines;
      continue;
    }
    return lines;
  }
}

// n is the rest of the name and p the rest of the pattern. Comparison goes byte by byte and
// ignores case through tolower.
static int glob_rec(const char *n, const char *p) {
  for (; *p; ++p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return 1;
      // Tries the rest of the pattern at each remaining position. For "abcd" and "a*c?", the rest
      // "c?" fails at "bcd" and matches at "cd". That rest is not empty and does not begin with
      // '*', so it cannot match an exhausted name.
      for (; *n; ++n)
        if (glob_rec(n, p)) return 1;
      return 0;
    }
    if (!*n) return 0;
    if (*p != '?' &&
        std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n)))
      return 0;
    ++n;
  }
  return *n == '\0';
}

// An empty name matches nothing, not even "*", while an empty pattern matches any name that is not
// empty.
int pe_str_glob_match(const char *name, const char *pattern) {
  if (!name || !*name) return 0;
  if (!pattern || !*pattern) return 1;
  return glob_rec(name, pattern);
}

int pe_str_glob_match_u(const pe_uchar *name, const char *pattern) {
  if (!name || !*name) return 0;
  if (!pattern || !*pattern) return 1;
  std::string utf8(static_cast<size_t>(pe_str_uni_to_utf8_len(name)) + 1, '\0');
  pe_str_uni_to_utf8(&utf8[0], name, -1);
  return glob_rec(utf8.c_str(), pattern);
}

// Starts a new line before each nested element and keeps plain values on the line of their
// element. A["x",B["y",1]] becomes A["x", then on a new line B["y", 1]] indented by one. With size
// 0 or less there is no limit, and out must hold the whole result.
char *pe_str_expand_wkt(const char *text, const char *prefix, int flags, int size, char *out) {
  if (!out) return nullptr;
  if (!text) text = "";
  if (!prefix) prefix = "";
  std::string in;
  if (text == out) {
    const size_t lim = size > 0 ? static_cast<size_t>(size - 1) : PE_BUFFER_MAX - 1;
    in.assign(text, std::min(std::strlen(text), std::min<size_t>(lim, PE_BUFFER_MAX - 1)));
  } else {
    in = text;
  }
  const char indent = (flags & 0x200) ? '\t' : ' ';
  std::string res = prefix;
  int depth = 0;
  size_t start = 0;
  bool quoted = false;
  while (start < in.size()) {
    // A segment runs to the next comma outside quoted text (the comma stays
    // with it); commas and brackets inside quoted names do not count.
    size_t end = start;
    bool has_bracket = false;
    int seg_depth = 0;
    for (; end < in.size(); ++end) {
      const char c = in[end];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '[') {
        has_bracket = true;
        ++seg_depth;
      } else if (c == ']') {
        --seg_depth;
      } else if (c == ',') {
        ++end;
        break;
      }
    }
    // Only an opening bracket makes a segment an element; "1]]" is a plain value that happens to
    // close two. Testing depth > 0 also keeps a negative depth, from unbalanced text, out of the
    // conversion to size_t below.
    if (!has_bracket) {
      res += ' ';
    } else if (depth > 0) {
      res += '\n';
      res += prefix;
      res.append(static_cast<size_t>(depth), indent);
    }
    res.append(in, start, end - start);
    // Added after the segment is written, so an element is indented by the depth around it and not
    // by its own bracket.
    depth += seg_depth;
    start = end;
  }
  // Never write past the caller's buffer.
  const size_t lim = size > 0 ? static_cast<size_t>(size - 1) : res.size();
  const size_t n = std::min(lim, res.size());
  std::memcpy(out, res.data(), n);
  out[n] = '\0';
  return out;
}

}  // extern "C"
