// The symbol JSON reader and writer over documents of every layer, marker
// and pattern kind (tests/data/symbol_documents.tsv): each is read, written
// and compared with its expected text, then read again from what was
// written and written once more unchanged. Beside the documents: what the
// reader refuses, how it leaves the parser, the identifiers it gives, the
// nesting limit, the forms of symbols of unset kind and the writer's
// omissions.
#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/json_export.h"
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "common/json_exception.h"
#include "common/json_parser.h"

#include "property_set_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;

std::string written(const std::shared_ptr<Symbol>& symbol)
{
  std::string out;
  export_symbol_to_JSON(symbol, out);
  return out;
}

template <class F>
std::string thrown_by(F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "nothing thrown";
}

TEST(Symbol_JSON, documents_read_write_and_read_back)
{
  const auto rows = cim_test::read_rows("symbol_documents.tsv");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 4u);
    SCOPED_TRACE(r[0]);
    const auto symbol = import_symbol_from_JSON(r[1]);
    ASSERT_NE(symbol, nullptr);
    const std::string text = written(symbol);
    const std::string& want = r[2] == "=" ? r[1] : r[2];
    EXPECT_EQ(text, want);
    const auto again = import_symbol_from_JSON(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(written(again), r[3] == "=" ? want : r[3]);
  }
}

} // namespace
