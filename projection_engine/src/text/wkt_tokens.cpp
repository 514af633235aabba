// The WKT tokenizer: copies one element into a token list with a nesting
// level per token. Names keep their backslashes, so that a name the writer
// gave reads back as it was (wkt_writer.cpp escapes only the backslashes
// this reader would otherwise take as escapes).
#include "pe/pe_errors.h"
#include "pe/pe_strings.h"
#include "pe/pe_text.h"

#include <cctype>
#include <cstring>

namespace {

const int kMaxChars = PE_BUFFER_MAX - 1;  // 3071

inline bool ws(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int fail(pe_wkt_tokens_t *l, int severity, int number) {
  l->severity = severity;
  l->number = number;
  pe_err_num_to_str(l->message, number);
  return -1;
}

int fail_arg_s(pe_wkt_tokens_t *l, int number, const char *arg) {
  l->severity = PE_ERR_LEVEL_ERROR;
  l->number = number;
  pe_err_buf(l->message, number, 's', arg);
  return -1;
}

int fail_arg_d(pe_wkt_tokens_t *l, int severity, int number, int arg) {
  l->severity = severity;
  l->number = number;
  pe_err_buf(l->message, number, 'd', arg);
  return -1;
}

// Where a name ends, for the tokenizer and the element search alike: a name
// opened at a quote closes at the first quote that is not doubled (a
// doubled one stands for a quote inside it), that is at the last quote of
// the first run of an odd count; the even runs are doubled quotes. A
// backslash never pairs quotes, so runs count quotes alone. The runs are
// looked up on from the previous look-up, and the openers come in order, so
// that reading every name of a text stays linear however many quotes fail
// to open one.
class Name_ends {
 public:
  explicit Name_ends(const char *text) : runs_(text) {}

  // The quote closing a name opened at `open`, or null when none does.
  const char *close_of(const char *open) {
    const char *p = open;
    while (*p == '"') ++p;
    return (p - open) % 2 == 0 ? p - 1 : odd_run_close(p);
  }

  // A name closes before a separator or an element's closing bracket.
  static bool closed_well(const char *close) {
    const char *after = close + 1;
    while (*after && ws(*after)) ++after;
    return *after == ']' || *after == ',' || *after == ')';
  }

  // Whether the text of the name from `open` to `close`, read as elements,
  // closes the element the name stands in: it holds a closing bracket that
  // no bracket before it in the name opens.
  static bool closes_its_element(const char *open, const char *close) {
    int depth = 0;
    for (const char *p = open + 1; p < close; ++p)
      if (*p == '[' || *p == '(')
        ++depth;
      else if ((*p == ']' || *p == ')') && --depth < 0)
        return true;
    return false;
  }

 private:
  // The last quote of the first run of an odd count starting at or after
  // `from`, a place where no run goes on.
  const char *odd_run_close(const char *from) {
    if (odd_start_ && odd_start_ >= from) return odd_close_;
    const char *p = runs_ > from ? runs_ : from;
    odd_start_ = odd_close_ = nullptr;
    while (*p) {
      if (*p != '"') {
        const char *q = std::strchr(p, '"');
        p = q ? q : p + std::strlen(p);
        continue;
      }
      const char *run = p;
      while (*p == '"') ++p;
      if ((p - run) % 2) {
        odd_start_ = run;
        odd_close_ = p - 1;
        break;
      }
    }
    runs_ = p;
    return odd_close_;
  }

  const char *runs_;
  const char *odd_start_ = nullptr;
  const char *odd_close_ = nullptr;
};

// Where the text's names lie for the element search: a name opens with a
// quote straight after an element's bracket or a separator, and ends where
// the tokenizer ends it, before a separator or a closing bracket. Any other
// quote (before, between or after the elements, straight after a value or a
// closing bracket, or one that no such quote closes) opens no name, so that
// a stray one cannot make the elements after it look like a name's text,
// where the tokenizer, reading one element, takes it as a name and goes on.
// A backslash only drops out before a quote, so it is passed over.
struct Names {
  const char *at;
  int depth = 0;
  const char *name_end = nullptr;  // the quote closing the open name
  char last = '\0';                // the last character outside names, past white space
  Name_ends ends;

  explicit Names(const char *text) : at(text), ends(text) {}

  const char *close_of(const char *q) {
    const char *close = ends.close_of(q);
    return close && Name_ends::closed_well(close) ? close : nullptr;
  }

  bool in_name() const { return name_end != nullptr; }

  void advance(const char *to) {
    for (; at < to; ++at) {
      const char c = *at;
      if (name_end) {
        if (at == name_end) {
          name_end = nullptr;
          last = c;
        }
      } else if (!ws(c) && c != '\\') {
        if (c == '"' && depth > 0 && (last == '[' || last == '(' || last == ',')) name_end = close_of(at);
        if (name_end)
          continue;
        else if (c == '[' || c == '(')
          ++depth;
        else if (c == ']' || c == ')')
          --depth;
        last = c;
      }
    }
  }
};

// The first keyword followed (after letters and separators) by a bracket.
// Outside names only, when asked: a name may hold a keyword and a bracket
// ("GCS vertcs (test)"). The names are read on from the previous match, so
// that a text naming the keyword many times is searched in linear time.
const char *find_element(const char *text, const char *keyword, bool outside_names) {
  Names names(text);
  for (const char *from = text;;) {
    const char *pos = pe_strstr_ci(from, keyword);
    if (!pos) return nullptr;
    const char *p = pos;
    while (*p && (letter(*p) || ws(*p) || *p == '_' || *p == '-')) ++p;
    if (!*p) return nullptr;
    if (*p == '[' || *p == '(') {
      if (!outside_names) return pos;
      names.advance(pos);
      if (!names.in_name()) return pos;
    }
    from = p;
  }
}

}  // namespace

extern "C" int pe_objstring_to_tokens(pe_wkt_tokens_t *l, const char *text, const char *keyword) {
  if (!l) return -1;
  l->count = 0;
  l->severity = 0;
  l->number = 0;
  l->message[0] = '\0';
  l->text[0] = '\0';
  if (!text) text = "";

  const char *p = text;
  if (keyword && *keyword) {
    // The keyword's element, not a mention of it in a name before it
    // ("VERTCS["V (vdatum [x])",VDATUM[…]"); a text with no element is read
    // from its first mention, as ever, and fails there.
    p = find_element(text, keyword, true);
    if (!p) p = find_element(text, keyword, false);
    if (!p) return fail_arg_s(l, 466, keyword);
  }
  while (*p && ws(*p)) ++p;
  if (!*p) return fail(l, PE_ERR_LEVEL_WARNING, 457);
  if (!letter(*p)) return fail(l, PE_ERR_LEVEL_ERROR, 463);

  // Copy: normalise brackets, drop white space outside quotes.
  char *out = l->text;
  int n = 0;
  out[n++] = *p++;
  int depth = 0;
  bool quoted = false;
  Name_ends names(p);
  const char *name_close = nullptr;  // the quote that closes the open name
  bool done = false;
  for (; *p && !done; ++p) {
    char c = *p;
    if (c == '\\') {
      // Outside a quoted value, and before a quote, a backslash escapes
      // (the quotes of WKT inside JSON text); a doubled one inside a value
      // stands for one, and any other is a character of the name.
      if (!quoted || p[1] == '"') continue;
      if (p[1] == '\\') ++p;
    }
    if (!quoted) {
      if (c == '(')
        c = '[';
      else if (c == ')')
        c = ']';
    }
    if (n >= kMaxChars) return fail_arg_d(l, PE_ERR_LEVEL_ERROR, 467, kMaxChars);
    if (c == '"' && !quoted) {
      name_close = names.close_of(p);
      // No quoted string follows an element inside another. One there whose
      // text closes the element around it stands where a stray quote hides
      // the elements after it (…UNIT[…],"],VERTCS[…]"), which a combined
      // text would otherwise lose as part of a name; the element search
      // takes it for a name as this reader does, so the text fails here.
      if (name_close && n >= 2 && out[n - 1] == ',' && out[n - 2] == ']' &&
          Name_ends::closes_its_element(p, name_close))
        return fail(l, PE_ERR_LEVEL_ERROR, 458);
      out[n++] = c;
      while (p[1] && ws(p[1])) ++p;
      quoted = true;
    } else if (c == '"') {
      if (p != name_close) {
        // A doubled quote inside quoted text stands for one quote.
        if (n + 1 >= kMaxChars) return fail_arg_d(l, PE_ERR_LEVEL_ERROR, 467, kMaxChars);
        out[n++] = '"';
        out[n++] = '"';
        ++p;
        continue;
      }
      while (n > 0 && out[n - 1] == ' ') --n;
      out[n++] = c;
      if (!Name_ends::closed_well(p)) return fail(l, PE_ERR_LEVEL_ERROR, 458);
      while (p[1] && ws(p[1])) ++p;
      quoted = false;
    } else if (quoted) {
      out[n++] = ws(c) ? ' ' : c;
    } else if (ws(c)) {
      continue;
    } else if (c == ']') {
      if (depth == 0) {
        done = true;
      } else if (--depth == 0) {
        out[n++] = c;
        done = true;
      } else {
        out[n++] = c;
      }
    } else {
      if (n > 0 && out[n - 1] == ']' && c != ',') return fail(l, PE_ERR_LEVEL_ERROR, 458);
      if (c == '[') ++depth;
      out[n++] = c;
    }
  }
  out[n] = '\0';
  if (quoted) return fail(l, PE_ERR_LEVEL_ERROR, 469);
  if (depth > 0) {
    l->severity = PE_ERR_LEVEL_WARNING;
    l->number = 464;
    pe_err_buf(l->message, PE_ERR_MISSING_CLOSING_CHARACTER_S_IN_WKT_STRING, 'd', depth);
  }

  // Split into tokens with their levels.
  char *s = l->text;
  int level = 0;
  char prev = '\0';
  int count = 0;
  while (*s) {
    char *tok = s;
    char delim;
    if (*s == '"') {
      // Quoted token: runs to the closing quote; "" stands for one quote.
      char *w = s;
      char *r = s + 1;
      for (; *r; ++r) {
        if (*r == '"') {
          if (r[1] == '"') {
            *w++ = '"';
            ++r;
            continue;
          }
          break;
        }
        *w++ = *r;
      }
      const char *after = *r ? r + 1 : r;
      delim = *after;
      *w = '\0';
      s = const_cast<char *>(after);
      if (*s) ++s;
    } else {
      while (*s && *s != '[' && *s != ']' && *s != ',') ++s;
      delim = *s;
      if (*s) *s++ = '\0';
    }
    bool list = false;
    if (delim == '[')
      list = true;
    else if (delim == ',')
      list = !(tok[0] == '\0' && prev == ']');
    else
      list = tok[0] != '\0';
    if (list) {
      if (count >= PE_WKT_TOKENS_MAX) {
        l->count = count;
        return fail_arg_d(l, PE_ERR_LEVEL_ERROR, 468, PE_WKT_TOKENS_MAX);
      }
      l->tokens[count].text = tok;
      l->tokens[count].level = level;
      ++count;
    }
    if (delim == '[')
      ++level;
    else if (delim == ']' || delim == '\0')
      --level;
    prev = delim;
    if (level <= 0 && delim != ',') break;
    if (delim == '\0') break;
  }
  l->count = count;
  return 0;
}

extern "C" const char *pe_wkt_holds_element(const char *text, const char *keyword) {
  return text && keyword && *keyword ? find_element(text, keyword, true) : nullptr;
}
