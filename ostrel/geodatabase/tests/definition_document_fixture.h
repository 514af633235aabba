// Shared by the tests of definition documents: reading a committed
// document fixture, writing a definition as the catalog stores it, and
// comparing a document's element order with the one xmllint read from the
// fixture (data/definition_documents/element_order.txt).
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/xml_serialization_utilities.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace document_test {

inline std::string fixture(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/definition_documents/" + name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string stored_document(const Wexo_ostrel::Geodatabase::Item_definition& definition,
                                   bool with_namespaces = true)
{
  Wexo_ostrel::Geodatabase::Xml_writer writer;
  definition.write_(writer, with_namespaces);
  return std::string(writer.get_bytes(), writer.get_byte_len());
}

// The root and its children's names as xmllint listed them.
inline std::vector<std::string> xmllint_order(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/definition_documents/element_order.txt");
  for (std::string line; std::getline(in, line);) {
    std::stringstream words(line);
    std::string file;
    words >> file;
    if (file != name)
      continue;
    std::vector<std::string> order;
    for (std::string word; words >> word;)
      order.push_back(word);
    return order;
  }
  return {};
}

// The same list read with our reader.
inline std::vector<std::string> reader_order(const std::string& document)
{
  Wexo_ostrel::Geodatabase::Xml_reader reader;
  reader.load(document.data(), static_cast<int>(document.size()));
  std::vector<std::string> order{reader.get_current_element_name()};
  if (reader.move_to_inner()) {
    do
      order.push_back(reader.get_current_element_name());
    while (reader.move_next());
  }
  return order;
}

template <typename Definition>
Definition read_document(const std::string& document)
{
  Definition definition;
  Wexo_ostrel::Geodatabase::Xml_reader reader;
  reader.load(document.data(), static_cast<int>(document.size()));
  definition.read_(reader);
  return definition;
}

} // namespace document_test
