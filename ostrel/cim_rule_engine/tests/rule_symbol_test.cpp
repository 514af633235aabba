// A symbol piece keeps its text and its labels, copied, in the order added.
#include "cim_rule_engine/rule_symbol.h"

#include <gtest/gtest.h>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;

TEST(Cim_rule_symbol, keeps_its_text_and_labels_in_order)
{
  rule::Cim_rule_symbol symbol;
  // A new piece has an empty symbol text and no labels, not an error.
  EXPECT_EQ(symbol.main_symbol_str(), "");
  EXPECT_TRUE(symbol.labels().empty());
  symbol.set_main_symbol_str(R"({"type":"CIMPointSymbol"})");
  // The values are given in the order label_id, symbol_json, expression, placement_json, text; the
  // checks below would catch two fields changing places.
  rule::Cim_rule_symbol::Label label{"3", R"({"type":"CIMTextSymbol"})", "[uniqueDesignation]",
                                     "{}", "A1"};
  symbol.add_label(label);
  label.label_id = "1"; // the piece holds its own copy
  label.text = "B2";
  symbol.add_label(label);
  EXPECT_EQ(symbol.main_symbol_str(), R"({"type":"CIMPointSymbol"})");
  ASSERT_EQ(symbol.labels().size(), 2u);
  // The ids were added as "3" and then "1", so a list sorted by id would fail here.
  EXPECT_EQ(symbol.labels()[0].label_id, "3");
  EXPECT_EQ(symbol.labels()[0].text, "A1");
  EXPECT_EQ(symbol.labels()[0].symbol_json, R"({"type":"CIMTextSymbol"})");
  EXPECT_EQ(symbol.labels()[0].expression, "[uniqueDesignation]");
  EXPECT_EQ(symbol.labels()[0].placement_json, "{}");
  EXPECT_EQ(symbol.labels()[1].label_id, "1");
  EXPECT_EQ(symbol.labels()[1].text, "B2");
}

} // namespace
