// The candidates reply read straight from its text against the same reply
// read as a variant map, the way every reply was read before: the results
// must be the same field for field, and a reply the walk cannot take whole
// (an error, text the variant reader stops on) must be left to that way.
#include "candidates_reply_support.h"

#include "qt_api/torvik_runtime.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;

using namespace candidates_reply_test;

namespace {

// One reply and what both steps of the reader must say of it. The two flags part only for "{}":
// read() finds no members and answers false, yet the reply is still taken, with no results.
struct Reply_case {
  const char* name;
  QByteArray reply;
  const char* list;
  bool plain_result; // what read() says: read whole, members, no error
  bool taken;
};

} // namespace

// Each case runs the reply through the reader and, where it is taken, through the variant map as
// well, then compares the two. The expected fields are therefore not written out: a new case needs
// only its text, its list name and the two flags.
TEST(Candidates_reply_reader, reads_what_the_variant_map_gives)
{
  TorvikRuntime::initialize();
  // Built from the depth limit itself, so that it stays eight levels too deep if the limit
  // changes.
  const QByteArray deep = QByteArray(max_json_depth + 8, '[') + QByteArray(max_json_depth + 8, ']');
  // Several numbers sit at the edge of a type: 4294967395 is 2^32 + 99, which would pass for a
  // score of 99 if cut to 32 bits; 2147483647 is the largest 32-bit int, and 9007199254740993 is
  // 2^53 + 1, which no double holds. In the first case with a byte order mark, the literal must
  // end right after \xBF, since the "ca" of "candidates" would otherwise be read as more digits of
  // that escape.
  const Reply_case cases[] = {
      {"every kind of attribute",
       R"({"spatialReference":{"wkid":4326},"candidates":[{"address":"1 Main","location":{"x":10.25,"y":-60},)"
       R"("score":99,"attributes":{"B":"two","A":1.5,"C":null,"D":true,"E":12345678901234,"F":{"g":1},"H":[1]}}]})",
       "candidates", true, true},
      {"later members replace earlier ones",
       R"({"candidates":[{"address":"a","address":"b","score":1,"score":2,"attributes":{"K":"1"},)"
       R"("attributes":{"L":"2"},"location":{"x":1,"y":2},"location":{"x":3,"y":4}}]})",
       "candidates", true, true},
      {"attribute keys out of order and repeated", R"({"candidates":[{"attributes":{"B":"1","A":"2","B":"3"}}]})",
       "candidates", true, true},
      {"repeated attribute values change between candidates",
       R"({"candidates":[{"attributes":{"A":"x","B":"x"}},{"attributes":{"A":"y","B":"x"}},)"
       R"({"attributes":{"A":"x","B":"y"}}]})",
       "candidates", true, true},
      {"locations that are no plain pair",
       R"({"candidates":[{"address":"yx","location":{"y":2,"x":1}},{"address":"text x","location":{"x":"1","y":2}},)"
       R"({"address":"twice x","location":{"x":1,"x":5,"y":2}},{"address":"empty","location":{}},)"
       R"({"address":"no object","location":"here"},{"address":"with sr","location":{"x":1,"y":2,)"
       R"("spatialReference":{"wkid":3857}}},{"address":"null y","location":{"x":1,"y":null}},)"
       R"({"address":"big","location":{"x":9007199254740993,"y":-2147483649}}]})",
       "candidates", true, true},
      {"scores no int holds",
       R"({"candidates":[{"address":"a","score":4294967395},{"address":"b","score":-3e9},)"
       R"({"address":"c","score":1e300},{"address":"d","score":2147483647}]})",
       "candidates", true, true},
      {"a location replaced by no object", R"({"candidates":[{"address":"a","location":{"x":1,"y":2},"location":7}]})",
       "candidates", true, true},
      {"attributes that are no object",
       R"({"candidates":[{"address":"list","attributes":[1,2]},{"address":"empty","attributes":{}},)"
       R"({"address":"text","attributes":"x"}]})",
       "candidates", true, true},
      {"elements that make no result", R"({"candidates":[17,"s",[],{},null,{"unknown":1},{"address":"kept"}]})",
       "candidates", true, true},
      {"a later list replaces the first", R"({"candidates":[{"address":"a"}],"candidates":[{"address":"b"}]})",
       "candidates", true, true},
      {"a later member that is no list", R"({"candidates":[{"address":"a"}],"candidates":5})", "candidates", true,
       true},
      {"reference after the list and of a candidate",
       R"({"candidates":[{"address":"a","spatialReference":{"wkid":3857}}],"spatialReference":{"wkid":4326}})",
       "candidates", true, true},
      {"escaped names and texts",
       R"({"cand\u0069dates":[{"addr\u0065ss":"a\"b\\c","attributes":{"N\u00e4me":"v\u00e4l","Na\u0308me":"x"}}]})",
       "candidates", true, true},
      {"find locations",
       R"({"spatialReference":{"wkid":4326},"locations":[{"name":"Town Hall","extent":{"xmin":9,"ymin":59,)"
       R"("xmax":11,"ymax":61},"feature":{"geometry":{"x":10,"y":60},"attributes":{"Score":100,"Addr":"x"}}},)"
       R"({"name":"Own score","score":7,"feature":{"attributes":{"Score":100}},"attributes":{"Z":"z"}}]})",
       "locations", true, true},
      {"no members", "{}", "candidates", false, true},
      {"members beside the list", R"({"other":{"a":[1,{"b":2}]},"candidates":[]})", "candidates", true, true},
      {"an error", R"({"candidates":[{"address":"a"}],"error":{"code":500,"message":"m"}})", "candidates", false,
       false},
      {"an escaped error name", R"({"candidates":[],"\u0065rror":{"code":498}})", "candidates", false, false},
      // A byte order mark that starts a name, escaped or not, is the name's
      // first character: these names are not the list's, the address's or
      // the error's.
      {"names that begin with a byte order mark",
       "{\"\xEF\xBB\xBF"
       R"(candidates":[{"\ufeffaddress":"a","attributes":{"\ufeffA":"1"}}]})",
       "candidates", true, true},
      {"attribute names that begin with a byte order mark",
       "{\"candidates\":[{\"address\":\"a\",\"attributes\":{\"\xEF\xBB\xBFL\":\"2\",\"K\":\"1\"}},"
       R"({"address":"b","attributes":{"\ufeffL":"3"}}]})",
       "candidates", true, true},
      {"an error name that begins with a byte order mark", R"({"candidates":[],"\ufefferror":{"code":498}})",
       "candidates", true, true},
      {"too deep after the list", R"({"candidates":[{"address":"a"}],"more":)" + deep + "}", "candidates", false,
       false},
      {"too deep in an attribute", R"({"candidates":[{"address":"a","attributes":{"A":)" + deep + "}}]}", "candidates",
       false, false},
      {"cut short", R"({"candidates":[{"address":"a"})", "candidates", false, false},
      {"no object", R"([{"address":"a"}])", "candidates", false, false},
      {"a value where a name stands", R"({"candidates":[{"address":"a",5}]})", "candidates", false, false},
  };
  for (const Reply_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, so that nothing read from one reply can reach the next; the list
    // name is fixed when it is made.
    Candidates_reply_reader reader(c.list);
    EXPECT_EQ(reader.read(c.reply), c.plain_result);
    const Taken taken = take(reader, c.reply);
    // This one ends the whole test when it fails, so the cases after it do not run; the other
    // checks let the loop go on.
    ASSERT_EQ(taken.taken, c.taken);
    // A reply that is left has no results to compare. Service_locator_impl::fetch_candidates reads
    // such a reply through its variant map.
    if (!taken.taken)
      continue;
    // Filled by variant_way on the next line, so it may be compared only after that call.
    QVariantMap reference;
    EXPECT_EQ(taken.results, variant_way(c.reply, QString::fromLatin1(c.list), reference));
    EXPECT_EQ(taken.reference, reference);
  }
}

// A reader may be given several answers before the exchange ends, and fetch_candidates then asks
// it for the bytes it got back. The results must belong to those bytes, whatever was read before
// them and in whatever order.
TEST(Candidates_reply_reader, hands_over_the_results_of_the_bytes_asked_for)
{
  TorvikRuntime::initialize();
  // The two good replies share no field but the address: this one has a location and a score, the
  // next has attributes and a reference. Anything carried over from one to the other would show in
  // the result's text.
  const QByteArray first = R"({"candidates":[{"address":"first","location":{"x":1,"y":2},"score":90}]})";
  const QByteArray second =
      R"({"spatialReference":{"wkid":4326},"candidates":[{"address":"second","attributes":{"A":"1"}}]})";
  const QByteArray failed = R"({"error":{"code":498,"message":"Invalid token."}})";
  // One exchange: the answers the reader sees, the bytes it is then asked for, and the results as
  // texts.
  struct Turn {
    const char* name;
    QList<QByteArray> read; // answers of the exchange, in turn
    QByteArray ended_with;
    QStringList results; // empty: not taken
  };
  // In the texts, a candidate without a score shows 0 and one without a location shows "-", so the
  // second reply gives "second|0|-|" and then its attribute as "A=1;". The last two turns read the
  // same answers and differ only in the bytes asked for: the error read last must not spoil the
  // first answer, nor may the first answer stand in for the error.
  const Turn turns[] = {
      {"the answer read", {first}, first, {"first|90|1,2|||-1"}},
      {"nothing read", {}, second, {"second|0|-||A=1;|-1"}},
      {"another answer read", {first}, second, {"second|0|-||A=1;|-1"}},
      {"an error read after the answer", {first, failed}, first, {"first|90|1,2|||-1"}},
      {"the error the exchange ended with", {first, failed}, failed, {}},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.name);
    // One reader for the whole turn, as what earlier answers leave in it is what is being tested.
    Candidates_reply_reader reader("candidates");
    // Runs no times for "nothing read", so there take() gets bytes the reader has never seen.
    for (const QByteArray& answer : t.read)
      reader.read(answer);
    const Taken taken = take(reader, t.ended_with);
    // An empty list can stand for "not taken" because both good replies hold one candidate. A
    // reply that is taken but has no candidates cannot be written as a turn.
    EXPECT_EQ(taken.taken, !t.results.isEmpty());
    EXPECT_EQ(taken.results, t.results);
    // Taken once: asked again, the same bytes are read again alike.
    EXPECT_EQ(take(reader, t.ended_with).results, t.results);
  }
}
