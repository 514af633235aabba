// The walk over one WKT element that every token reader follows.
#ifndef PE_SRC_TEXT_WKT_WALK_H
#define PE_SRC_TEXT_WKT_WALK_H

#include "pe/pe_errors.h"
#include "pe/pe_strings.h"
#include "pe/pe_text.h"

namespace pe_impl {

class Wkt_walk {
 public:
  Wkt_walk(const pe_wkt_tokens_t *list, const char *function, pe_errext_t *err)
      : list_(list), fn_(function), err_(err) {}

  // Steps of the walk up to the name: bounds, extent, minimum count,
  // keyword and name level. Stores the next token into *next.
  bool start(int k, int *next, int min_tokens, const char *const *keywords);

  const char *name() const { return name_; }
  int level() const { return level_; }
  int end() const { return end_; }
  int first_value() const { return first_ + 2; }
  const char *function() const { return fn_; }
  pe_errext_t *err() const { return err_; }
  const pe_wkt_tokens_t *list() const { return list_; }

  // The token at i when it is a value of this element (level + 1), else null.
  const char *value_at(int i) const;
  // The text of token i (empty outside the element).
  const char *text(int i) const { return i < end_ ? list_->tokens[i].text : ""; }
  bool is_keyword(int i, const char *keyword) const {
    return i < end_ && pe_strcmp_ci(list_->tokens[i].text, keyword) == 0;
  }
  // True when token i opens a nested element (the next token is deeper).
  bool is_element(int i) const { return i + 1 < end_ && list_->tokens[i + 1].level > list_->tokens[i].level; }
  // True when token i is a plain value of this element.
  bool is_plain_value(int i) const { return value_at(i) && !is_element(i); }
  // The index after token i and everything deeper than it.
  int skip(int i) const;

  // Reports `number` with the element name as argument and marks failure.
  void report(int number);
  void report_fmt_s(int number, const char *second);
  // Marks a failure already reported by a sub-reader.
  void fail() { failed_ = true; }
  bool failed() const { return failed_; }
  // True when reading must stop now (an error record was given).
  bool must_stop() const { return failed_ && err_ != nullptr; }

 private:
  const pe_wkt_tokens_t *list_;
  const char *fn_;
  pe_errext_t *err_;
  int first_ = 0;
  int end_ = 0;
  int level_ = 0;
  const char *name_ = "";
  bool failed_ = false;
};

// Reads the kind element of `text` with `reader` after tokenising for
// `keyword` (and `second` under the kind's rules); reports tokenizer
// diagnostics under `function`.
typedef void *(*Token_reader)(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                              pe_errext_t *err);
enum class Second_keyword { none, on_not_found, on_any_diagnostic };
void *read_wkt(const char *text, const char *auth, pe_errext_t *err, const char *keyword, const char *second,
               Second_keyword rule, const char *function, Token_reader reader);

}  // namespace pe_impl

#endif

#ifndef PE_SRC_TEXT_WKT_WALK_SUBS_H
#define PE_SRC_TEXT_WKT_WALK_SUBS_H
namespace pe_impl {

// One kind of sub-element of an element: its keywords, duplicate error and
// reader. `slot` receives the object read.
struct Wkt_sub {
  const char *keywords[4];
  int duplicate;
  void *(*read)(const pe_wkt_tokens_t *list, const char *auth, int first, int *next, pe_errext_t *err);
  void **slot;
};

// Scans the tokens from `i` to the end of the element: known sub-elements
// are read into their slots (a second one is a duplicate), anything else is
// skipped with its deeper tokens. `other` may take tokens the list does not
// know (return the next index, or -1 to skip as usual).
template <typename Other>
void scan_subs(Wkt_walk &w, int i, Wkt_sub *subs, int nsubs, const char *auth, Other other) {
  while (i < w.end() && !w.must_stop()) {
    Wkt_sub *hit = nullptr;
    for (int s = 0; s < nsubs && !hit; ++s)
      for (const char *const *k = subs[s].keywords; *k; ++k)
        if (w.is_keyword(i, *k) && w.is_element(i)) hit = &subs[s];
    if (hit) {
      int nxt = w.skip(i);
      if (*hit->slot) {
        w.report(hit->duplicate);
      } else {
        *hit->slot = hit->read(w.list(), auth, i, &nxt, w.err());
        if (!*hit->slot) w.fail();
      }
      i = nxt;
      continue;
    }
    const int n = other(i);
    i = n >= 0 ? n : w.skip(i);
  }
}

inline void scan_subs(Wkt_walk &w, int i, Wkt_sub *subs, int nsubs, const char *auth) {
  scan_subs(w, i, subs, nsubs, auth, [](int) { return -1; });
}

}  // namespace pe_impl
#endif

// A sub-element entry of scan_subs: duplicate error, reader, void* slot and
// the keywords.
#define PE_WKT_SUB(dup, reader, slot, ...)                                                          \
  pe_impl::Wkt_sub {                                                                                \
    {__VA_ARGS__, nullptr}, dup,                                                                    \
        [](const pe_wkt_tokens_t *l_, const char *a_, int k_, int *n_, pe_errext_t *e_) -> void * { \
          return reader(l_, a_, k_, n_, e_);                                                        \
        },                                                                                          \
        &slot                                                                                       \
  }
