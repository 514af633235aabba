// Reads a JSON document, walks it with the pull parser, writes it back with
// the checked writer and reports how long each step took.
//
//   json_roundtrip <input.json> [output.json]
//
// Without an output file the compact JSON goes to standard output and the
// report to standard error.
#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

using namespace Wexo_ostrel::Common;

namespace {

using Clock = std::chrono::steady_clock;

// The clock is monotonic, so a change of the system time during a run cannot distort a
// measurement.
double milliseconds_since(Clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Counts gathered while copying. For {"a":[1,2]} they are 7 tokens, 0 strings, 2 numbers and depth
// 2: brackets and field names count as tokens, but a field name is not counted as a string.
struct Walk {
  std::size_t tokens = 0;
  std::size_t strings = 0;
  std::size_t numbers = 0;
  std::size_t max_depth = 0;
};

// Copies every token of the parser to the writer.
Walk copy_tokens(JSON_parser& parser, JSON_string_writer& writer)
{
  // Tokens are forwarded in the order they arrive, which is what keeps the writer's nesting and
  // name-value pairing in step with the parser.
  Walk walk;
  std::size_t depth = 0;
  for (auto t = parser.next_token(); t != JSON_parser::no_token; t = parser.next_token()) {
    ++walk.tokens;
    switch (t) {
    case JSON_parser::start_object:
      writer.start_object();
      // The depth goes up before the comparison, so an outermost object or array counts as depth
      // 1.
      walk.max_depth = std::max(walk.max_depth, ++depth);
      break;
    case JSON_parser::start_array:
      writer.start_array();
      walk.max_depth = std::max(walk.max_depth, ++depth);
      break;
    case JSON_parser::end_object:
      writer.end_object();
      --depth;
      break;
    case JSON_parser::end_array:
      writer.end_array();
      --depth;
      break;
    case JSON_parser::field_name:
      writer.add_field_name(parser.current_string());
      break;
    case JSON_parser::value_string:
      writer.add_string(parser.current_string());
      ++walk.strings;
      break;
    case JSON_parser::value_int32:
      // Each number kind keeps its own getter and writer call. Sending 64-bit integers through a
      // double would lose digits beyond 2^53.
      writer.add_int32(parser.current_int32_value());
      ++walk.numbers;
      break;
    case JSON_parser::value_int64:
      writer.add_int64(parser.current_int64_value());
      ++walk.numbers;
      break;
    case JSON_parser::value_double:
      writer.add_double(parser.current_double_value());
      ++walk.numbers;
      break;
    case JSON_parser::value_true:
      writer.add_bool(true);
      break;
    case JSON_parser::value_false:
      writer.add_bool(false);
      break;
    default:
      // Whatever has no case above is written as null, so a token kind added to the parser needs
      // its own case here.
      writer.add_null();
      break;
    }
  }
  return walk;
}

} // namespace

// Returns 2 for a wrong argument count, and 1 when a file cannot be opened or written, the JSON is
// rejected, or the token counts differ.
int main(int argc, char** argv)
{
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <input.json> [output.json]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Built before any clock starts, so reading the file is in neither timing. Both timed parsers
  // are given this same text.
  auto text = std::make_shared<const std::string>(buffer.str());

  try {
    // Tokens only: how fast a reader finds its way through the document.
    auto start = Clock::now();
    JSON_parser scan(text);
    std::size_t tokens = 0;
    // The count is kept as the reference for the re-read of the output further down.
    while (scan.next_token() != JSON_parser::no_token)
      ++tokens;
    const double scan_ms = milliseconds_since(start);

    // Every value converted and written back.
    start = Clock::now();
    JSON_parser parser(text);
    JSON_string_writer writer;
    // The input size serves as an estimate of the output size; the result may be shorter, for
    // example when the input has indentation.
    writer.reserve(text->size());
    const Walk walk = copy_tokens(parser, writer);
    std::string output;
    writer.move_JSON_to_string(output);
    // Taken after the text has left the writer, so the figure covers parsing, converting and
    // writing, but no file output.
    const double copy_ms = milliseconds_since(start);

    // The written text reads back to the same tokens.
    JSON_parser check(output);
    // Runs outside both timings. The comparison is by number of tokens, not by their values.
    std::size_t check_tokens = 0;
    while (check.next_token() != JSON_parser::no_token)
      ++check_tokens;

    // Standard output carries the JSON unless an output file is named, so the report starts out on
    // standard error and moves only once that file is written.
    std::FILE* report = stderr;
    if (argc == 3) {
      std::ofstream out(argv[2], std::ios::binary);
      out << output << '\n';
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
      }
      report = stdout;
    } else {
      std::cout << output << '\n';
      std::cout.flush();
    }
    std::fprintf(report, "input:  %zu bytes, %zu tokens (%zu strings, %zu numbers), depth %zu\n",
                 text->size(), walk.tokens, walk.strings, walk.numbers, walk.max_depth);
    // The size is that of the JSON alone, without the newline added when it is written out.
    std::fprintf(report, "output: %zu bytes, re-read: %zu tokens (%s)\n", output.size(),
                 check_tokens, check_tokens == tokens ? "same" : "DIFFERENT");
    std::fprintf(report, "tokenize:        %8.3f ms\n", scan_ms);
    std::fprintf(report, "parse and write: %8.3f ms\n", copy_ms);
    return check_tokens == tokens ? 0 : 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s %s (code %d)\n", argv[1], e.what(), e.message(), e.code());
    return 1;
  }
}
