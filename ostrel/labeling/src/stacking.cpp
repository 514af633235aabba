// Breaking a long label text into rows: the first row runs to the first
// break at or after num_chars bytes, each later row takes every word that
// starts within num_chars bytes of the row's start. A text that already
// has row breaks (or tabs) is the author's layout and is left alone.
#include "labeling/label_class.h"

#include "text_chars.h"

namespace Wexo_ostrel {
namespace Labeling {

namespace {

bool is_break(char c)
{
  return is_space_byte(c) || c == '-';
}

std::size_t find_break(const std::string& text, std::size_t from)
{
  while (from < text.size() && !is_break(text[from]))
    ++from;
  return from;
}

} // namespace

void stack_string_if_needed(std::string& text, int num_chars)
{
  if (!may_stack(text, num_chars) || text.find_first_of("\n\r\t") != std::string::npos)
    return;
  const std::size_t n = static_cast<std::size_t>(num_chars);
  std::size_t row_start = 0;
  std::size_t p = find_break(text, n);
  while (p < text.size()) {
    while (p < text.size() && is_break(text[p]))
      ++p;
    if (p == text.size())
      return;
    const std::size_t word = p;
    if (word - row_start > n) {
      if (text[word - 1] == '-') {
        text.insert(word, 1, '\n');
        p = word + 1;
        row_start = p;
      } else {
        text[word - 1] = '\n';
        row_start = word;
      }
    }
    p = find_break(text, p);
  }
}

} // namespace Labeling
} // namespace Wexo_ostrel
