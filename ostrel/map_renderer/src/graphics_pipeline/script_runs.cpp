// Script runs from ICU's script property and paired-bracket data.
#include "script_runs.h"

#include "text_chars.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Tells scripts that can start a run from the codes that merely join the run around them.
bool real_script(int s)
{
  return s != USCRIPT_COMMON && s != USCRIPT_INHERITED && s != USCRIPT_INVALID_CODE;
}

} // namespace

void script_runs(const std::vector<std::uint16_t>& text, std::vector<Script_run>& runs)
{
  runs.clear();
  const auto length = std::int32_t(text.size());
  const auto* units = reinterpret_cast<const UChar*>(text.data());
  // Open brackets waiting for their partner: the closing code point and the
  // run they opened in.
  struct Open {
    UChar32 closing;
    std::size_t run;
  };
  std::vector<Open> open;
  const Char_class* const table = char_table();
  Script_run current{0, 0, USCRIPT_COMMON};
  std::int32_t i = 0;
  while (i < length) {
    // U16_NEXT moves `i` past one or two units, so the character's start is kept for cutting runs.
    const std::int32_t at = i;
    UChar32 c;
    U16_NEXT(units, i, length, c);
    const auto cp = std::uint32_t(c);
    int script = cp < char_table_size ? table[cp].script : char_script(cp);
    const int bracket = cp < char_table_size ? table[cp].bracket : char_bracket_type(cp);
    if (bracket == U_BPT_CLOSE) {
      // Searches from the innermost opener. In "a(б)" the closing bracket takes Latin from run 0,
      // so the runs are "a(", "б" and ")".
      for (std::size_t k = open.size(); k-- > 0;) {
        if (open[k].closing == c) {
          const std::size_t run = open[k].run;
          const int opened = run < runs.size() ? runs[run].script : current.script;
          if (real_script(opened))
            script = opened;
          // Drops the matched opener and any unclosed ones inside it.
          open.resize(k);
          break;
        }
      }
    }
    if (real_script(script) && script != current.script) {
      // Leading neutral characters join the first real script: "12ab" is one Latin run.
      if (!real_script(current.script)) {
        current.script = script;
      } else {
        current.length = at - current.start;
        runs.push_back(current);
        current = Script_run{at, 0, script};
      }
    }
    // Recorded after any run change, so runs.size() is the index of the run holding the bracket.
    if (bracket == U_BPT_OPEN)
      open.push_back({u_getBidiPairedBracket(c), runs.size()});
  }
  // Empty text still yields one run, of length 0.
  current.length = length - current.start;
  if (current.length > 0 || runs.empty())
    runs.push_back(current);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
