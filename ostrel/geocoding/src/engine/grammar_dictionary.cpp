// Filling the terminal and synonym dictionaries.
#include "engine/grammar_dictionary.h"

#include "engine/symbol_values.h"

namespace Wexo_ostrel {
namespace Geocoding {

void Terminal_dictionary::initialize(const Symbol& symbol)
{
  generate_symbol_values(
      symbol, [this](const std::wstring& text, const std::vector<const Symbol*>& values) {
        add_string(text.c_str(), values.empty() ? nullptr : values.back());
      });
  compact();
}

Synonym_dictionary::~Synonym_dictionary()
{
  for (Synonym* s : synonyms_)
    delete s;
}

Synonym* Synonym_dictionary::new_synonym(const std::wstring& text)
{
  if (synonyms_.size() == synonyms_.capacity())
    synonyms_.reserve(synonyms_.capacity() + 1000);
  auto owned = std::make_unique<Synonym>();
  owned->text = text;
  synonyms_.push_back(owned.get());
  return owned.release();
}

void Synonym_dictionary::add_synonym(const std::wstring& text)
{
  Synonym* s = new_synonym(text);
  if (current_group == nullptr) {
    current_group = s;
  } else {
    s->next = current_group->next;
    current_group->next = s;
  }
  add_string(text.c_str(), current_group);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
