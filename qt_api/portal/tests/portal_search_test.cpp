// Searching items, groups and users against the local test service: the
// parameters a search sends, paging from each recorded page (the query
// the service receives, or that nothing is sent), the sort carried to
// every page, the records of the results and a search refused while one
// runs.
#include "qt_api/portal.h"
#include "qt_api/portal_search.h"

#include "portal_recorded_answers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>

#include <functional>

namespace {

using Gavlin::Portal;
using Gavlin::PortalReadyState;
using Gavlin::PortalSearchGroups;
using Gavlin::PortalSearchItems;
using Gavlin::PortalSearchParameters;
using Gavlin::PortalSearchUsers;
using Gavlin::PortalSortOrder;
using Gavlin::ServiceError;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;
using portal_test::ends;
using portal_test::query_names;

// A page request as the paging tests make it. Query, start and limit are set even where they equal
// the defaults, since a value that was not set is not sent: page(11) asks for start=11 and num=10.
// The sort stays unset, so a test that needs one adds it to the returned copy.
PortalSearchParameters page(int start, int limit = 10)
{
  PortalSearchParameters parameters;
  parameters.setQuery(QStringLiteral("owner:ann"));
  parameters.setStart(start);
  parameters.setLimit(limit);
  return parameters;
}

// Each test gets a fresh service and portal with the recorded answers in place. A test that needs
// another answer calls route() again for the same path, and the later route then answers.
class Portal_search : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
    // portal that was not made. The portal comes last because it is given the address of the
    // started service.
    ASSERT_TRUE(service.start());
    const QVariantMap paged = portal_test::recorded("paged_answers.json");
    const QVariantMap other = portal_test::recorded("other_answers.json");
    // The recorded item pages are keyed by their start as text, such as "21", and the start of the
    // request chooses among them. A start without a recorded page gets an error answer.
    service.route(QStringLiteral("/sharing/rest/search"), portal_test::paged(paged.value("items").toMap()));
    service.route(QStringLiteral("/sharing/rest/community/groups"), portal_test::answer(other.value("groups")));
    service.route(QStringLiteral("/sharing/rest/community/users"), portal_test::answer(other.value("users")));
    portal = std::make_unique<Portal>(service.base_url(), nullptr);
  }

  // Only requests to the item search path, in the order sent, so requests to other paths do not
  // disturb the counts. The list reaches back to the last clear_log() and is a copy, so it has to
  // be called again after each further search.
  QList<Http_request> searches() const { return service.log_of(QStringLiteral("/sharing/rest/search")); }

  // Declared before the portal, and so destroyed after it: the portal does not outlive the service
  // it talks to.
  Local_service service;
  std::unique_ptr<Portal> portal;
};

TEST_F(Portal_search, parameters_send_only_what_was_set)
{
  // The getters report 1, 10 and Ascending although nothing was set. These are values for reading
  // only: the request below carries just "f", so "not set" has to stay distinct from "set to the
  // default".
  PortalSearchParameters none;
  EXPECT_EQ(none.start(), 1);
  EXPECT_EQ(none.limit(), 10);
  EXPECT_EQ(none.sortOrder(), PortalSortOrder::Ascending);
  PortalSearchItems search;
  search.setPortal(portal.get());
  search.searchItems(none);
  ASSERT_TRUE(ends(search));
  ASSERT_EQ(searches().size(), 1);
  EXPECT_EQ(searches().front().method, QByteArray("GET"));
  EXPECT_EQ(query_names(searches().front()), QStringList{"f"}) << "the portal's own defaults apply";

  PortalSearchParameters all;
  // Quotes, an ampersand and a plus sign have a meaning of their own in a URL. Left unencoded, the
  // ampersand would end "q" after title:"a and the plus could be read as a space, so the text must
  // come back exactly as it was set.
  all.setQuery(QStringLiteral("title:\"a&b\" +roads"));
  all.setStart(11);
  // 10 is also the default, yet "num" must now be sent, because it was set.
  all.setLimit(10);
  all.setSortField(QStringLiteral("title"));
  all.setSortOrder(PortalSortOrder::Descending);
  search.searchItems(all);
  ASSERT_TRUE(ends(search));
  // The log still holds the request of the first search, so the second one is at the back.
  const Http_request sent = searches().back();
  EXPECT_EQ(query_names(sent), (QStringList{"f", "num", "q", "sortField", "sortOrder", "start"}));
  EXPECT_EQ(sent.query_item("q"), QStringLiteral("title:\"a&b\" +roads"));
  EXPECT_EQ(sent.query_item("start"), QStringLiteral("11"));
  EXPECT_EQ(sent.query_item("num"), QStringLiteral("10"));
  EXPECT_EQ(sent.query_item("sortOrder"), QStringLiteral("desc"));
  EXPECT_EQ(sent.query_item("f"), QStringLiteral("json"));
}

// Needs no service and so is a plain TEST. GoogleTest does not let TEST and TEST_F share a suite
// name, hence a suite name of its own.
TEST(Portal_search_parameters, the_sort_order_reads_its_text_without_regard_to_case)
{
  struct Case {
    const char* stored;
    PortalSortOrder order;
  };
  // Text that names no known order, like "down" or the empty text, reads as Ascending instead of
  // failing.
  for (const Case& c : {Case{"DESC", PortalSortOrder::Descending}, Case{"desc", PortalSortOrder::Descending},
                        Case{"Asc", PortalSortOrder::Ascending}, Case{"down", PortalSortOrder::Ascending},
                        Case{"", PortalSortOrder::Ascending}}) {
    PortalSearchParameters parameters;
    parameters.fromJson(QStringLiteral(R"({"sortOrder":"%1"})").arg(QLatin1String(c.stored)));
    EXPECT_EQ(parameters.sortOrder(), c.order) << c.stored;
  }
  PortalSearchParameters written;
  written.setSortOrder(PortalSortOrder::Descending);
  // Writing is stricter than reading: the order is written in lower case whatever case was
  // accepted, and members that were not set are left out of the JSON.
  EXPECT_EQ(written.toJson(), QStringLiteral(R"({"sortOrder":"desc"})"));
  written.setSortOrder(PortalSortOrder::Ascending);
  EXPECT_EQ(written.toJson(), QStringLiteral(R"({"sortOrder":"asc"})"));
}

// From each recorded page (45 results, 10 a page) and from answers set by
// hand: the start the next or previous page asks for, 0 for nothing sent.
TEST_F(Portal_search, pages_follow_the_last_answer)
{
  // One paging step: "answer" brings a new search to its starting state, "next" picks the
  // direction, and "asked_start" is the start the service must see. Starts count from 1, which
  // leaves 0 free to mean that nothing is sent.
  struct Case {
    const char* name;
    std::function<void(PortalSearchItems&)> answer;
    bool next;
    int asked_start;
  };
  // Reaches the state by a real search. The inner lambda copies "start" because it runs after the
  // outer one has returned. A failed ASSERT leaves only this lambda, not the test that called it.
  auto searched = [](int start) {
    return [start](PortalSearchItems& search) {
      search.searchItems(page(start));
      ASSERT_TRUE(ends(search));
      ASSERT_EQ(search.readyState(), PortalReadyState::Complete);
    };
  };
  // Reaches the state through the setters, without a request. A "next" of 0 leaves nextStart
  // unset, which is not the same as setting it to 0.
  auto set = [](int start, int limit, int next) {
    return [=](PortalSearchItems& search) {
      search.setQuery(QStringLiteral("owner:ann"));
      search.setStart(start);
      search.setLimit(limit);
      if (next != 0)
        search.setNextStart(next);
    };
  };
  // Going back subtracts the page size from the start: 21 - 10 asks for 11. From start 5 that
  // gives -5, and 1 is asked for instead. From start 1 there is no page before, so nothing is
  // sent. Going on uses the answer's nextStart, where -1 marks the last page; an unset nextStart
  // sends nothing either.
  const Case cases[] = {
      {"page 1, next", searched(1), true, 11},
      {"page 1, previous", searched(1), false, 0},
      {"page 11, next", searched(11), true, 21},
      {"page 11, previous", searched(11), false, 1},
      {"page 21, next", searched(21), true, 31},
      {"page 21, previous", searched(21), false, 11},
      {"page 31, next", searched(31), true, 41},
      {"page 31, previous", searched(31), false, 21},
      {"page 41, next (-1)", searched(41), true, 0},
      {"page 41, previous", searched(41), false, 31},
      {"start 5, previous", set(5, 10, 0), false, 1},
      {"no nextStart, next", set(11, 10, 0), true, 0},
      {"before any search, next", [](PortalSearchItems&) {}, true, 0},
      {"before any search, previous", [](PortalSearchItems&) {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so no start or nextStart is carried over from the case before.
    PortalSearchItems search;
    search.setPortal(portal.get());
    c.answer(search);
    // Drops the request that "answer" may have made, so the log counts the paging step alone. The
    // spies are made after that search for the same reason, but before the step, because the
    // change to Loading is signalled during the call.
    service.clear_log();
    QSignalSpy states(&search, &PortalSearchItems::readyStateChanged);
    QSignalSpy errors(&search, &PortalSearchItems::requestError);
    if (c.next)
      search.searchNextItems();
    else
      search.searchPreviousItems();
    if (c.asked_start == 0) {
      // Sending moves to Loading at once: no signal means nothing went out.
      EXPECT_EQ(states.count(), 0);
      EXPECT_EQ(errors.count(), 0);
      EXPECT_TRUE(searches().isEmpty());
      continue;
    }
    ASSERT_TRUE(ends(search));
    ASSERT_EQ(searches().size(), 1);
    const Http_request sent = searches().front();
    EXPECT_EQ(sent.query_item("start"), QString::number(c.asked_start));
    EXPECT_EQ(sent.query_item("num"), QStringLiteral("10"));
    EXPECT_EQ(sent.query_item("q"), QStringLiteral("owner:ann"));
    // The start is the one from the answer that came back, so the object now stands on the new
    // page and a further step would count from there.
    EXPECT_EQ(search.start(), c.asked_start) << "the page asked for arrived";
  }
}

// The page before is worked out from the start and page size the answer
// gave, which a server may give at the ends of the int range: the previous
// page's start is clamped to what a start can be rather than overflowing.
TEST_F(Portal_search, the_page_before_an_answer_at_the_ends_of_the_int_range_is_a_valid_start)
{
  // Start and page size are both the largest int, so the page before works out as 2147483647 -
  // 2147483647 = 0. That is one below the lowest start, and 1 must be asked for.
  QVariantMap answer;
  answer.insert(QStringLiteral("query"), QStringLiteral("owner:ann"));
  answer.insert(QStringLiteral("start"), 2147483647);
  answer.insert(QStringLiteral("num"), 2147483647);
  answer.insert(QStringLiteral("nextStart"), -1);
  answer.insert(QStringLiteral("results"), QVariantList());
  service.route(QStringLiteral("/sharing/rest/search"), portal_test::answer(answer));
  PortalSearchItems search;
  search.setPortal(portal.get());
  // Page 1 is asked for but the answer names another start. The search takes over the answer's
  // start, and paging counts from that, not from the request. An empty result list still completes
  // the search.
  search.searchItems(page(1));
  ASSERT_TRUE(ends(search));
  ASSERT_EQ(search.readyState(), PortalReadyState::Complete);
  ASSERT_EQ(search.start(), 2147483647);
  service.clear_log();
  search.searchPreviousItems();
  ASSERT_TRUE(ends(search));
  ASSERT_EQ(searches().size(), 1);
  EXPECT_EQ(searches().front().query_item("start"), QStringLiteral("1"));
}

// A server that answers a page size below 1, or a next start that is not
// past the page's own, would have paging ask for the page just read (or one
// ahead of it) again and again: a caller paging until the last page would
// never reach it. Such a step is refused with "Invalid Response", nothing
// is sent, and the error ends the paging.
TEST_F(Portal_search, paging_from_an_answer_that_does_not_advance_is_refused)
{
  // The numbers are 64 bits wide here and go into the answer as they stand. "next" picks the
  // direction of the step, as in the cases above.
  struct Case {
    const char* name;
    qint64 start;
    qint64 num;
    qint64 next_start;
    bool next;
  };
  // Going back from 11 with page size 0 gives 11 again, and with -5 it gives 16, ahead of the
  // page. With 2147483647 and -1, or 2 and the smallest int, the difference no longer fits an int.
  // Going on is refused for a page size below 1 even if nextStart is ahead, as with start 1, size
  // 0 and nextStart 11. A nextStart of 0 is refused too, unlike -1, which is the ordinary mark of
  // the last page.
  const Case cases[] = {
      {"page size 0, next", 1, 0, 11, true},
      {"page size 0, previous", 11, 0, -1, false},
      {"negative page size, next", 11, -5, 21, true},
      {"negative page size, previous", 11, -5, -1, false},
      {"largest start, page size -1, previous", 2147483647, -1, -1, false},
      {"start 2, smallest page size, previous", 2, -2147483647 - 1, -1, false},
      {"next start the page's own", 11, 10, 11, true},
      {"next start behind the page", 21, 10, 11, true},
      {"next start 0", 1, 10, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantMap answer;
    answer.insert(QStringLiteral("query"), QStringLiteral("owner:ann"));
    answer.insert(QStringLiteral("start"), c.start);
    answer.insert(QStringLiteral("num"), c.num);
    answer.insert(QStringLiteral("nextStart"), c.next_start);
    answer.insert(QStringLiteral("results"), QVariantList());
    service.route(QStringLiteral("/sharing/rest/search"), portal_test::answer(answer));
    PortalSearchItems search;
    search.setPortal(portal.get());
    search.searchItems(page(1));
    ASSERT_TRUE(ends(search));
    // The odd numbers do not fail the search that brought them; its results stay readable. They
    // are judged only when a step is taken from them.
    ASSERT_EQ(search.readyState(), PortalReadyState::Complete);
    // A caller paging until there is no further page, as an application
    // lists a whole search: it must come to an end.
    QList<int> codes;
    QObject::connect(&search, &PortalSearchItems::requestError,
                     [&codes](const ServiceError& error) { codes.append(error.code()); });
    service.clear_log();
    // Four steps are the limit, so a search that kept asking for the same page would fail the
    // checks below instead of looping for ever. The first error ends the loop.
    for (int step = 0; step < 4 && codes.isEmpty(); ++step) {
      if (c.next)
        search.searchNextItems();
      else
        search.searchPreviousItems();
      // A refused step goes to Error without passing through Loading, so there is an answer to
      // wait for only when a request went out.
      if (search.readyState() == PortalReadyState::Loading) {
        ASSERT_TRUE(ends(search));
      }
    }
    EXPECT_TRUE(searches().isEmpty()) << "asked " << searches().size() << " times";
    // Exactly one error, with the code that an unreadable answer gives as well.
    EXPECT_EQ(codes, QList<int>{11});
    EXPECT_EQ(search.readyState(), PortalReadyState::Error);
  }
}

TEST_F(Portal_search, every_page_of_a_sorted_search_keeps_its_sort)
{
  PortalSearchItems search;
  search.setPortal(portal.get());
  // The sort is given once, with the first page. The three steps after it pass no parameters, so
  // the search itself has to remember the sort.
  PortalSearchParameters first = page(1);
  first.setSortField(QStringLiteral("modified"));
  first.setSortOrder(PortalSortOrder::Descending);
  search.searchItems(first);
  ASSERT_TRUE(ends(search));
  search.searchNextItems();
  ASSERT_TRUE(ends(search));
  search.searchNextItems();
  ASSERT_TRUE(ends(search));
  search.searchPreviousItems();
  ASSERT_TRUE(ends(search));
  // The first search, two steps on and one back. The log is not cleared in between, so it shows
  // the whole path 1, 11, 21 and back to 11.
  ASSERT_EQ(searches().size(), 4);
  QStringList starts;
  for (const Http_request& sent : searches()) {
    starts.append(sent.query_item("start"));
    EXPECT_EQ(sent.query_item("sortField"), QStringLiteral("modified"));
    EXPECT_EQ(sent.query_item("sortOrder"), QStringLiteral("desc"));
  }
  EXPECT_EQ(starts, (QStringList{"1", "11", "21", "11"}));
}

TEST_F(Portal_search, results_are_records_in_answer_order_with_their_thumbnails)
{
  portal->setToken(QStringLiteral("T0K"));
  PortalSearchGroups groups;
  groups.setPortal(portal.get());
  // No query is set, yet query() below reads "maps": after a search it holds what the answer gave.
  groups.searchGroups(PortalSearchParameters());
  ASSERT_TRUE(ends(groups));
  ASSERT_EQ(groups.readyState(), PortalReadyState::Complete);
  const QList<Gavlin::PortalGroupInfo> found = groups.results();
  // A fatal check, because the loop below indexes three records.
  ASSERT_EQ(found.size(), 3);
  const char* ids[] = {"g1", "g2", "g3"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(found[i].groupId(), QLatin1String(ids[i]));
    // Only the path is compared, so whatever query the link carries does not matter. arg() with
    // two texts fills both places in one pass, so a percent sign in the first text is not taken
    // for a place to fill.
    EXPECT_EQ(found[i].thumbnailUrl().path(),
              QStringLiteral("/sharing/rest/community/groups/%1/info/%2").arg(ids[i], found[i].thumbnail()));
  }
  EXPECT_EQ(groups.totalResults(), 3);
  EXPECT_EQ(groups.nextStart(), -1);
  EXPECT_EQ(groups.query(), QStringLiteral("maps"));

  PortalSearchUsers users;
  users.setPortal(portal.get());
  users.searchUsers(PortalSearchParameters());
  ASSERT_TRUE(ends(users));
  ASSERT_EQ(users.results().size(), 2);
  EXPECT_EQ(users.results()[0].username(), QStringLiteral("ann"));
  EXPECT_EQ(users.results()[0].thumbnailUrl().path(), QStringLiteral("/sharing/rest/community/users/ann/info/ann.png"));
  // Reading the records and their thumbnail links added no request after the users search.
  EXPECT_EQ(service.log().back().path, QStringLiteral("/sharing/rest/community/users"));

  PortalSearchItems items;
  items.setPortal(portal.get());
  // The last page is a short one: items 41 to 45 make 5 results, so the record at index 4 is
  // item45.
  items.searchItems(page(41));
  ASSERT_TRUE(ends(items));
  ASSERT_EQ(items.results().size(), 5);
  EXPECT_EQ(items.results()[4].itemId(), QStringLiteral("item45"));
  EXPECT_FALSE(items.results()[4].thumbnailUrl().isEmpty());
  EXPECT_EQ(items.totalResults(), 45);
}

TEST_F(Portal_search, each_result_holds_only_the_members_its_own_answer_gave)
{
  // Neighbouring records that differ: a member or a thumbnail of one must
  // not show up in the next.
  service.route(QStringLiteral("/sharing/rest/search"),
                Http_response::json(R"({"total":3,"start":1,"num":10,"nextStart":-1,"results":[)"
                                    R"({"id":"a1","owner":"ann","snippet":"first","thumbnail":"thumbnail/a.png"},)"
                                    R"({"id":"a2","owner":"bob"},)"
                                    R"({"id":"a3","thumbnail":"b.png"}]})"));
  PortalSearchItems search;
  search.setPortal(portal.get());
  search.searchItems(page(1));
  ASSERT_TRUE(ends(search));
  const QList<Gavlin::PortalItemInfo> found = search.results();
  ASSERT_EQ(found.size(), 3);
  // The thumbnail's own folder is kept after "info/": "thumbnail/a.png" ends in
  // info/thumbnail/a.png, while the plain "b.png" of the third record ends in info/b.png.
  EXPECT_EQ(found[0].thumbnailUrl().path(), QStringLiteral("/sharing/rest/content/items/a1/info/thumbnail/a.png"));
  EXPECT_EQ(found[0].toVariantMap().value(QStringLiteral("snippet")), QVariant(QStringLiteral("first")));
  EXPECT_EQ(found[1].owner(), QStringLiteral("bob"));
  EXPECT_TRUE(found[1].thumbnailUrl().isEmpty());
  // A member the answer did not give must be absent from the map, not present with an empty value.
  // The record before this one has both members, so a leftover would show here.
  EXPECT_FALSE(found[1].toVariantMap().contains(QStringLiteral("snippet")));
  EXPECT_FALSE(found[1].toVariantMap().contains(QStringLiteral("thumbnail")));
  EXPECT_TRUE(found[2].owner().isEmpty());
  EXPECT_EQ(found[2].thumbnailUrl().path(), QStringLiteral("/sharing/rest/content/items/a3/info/b.png"));
}

TEST_F(Portal_search, a_page_of_results_reads_as_its_answer_through_every_reader)
{
  // However the answer is read (its map, its JSON, the list member, each
  // record), the results are the answer's objects with their links: members
  // out of order or repeated, nested values and elements that are no object
  // included (that one reads as an empty record).
  const struct {
    const char* label;
    const char* results;
  } answers[] = {
      {"records only", R"([{"title":"T","id":"a1","tags":["x","y"],"thumbnail":"t/a.png","id":"a1b"},)"
                       R"({"id":"a2","extent":[[1,2],[3,4]],"owner":{"name":"ann"}},{}])"},
      {"an element that is no record", R"([{"id":"a1","thumbnail":"t/a.png"},"text",{"id":"a2"}])"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.label);
    const QByteArray body = QByteArray(R"({"total":3,"start":1,"num":10,"nextStart":-1,"results":)") + a.results + "}";
    service.route(QStringLiteral("/sharing/rest/search"), Http_response::json(body));
    PortalSearchItems search;
    search.setPortal(portal.get());
    search.searchItems(page(1));
    ASSERT_TRUE(ends(search));
    // The expected records are parsed by Qt from the very bytes the service sends, independently
    // of the search classes.
    const QVariantList answered = QJsonDocument::fromJson(body).object().value("results").toVariant().toList();

    // The answer's records, each with the link of its thumbnail when it
    // has one, as the portal client's records hold them.
    const auto expect_records = [&](const QVariant& read, const char* reader) {
      SCOPED_TRACE(reader);
      // Checked before toList(), which gives an empty list for a value it cannot convert and would
      // hide the wrong type.
      ASSERT_EQ(read.type(), QVariant::List);
      const QVariantList records = read.toList();
      ASSERT_EQ(records.size(), answered.size());
      for (int r = 0; r < records.size(); ++r) {
        // An element that is no object is an empty record.
        QVariantMap record = records[r].toMap();
        const QVariantMap given = answered[r].toMap();
        ASSERT_TRUE(record.contains(QStringLiteral("thumbnailUrl"))) << r;
        // A link read through JSON arrives as text and one read from a map may be a URL; toUrl()
        // takes either, so one check serves all readers.
        const QString link = record.take(QStringLiteral("thumbnailUrl")).toUrl().toString();
        EXPECT_EQ(record, given) << r;
        EXPECT_EQ(link, given.contains("thumbnail")
                            ? service.url("/sharing/rest/content/items/" + given.value("id").toString() + "/info/" +
                                          given.value("thumbnail").toString())
                            : QString())
            << r;
      }
    };
    const Gavlin::PortalRestValue& values = search.responseValues();
    expect_records(values.toVariantMap().value(QStringLiteral("results")), "the answer's map");
    expect_records(values[QStringLiteral("results")].toVariant(), "the member");
    expect_records(QJsonDocument::fromJson(values.toJson().toUtf8()).object().value("results").toVariant(),
                   "the answer's JSON");
    expect_records(QJsonDocument::fromJson(values[QStringLiteral("results")].toJson().toUtf8()).array().toVariantList(),
                   "the member's JSON");
    Gavlin::PortalRestValue copied;
    copied.fromRestValue(values);
    expect_records(copied.toVariantMap().value(QStringLiteral("results")), "a copy of the answer");
    // The member is still filled after all these reads and the copy: reading does not use it up.
    EXPECT_FALSE(values[QStringLiteral("results")].isEmpty());

    QVariantList from_records;
    for (const Gavlin::PortalItemInfo& record : search.results())
      from_records.append(record.toVariant());
    expect_records(from_records, "the records");

    // A record written after it was handed out is the caller's own.
    QList<Gavlin::PortalItemInfo> found = search.results();
    // In the first answer the search must still give "T" after this, and in the second, whose
    // first record has no title, an empty text.
    found[0].setTitle(QStringLiteral("changed"));
    EXPECT_EQ(search.results()[0].title(), answered[0].toMap().value("title").toString());
    EXPECT_EQ(found[0].title(), QStringLiteral("changed"));
  }
}

TEST_F(Portal_search, a_thumbnail_name_with_a_dot_segment_reads_as_no_url_however_it_is_read)
{
  // A result's link is only checked when it is read: read as a URL, a
  // text or the record's JSON, it must still be the empty URL a record
  // without a usable thumbnail holds.
  service.route(QStringLiteral("/sharing/rest/search"),
                Http_response::json(R"({"total":3,"start":1,"num":10,"nextStart":-1,"results":[)"
                                    R"({"id":"a1","thumbnail":"../../portals/self"},)"
                                    R"({"id":"a2","thumbnail":"thumbnail/."},)"
                                    R"({"id":"..","thumbnail":"t.png"}]})"));
  PortalSearchItems search;
  search.setPortal(portal.get());
  search.searchItems(page(1));
  ASSERT_TRUE(ends(search));
  const QList<Gavlin::PortalItemInfo> found = search.results();
  ASSERT_EQ(found.size(), 3);
  for (const Gavlin::PortalItemInfo& record : found) {
    SCOPED_TRACE(record.itemId().toStdString() + " " + record.thumbnail().toStdString());
    // The same id and thumbnail name with a link set empty by hand: the record's JSON must equal
    // this one's, so the member stays in place and only its value is empty. Resolved,
    // items/a1/info/../../portals/self would become items/portals/self, outside the record's own
    // path; an id of ".." leads out in the same way.
    Gavlin::PortalItemInfo without;
    without.setItemId(record.itemId());
    without.setThumbnail(record.thumbnail());
    without.setThumbnailUrl(QUrl());
    EXPECT_TRUE(record.thumbnailUrl().isEmpty());
    EXPECT_TRUE(record.item(QStringLiteral("thumbnailUrl")).toString().isEmpty());
    EXPECT_EQ(record.toJson(), without.toJson());
  }
}

TEST_F(Portal_search, a_page_that_fails_leaves_nothing_of_the_page_before)
{
  const struct {
    const char* name;
    QByteArray body;
    int code;
  } cases[] = {
      {"unreadable", R"({"total":45,"results":[{"id":)", 11},
      {"error answer", R"({"error":{"code":400,"message":"Bad","details":["no such page"]}})", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again on every pass, because the pass before left its failing answer on this path.
    service.route(QStringLiteral("/sharing/rest/search"),
                  portal_test::paged(portal_test::recorded("paged_answers.json").value("items").toMap()));
    PortalSearchItems search;
    search.setPortal(portal.get());
    // Connected before the first search, so the single code expected at the end also shows that
    // the good page raised no error.
    QList<int> codes;
    QObject::connect(&search, &PortalSearchItems::requestError,
                     [&codes](const ServiceError& error) { codes.append(error.code()); });
    search.searchItems(page(1));
    ASSERT_TRUE(ends(search));
    // The page must really hold records first, or the empty list after the failure would prove
    // nothing.
    ASSERT_EQ(search.results().size(), 10);

    service.route(QStringLiteral("/sharing/rest/search"), Http_response::json(c.body));
    search.searchNextItems();
    ASSERT_TRUE(ends(search));
    EXPECT_EQ(search.readyState(), PortalReadyState::Error);
    // An answer that cannot be read gives the search's own code 11, while an error the service
    // reports keeps its code, here 400.
    EXPECT_EQ(codes, QList<int>{c.code});
    EXPECT_TRUE(search.results().isEmpty());
    // Back to -1, "not known", and not the 45 of the page before; the unreadable answer also names
    // 45 before it breaks off, and that must not be taken over either.
    EXPECT_EQ(search.totalResults(), -1);
    EXPECT_EQ(search.nextStart(), -1);
  }
}

TEST_F(Portal_search, a_search_while_one_runs_is_refused_and_the_first_goes_on)
{
  // The delay keeps the first search running while the second is tried. Each request gets the page
  // that starts at 21, whatever it asks for, so the number of requests is what shows that the
  // second was not sent.
  service.route(QStringLiteral("/sharing/rest/search"), [](const Http_request&) {
    Http_response slow =
        portal_test::answer(portal_test::recorded("paged_answers.json").value("items").toMap().value("21"));
    slow.delay_ms = 200;
    return slow;
  });
  PortalSearchItems search;
  search.setPortal(portal.get());
  QList<int> codes;
  QObject::connect(&search, &PortalSearchItems::requestError,
                   [&codes](const ServiceError& error) { codes.append(error.code()); });
  search.searchItems(page(21));
  search.searchItems(page(1));
  // Checked before any events are handled: the refusal is signalled during the call itself.
  EXPECT_EQ(codes, QList<int>{10});
  ASSERT_TRUE(gavlin_test::wait_with_events("the first search ends",
                                            [&search] { return search.readyState() == PortalReadyState::Complete; }));
  // The refused call asked for start 1. Neither its parameters nor its error may disturb the
  // running search, which ends Complete on its own page.
  EXPECT_EQ(search.start(), 21);
  EXPECT_EQ(search.results().size(), 10);
  EXPECT_EQ(searches().size(), 1);
  EXPECT_EQ(codes, QList<int>{10});
}

TEST_F(Portal_search, a_search_without_portal_or_after_a_failure_sends_nothing)
{
  PortalSearchItems search;
  QList<int> codes;
  QObject::connect(&search, &PortalSearchItems::requestError,
                   [&codes](const ServiceError& error) { codes.append(error.code()); });
  // Without a portal the error is raised during the call, so there is nothing to wait for. The
  // same object can search once it has been given a portal.
  search.searchItems(page(1));
  EXPECT_EQ(codes, QList<int>{2});

  search.setPortal(portal.get());
  search.searchItems(page(7)); // no such recorded page: the portal answers an error
  ASSERT_TRUE(ends(search));
  EXPECT_EQ(search.readyState(), PortalReadyState::Error);
  // The failed search did send a request; only what the two steps add may count.
  service.clear_log();
  search.searchNextItems();
  search.searchPreviousItems();
  // The whole log is looked at, not just the item searches, so a request to any path would be
  // noticed.
  EXPECT_TRUE(service.log().isEmpty());
}

} // namespace
