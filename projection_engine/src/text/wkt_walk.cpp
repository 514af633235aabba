// The walk over one WKT element and the kinds' WKT readers.
#include "text/wkt_walk.h"

namespace pe_impl {

bool Wkt_walk::start(int k, int *next, int min_tokens, const char *const *keywords) {
  pe_err_clear(err_);
  if (!list_ || k < 0 || k >= list_->count) {
    pe_err_arg(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_TOKEN_START_IN_WKT_STRING_IS_OUT_OF_RANGE, fn_, 'd', k);
    failed_ = true;
    return false;
  }
  first_ = k;
  level_ = list_->tokens[k].level;
  end_ = k + 1;
  while (end_ < list_->count && list_->tokens[end_].level > level_) ++end_;
  if (next) *next = end_;
  if (end_ - k < min_tokens) {
    pe_err_set(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_INSUFFICIENT_TOKENS_IN_WKT_STRING, fn_);
    failed_ = true;
    return false;
  }
  bool ok = false;
  for (const char *const *kw = keywords; *kw; ++kw)
    if (pe_strcmp_ci(list_->tokens[k].text, *kw) == 0) ok = true;
  if (!ok) {
    pe_err_arg(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT,
               PE_ERR_OBJECT_TYPE_KEYWORD_NOT_FOUND_IN_WKT_STRING, fn_, 's', keywords[0]);
    failed_ = true;
    return false;
  }
  if (k + 1 >= end_ || list_->tokens[k + 1].level != level_ + 1) {
    pe_err_set(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_NAME_NOT_FOUND_IN_WKT_STRING, fn_);
    failed_ = true;
    return false;
  }
  name_ = list_->tokens[k + 1].text;
  return true;
}

const char *Wkt_walk::value_at(int i) const {
  if (i >= end_ || list_->tokens[i].level != level_ + 1) return nullptr;
  return list_->tokens[i].text;
}

int Wkt_walk::skip(int i) const {
  const int lvl = list_->tokens[i].level;
  ++i;
  while (i < end_ && list_->tokens[i].level > lvl) ++i;
  return i;
}

void Wkt_walk::report(int number) {
  pe_err_arg(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, number, fn_, 's', name_);
  failed_ = true;
}

void Wkt_walk::report_fmt_s(int number, const char *second) {
  pe_err_fmt(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, number, fn_, "%s: %s", name_, second);
  failed_ = true;
}

void *read_wkt(const char *text, const char *auth, pe_errext_t *err, const char *keyword, const char *second,
               Second_keyword rule, const char *function, Token_reader reader) {
  pe_wkt_tokens_t tokens;
  pe_wkt_tokens_t *list = &tokens;
  // The second keyword's element before a mere mention of the first, which
  // the tokenizer would otherwise read from: a name may spell the first
  // with separators between its letters ("V (datum [x])" for vdatum,
  // "sphe-roid (x)" in an ELLIPSOID), whichever rule brings in the second.
  if (second && rule != Second_keyword::none && !pe_wkt_holds_element(text, keyword) &&
      pe_wkt_holds_element(text, second))
    keyword = second;
  int rc = pe_objstring_to_tokens(list, text, keyword);
  if (second && ((rule == Second_keyword::on_not_found && rc != 0 && list->number == 466) ||
                 (rule == Second_keyword::on_any_diagnostic && list->severity != 0)))
    rc = pe_objstring_to_tokens(list, text, second);
  if (list->severity != 0)
    pe_err_str(err, list->severity, PE_ERR_CATEGORY_TEXT, list->number, function, list->message);
  if (rc != 0) return nullptr;
  return reader(list, auth, 0, nullptr, err);
}

}  // namespace pe_impl
