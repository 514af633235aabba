// Language tables of message texts.
#ifndef PE_SRC_ERRORS_MESSAGES_H
#define PE_SRC_ERRORS_MESSAGES_H

struct pe_message_entry {
  int number;
  const char *text;
};

struct pe_language_table {
  const char *name;
  const pe_message_entry *entries;  // ends with a negative number
  int count;
};

extern const pe_language_table pe_language_en;

#endif
