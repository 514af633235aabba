// NTv2 grid files synthesized in every layout: header reading and repairs,
// linking, validation texts and codes, extent trimming, the grid reader,
// writer, listing and dump, and the checks on untrusted headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "grid_files.h"
#include "grids/ntv2_file.h"

namespace {

using pe_test::Data_home;
using pe_test::file_bytes;
using pe_test::Ntv2_file;
using pe_test::Ntv2_subgrid;
using pe_test::text_of;

constexpr double kDeg = 0.017453292519943295;

// An opened file, closed at scope end.
struct Opened {
  // Null when the file could not be opened; the tests pass it on to calls that report this by a
  // code.
  pe_ntv2_t *h;
  explicit Opened(const std::string &path) : h(pe_ntv2_open(path.c_str(), 0)) {}
  ~Opened() { pe_ntv2_close(h); }
};

std::string save(const Data_home &home, const Ntv2_file &f, const std::string &name = "tree") {
  const std::string path = home.path("ntv2", name + ".gsb");
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A file that was
  // not written then shows up in the test when it is opened.
  EXPECT_TRUE(f.bytes().save(path));
  return path;
}

pe_gcs_extent_t degrees(double w, double s, double e, double n) { return {w, s, e, n, 0.0, kDeg}; }

// The same tree is written in four layouts, native or swapped and with padded or 12-byte integers,
// and each must give the headers, nodes and links of the reference file.
TEST(Ntv2_file, every_layout_reads_the_same_headers_and_grids) {
  Data_home home;
  const Ntv2_file base = pe_test::ntv2_tree();
  Ntv2_file ref_file = base;
  Opened ref(save(home, ref_file, "ref"));
  // The second argument 1 keeps the raw header records in memory; the writer needs them and
  // returns 402 without them.
  ASSERT_EQ(pe_ntv2_hdrs_read(ref.h, 1), 0);
  ASSERT_EQ(pe_ntv2_data_read(ref.h, 0), 0);
  for (bool swap : {false, true})
    for (bool padded : {true, false}) {
      SCOPED_TRACE(std::string(swap ? "swapped" : "native") + (padded ? " padded" : " 12-byte integers"));
      Ntv2_file f = base;
      f.swap = swap;
      f.padded = padded;
      Opened o(save(home, f, "layout"));
      ASSERT_NE(o.h, nullptr);
      ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);
      EXPECT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);  // a second read changes nothing
      EXPECT_EQ(o.h->flip, swap ? 1 : 0);
      EXPECT_EQ(o.h->padded, padded ? 1 : 0);
      EXPECT_EQ(o.h->irregular, 0);
      ASSERT_EQ(o.h->count, 3);
      EXPECT_EQ(o.h->num_top, 1);
      // A null stream asks for the code alone, without the report text.
      EXPECT_EQ(pe_ntv2_validate(o.h, nullptr), 0);
      ASSERT_EQ(pe_ntv2_data_read(o.h, 0), 0);
      for (int i = 0; i < 3; ++i) {
        const pe_ntv2_subfile_t &a = ref.h->subfiles[i], &b = o.h->subfiles[i];
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.nrows, b.nrows);
        EXPECT_EQ(a.ncols, b.ncols);
        EXPECT_EQ(a.lon_min, b.lon_min);
        EXPECT_EQ(a.lat_max, b.lat_max);
        // This must stop the test on a mismatch, because the count sets how many bytes of both
        // arrays the next two lines compare. Each node takes 8 bytes, two floats.
        ASSERT_EQ(a.count, b.count);
        EXPECT_EQ(std::memcmp(a.shifts, b.shifts, 8 * static_cast<size_t>(a.count)), 0);
        EXPECT_EQ(std::memcmp(a.accuracies, b.accuracies, 8 * static_cast<size_t>(a.count)), 0);
      }
      // The tree: PARENT <- CHILD <- GRAND.
      const pe_ntv2_subfile_t *s = o.h->subfiles;
      // Links are pointers into the handle's own array of sub-files, so they are compared by
      // address.
      EXPECT_EQ(o.h->first_top, &s[0]);
      EXPECT_EQ(s[0].first_child, &s[1]);
      EXPECT_EQ(s[1].parent, &s[0]);
      EXPECT_EQ(s[2].parent, &s[1]);
      EXPECT_EQ(s[1].num_children, 1);
    }
  // Node 0 of a grid is its south-east corner; shifts are stored (lon, lat).
  const pe_ntv2_subfile_t &child = ref.h->subfiles[1];
  // The child's corner is at 41 N, 1 W, and the tree's shifts are 20 minus the longitude and 10
  // plus the latitude, which gives 21 and 51.
  EXPECT_EQ(child.shifts[0], 20 - (-1.0));
  EXPECT_EQ(child.shifts[1], 10 + 41.0);
  // Rows hold 5 nodes, so row 1, column 1 is node 5 + 1 = 6 and its pair starts at index 12.
  EXPECT_EQ(child.shifts[2 * (1 + 5)], 20 - (-1.5));  // column 1 is west of column 0
  EXPECT_EQ(child.shifts[2 * (1 + 5) + 1], 10 + 41.5);
}

TEST(Ntv2_file, units_and_conversion_to_seconds) {
  struct Case {
    const char *type;
    // Arc-seconds in one unit; for radians this is 180 * 3600 / pi.
    double to_seconds;
  };
  for (const Case &c : {Case{"SECONDS", 1}, Case{"MINUTES", 60}, Case{"DEGREES", 3600},
                        Case{"RADIANS", 206264.80624709636}}) {
    SCOPED_TRACE(c.type);
    Data_home home;
    Ntv2_file f = pe_test::ntv2_tree();
    f.type = c.type;
    f.to_seconds = c.to_seconds;
    Opened o(save(home, f));
    ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 0), 0);
    // Header positions and spacings come out in degrees whatever the file's unit is.
    EXPECT_NEAR(o.h->subfiles[1].lat_inc, 0.5, 1e-12);
    EXPECT_NEAR(o.h->subfiles[1].lon_min, -3, 1e-12);
    // The second argument 1 asks for shifts in arc-seconds. The child's node 0 has 10 + 41 = 51;
    // in a file in degrees it is stored as 51 / 3600 in single precision, hence the wider
    // tolerance.
    ASSERT_EQ(pe_ntv2_data_read(o.h, 1), 0);
    EXPECT_NEAR(o.h->subfiles[1].shifts[1], 51, 1e-4);  // arc-seconds whatever the unit
  }
}

TEST(Ntv2_file, header_repairs_and_link_failures) {
  struct Case {
    const char *what;
    std::function<void(Ntv2_file &)> change;
    int status;
    // 1 if the reader had to repair something, 0 if not, and -1 where the header read fails and
    // the flag is not looked at.
    int irregular;
  };
  // Each entry changes one thing in the valid three-level tree. The first four still load, and
  // names match without regard to case, which is why "parent" finds PARENT and is no repair, while
  // "child" collides with CHILD. The others must stop with their own code, since a loop or a
  // missing top-level grid would leave no tree to walk.
  const Case cases[] = {
      {"lower-case unit", [](Ntv2_file &f) { f.type = "seconds"; }, 0, 1},
      {"no end record", [](Ntv2_file &f) { f.end_record = false; }, 0, 1},
      {"blank parent becomes top-level", [](Ntv2_file &f) { f.grids[1].parent = ""; }, 0, 1},
      {"parent named in lower case", [](Ntv2_file &f) { f.grids[1].parent = "parent"; }, 0, 0},
      {"parent of no sub-file", [](Ntv2_file &f) { f.grids[1].parent = "NOBODY"; }, 208, -1},
      {"its own parent", [](Ntv2_file &f) { f.grids[1].parent = "CHILD"; }, 207, -1},
      {"a parent loop", [](Ntv2_file &f) { f.grids[1].parent = "GRAND"; }, 210, -1},
      {"two sub-files of one name", [](Ntv2_file &f) { f.grids[2].name = "child"; }, 215, -1},
      {"no top-level grid", [](Ntv2_file &f) { f.grids[0].parent = "GRAND"; }, 209, -1},
      {"first count not 11", [](Ntv2_file &f) { f.num_orec = 12; }, 201, -1},
      {"no sub-files", [](Ntv2_file &f) { f.num_file = 0; }, 203, -1},
      {"unknown unit", [](Ntv2_file &f) { f.type = "FEET"; }, 204, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Data_home home;
    Ntv2_file f = pe_test::ntv2_tree();
    c.change(f);
    Opened o(save(home, f));
    EXPECT_EQ(pe_ntv2_hdrs_read(o.h, 1), c.status);
    if (c.irregular >= 0) {
      EXPECT_EQ(o.h->irregular, c.irregular);
    }
  }
  // The repaired blank parent is written back as NONE.
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  f.grids[1].parent = "";
  Opened o(save(home, f));
  ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);
  // The former child now stands beside PARENT as a second top-level grid.
  EXPECT_EQ(o.h->num_top, 2);
  EXPECT_STREQ(o.h->subfiles[1].parent_name, "NONE    ");
  // The repair also has to reach the raw header, because that is what gets written. A sub-file
  // header is 11 records of 16 bytes, 176 in all; in the second one the parent's name follows the
  // first record and an 8-byte label, at 16 + 8 = 24.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(o.h->subfile_headers) + 176 + 24, 8), "NONE    ");
}

TEST(Ntv2_file, validation_reports_overlaps_and_misfits) {
  Data_home home;
  Ntv2_subgrid a = pe_test::ntv2_tree().grids[0], b = a;
  a.name = "WEST";
  b.name = "EAST";
  // WEST covers 4 W to 0, so the two grids meet along a line without sharing area, and validation
  // must accept that.
  b.lon_min = 0, b.lon_max = 4;  // shares the meridian 0 only
  Ntv2_file touching;
  touching.grids = {a, b};
  const std::string touch_path = save(home, touching, "touch");
  Opened t(touch_path);
  ASSERT_EQ(pe_ntv2_hdrs_read(t.h, 0), 0);
  EXPECT_EQ(text_of([&](FILE *out) { EXPECT_EQ(pe_ntv2_validate(t.h, out), 0); }), "");

  b.lon_min = -1;  // one cell of overlap
  b.lon_max = 3;
  Ntv2_file overlapping;
  overlapping.grids = {a, b};
  const std::string path = save(home, overlapping, "overlap");
  Opened o(path);
  ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 0), 0);
  // Codes of 200 and above are fatal. Two top-level grids that share area leave no rule for
  // choosing between them, hence 211.
  EXPECT_EQ(text_of([&](FILE *out) { EXPECT_EQ(pe_ntv2_validate(o.h, out), 211); }),
            path + ":\n  record 0: record   1: parent overlap\n\n");

  // A child half a cell off its parent's western grid line.
  Ntv2_file misfit = pe_test::ntv2_tree();
  // The grandchild is dropped so that the report covers the moved child and nothing else.
  misfit.grids.pop_back();
  misfit.grids[1].lon_min = -3.5;
  misfit.grids[1].lon_max = -1.5;
  const std::string mpath = save(home, misfit, "misfit");
  Opened m(mpath);
  ASSERT_EQ(pe_ntv2_hdrs_read(m.h, 0), 0);
  // Each edge is measured from the parent's matching edge and rounded to whole cells. From -4 to
  // -3.5 is 0.5 cells, rounded to 1, so the edge should be at -3; from 0 to -1.5 is 1.5 cells,
  // rounded to 2, so it should be at -2. Code 110 is below 200 and so not fatal.
  EXPECT_EQ(text_of([&](FILE *out) { EXPECT_EQ(pe_ntv2_validate(m.h, out), 110); }),
            mpath +
                ":\n"
                "  record   1: parent   0: subfile LON_MIN not on parent grid line\n"
                "    par LON_MIN = -4\n"
                "    par LON_INC = 1\n"
                "    num cells   = 1\n"
                "    sub LON_MIN = -3.5\n"
                "    should be   = -3\n"
                "\n"
                "  record   1: parent   0: subfile LON_MAX not on parent grid line\n"
                "    par LON_MAX = 0\n"
                "    par LON_INC = 1\n"
                "    num cells   = 2\n"
                "    sub LON_MAX = -1.5\n"
                "    should be   = -2\n"
                "\n");
}

TEST(Ntv2_file, validation_keeps_the_most_severe_code) {
  // Sub-file 0 holds one node fewer than its rows and columns (206, fatal);
  // sub-file 1, later, has a latitude range that is no multiple of its
  // spacing (103). The fatal code must not be hidden by the later one.
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  f.grids.pop_back();
  // 5 rows of 5 columns need 25 nodes. The header count and the nodes actually written are both
  // lowered to 24, so the second sub-file's header is still found where the count says it is.
  f.grids[0].count = f.grids[0].nodes = 24;
  // 42.8 - 41 = 1.8 degrees, which is 3.6 steps of 0.5.
  f.grids[1].lat_max = 42.8;
  Opened o(save(home, f));
  ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 0), 0);
  EXPECT_EQ(pe_ntv2_validate(o.h, nullptr), 206);
  // The reader itself refuses rows that would not fit the node array.
  EXPECT_EQ(pe_ntv2_data_read(o.h, 0), 206);
}

// Each block opens the file anew, because trimming changes the handle's sub-files and cannot be
// taken back on the same handle.
TEST(Ntv2_file, extents_trim_along_parent_grid_lines) {
  Data_home home;
  const std::string path = save(home, pe_test::ntv2_tree());
  {
    Opened o(path);
    ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);
    const pe_gcs_extent_t none = degrees(10, 10, 20, 20);
    // 213 means that no sub-file is left inside the extent.
    EXPECT_EQ(pe_ntv2_process_ext(o.h, &none), 213);
  }
  {
    // Cuts the parent and the child; the grandchild lies outside.
    Opened o(path);
    ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);
    const pe_gcs_extent_t part = degrees(-2.9, 42.6, -0.2, 43.6);
    ASSERT_EQ(pe_ntv2_process_ext(o.h, &part), 0);
    const pe_ntv2_subfile_t *s = o.h->subfiles;
    // The grandchild ends at 42.5 N, just south of the extent's 42.6. It keeps its place in the
    // array and is marked inactive, so indexes and links stay valid.
    EXPECT_EQ(s[2].active, 0);
    EXPECT_EQ(o.h->remaining, 2);
    // The parent's edges move outward to its own grid lines: 2.9 W to 3 W, 0.2 W to 0, 42.6 N to
    // 42 N and 43.6 N to 44 N. That leaves 4 columns and 3 rows.
    EXPECT_EQ(s[0].lon_min, -3);
    EXPECT_EQ(s[0].lon_max, 0);
    EXPECT_EQ(s[0].lat_min, 42);
    EXPECT_EQ(s[0].lat_max, 44);
    EXPECT_EQ(s[0].count, 4 * 3);
    // The child loses whole parent cells only: its west edge stays at 3 W
    // (2.9 W is inside the first parent cell), its south edge moves to 42 N.
    EXPECT_EQ(s[1].lon_min, -3);
    EXPECT_EQ(s[1].lat_min, 42);
    EXPECT_EQ(s[1].lat_max, 43);
    EXPECT_EQ(s[1].nrows, 3);
    EXPECT_EQ(s[1].ncols, 5);
    // The rows at 41 N and 41.5 N are dropped: 2 rows of 5 nodes at 16 bytes each, 160 bytes to
    // pass over before the first row kept.
    EXPECT_EQ(s[1].skip_first, 16 * 5 * 2);
    // Nodes run from east to west within a row. No eastern column is dropped, so nothing is
    // skipped before a row; the column at 4 W is dropped, so one node of 16 bytes is skipped after
    // it.
    EXPECT_EQ(s[0].skip_before_row, 0);
    EXPECT_EQ(s[0].skip_after_row, 16 * 1);
    int32_t num_file;
    // The sub-file count is the third 16-byte record of the overview, with its value after an
    // 8-byte label: 32 + 8 = 40. It must be lowered in the raw header too, or a written file would
    // announce three grids and hold two.
    std::memcpy(&num_file, o.h->overview_header + 40, 4);
    EXPECT_EQ(num_file, 2);
    // Reading after trimming uses the skips worked out above, so the arrays hold just the nodes
    // kept.
    ASSERT_EQ(pe_ntv2_data_read(o.h, 0), 0);
    EXPECT_EQ(s[1].shifts[1], 10 + 42.0);  // node 0 is now (42 N, 1 W)
    EXPECT_EQ(s[0].shifts[0], 2 - 0.25 * 0);
  }
  {
    // Inside one parent cell: two rows and two columns are kept.
    Opened o(path);
    ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 0), 0);
    const pe_gcs_extent_t tiny = degrees(-3.6, 40.2, -3.4, 40.4);
    // From 3.6 W to 3.4 W and from 40.2 N to 40.4 N lies within one cell, whose edges are 4 W, 3
    // W, 40 N and 41 N. Less than two lines each way could not be interpolated.
    ASSERT_EQ(pe_ntv2_process_ext(o.h, &tiny), 0);
    EXPECT_EQ(o.h->subfiles[0].nrows, 2);
    EXPECT_EQ(o.h->subfiles[0].ncols, 2);
    EXPECT_EQ(o.h->subfiles[0].lon_min, -4);
    EXPECT_EQ(o.h->subfiles[0].lat_min, 40);
  }
  {
    // Across the antimeridian, covering the grid's longitudes from the east.
    Opened o(path);
    ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 0), 0);
    const pe_gcs_extent_t across = degrees(170, 39, -1.5, 45);
    ASSERT_EQ(pe_ntv2_process_ext(o.h, &across), 0);
    // The extent ends at 1.5 W, inside the grid, and all five columns are still expected to stay.
    EXPECT_EQ(o.h->subfiles[0].ncols, 5);
    EXPECT_EQ(o.h->remaining, 3);
    const pe_gcs_extent_t miss = degrees(170, 39, -10, 45);
    // 170 E to 10 W ends west of the grid's 4 W edge. The first call kept all three sub-files, so
    // the handle can be used for this second one.
    EXPECT_EQ(pe_ntv2_process_ext(o.h, &miss), 213);
  }
}

TEST(Ntv2_file, writer_pads_integers_and_keeps_the_byte_order) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swapped" : "native");
    Data_home home;
    Ntv2_file f = pe_test::ntv2_tree();
    f.swap = swap;
    // The source has 12-byte integers while the output must have padded ones, so copying the
    // header bytes unchanged would not pass.
    f.padded = false;
    Opened o(save(home, f));
    ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);
    ASSERT_EQ(pe_ntv2_data_read(o.h, 1), 0);
    const std::string out = home.root() + "/out.gsb";
    ASSERT_EQ(pe_ntv2_file_write(o.h, out.c_str()), 0);
    Ntv2_file padded = f;
    padded.padded = true;
    // The expected file is synthesized from the same tree with padding turned on and compared in
    // full, so labels, byte order, nodes and the end record are all covered.
    EXPECT_EQ(file_bytes(out), padded.bytes().data);
  }
}

TEST(Ntv2_file, writer_and_reader_refusals) {
  Data_home home;
  const std::string path = save(home, pe_test::ntv2_tree());
  const std::string out = home.root() + "/out.gsb";
  // Two handles on one file: kept has its raw headers in memory and bare does not, which is how
  // 402 and 403 can be told apart.
  Opened kept(path), bare(path);
  ASSERT_EQ(pe_ntv2_hdrs_read(kept.h, 1), 0);
  ASSERT_EQ(pe_ntv2_hdrs_read(bare.h, 0), 0);
  EXPECT_EQ(pe_ntv2_file_write(nullptr, out.c_str()), 3);
  // An empty name and one of more than 300 characters both give 401, before any file is created.
  EXPECT_EQ(pe_ntv2_file_write(kept.h, ""), 401);
  EXPECT_EQ(pe_ntv2_file_write(kept.h, (home.root() + "/" + std::string(300, 'p')).c_str()), 401);
  EXPECT_EQ(pe_ntv2_file_write(bare.h, out.c_str()), 402);
  EXPECT_EQ(pe_ntv2_file_write(kept.h, out.c_str()), 403);  // grids not in memory
  // This must come after the 403 check, which relies on the grids not having been read yet; the
  // checks that follow need them in memory.
  ASSERT_EQ(pe_ntv2_data_read(kept.h, 0), 0);
  EXPECT_EQ(pe_ntv2_file_write(kept.h, (home.root() + "/no/such/dir.gsb").c_str()), 404);
  // On Linux this device can be opened but fails on writing as if the disk were full. With
  // buffered output the error may not appear until the data is flushed, so the writer has to check
  // for it there as well.
  EXPECT_EQ(pe_ntv2_file_write(kept.h, "/dev/full"), 2);  // the write error is reported
  Opened unread(path);
  // 214: the grids cannot be read until the headers have been.
  EXPECT_EQ(pe_ntv2_data_read(unread.h, 0), 214);
  EXPECT_EQ(pe_ntv2_hdrs_read(nullptr, 0), 3);
  EXPECT_EQ(pe_ntv2_open((home.root() + "/missing.gsb").c_str(), 0), nullptr);
}

TEST(Ntv2_file, listing_and_summary_dump) {
  Data_home home;
  const std::string path = save(home, pe_test::ntv2_tree());
  Opened o(path);
  ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 0), 0);
  // The "par" column gives the parent's index in the listing, or dashes for a top-level grid. The
  // last line gives the limits of the whole tree, here those of PARENT, because the others lie
  // inside it.
  EXPECT_EQ(text_of([&](FILE *f) { pe_ntv2_list(o.h, f, 1); }),
            "filename\n"
            "  num sub-file par  lon-min  lat-min  lon-max  lat-max  d-lon  d-lat nrow ncol\n"
            "  --- -------- --- -------- -------- -------- -------- ------ ------ ---- ----\n" +
                path +
                "\n"
                "    0 PARENT    --   -4.000   40.000    0.000   44.000  1.000  1.000    5    5\n"
                "    1 CHILD      0   -3.000   41.000   -1.000   43.000  0.500  0.500    5    5\n"
                "    2 GRAND      1   -2.500   41.500   -1.500   42.500  0.250  0.250    5    5\n"
                "  tot --------       -4.000   40.000    0.000   44.000\n"
                "\n");
  const std::string dump = text_of([&](FILE *f) { pe_ntv2_dump(o.h, f, 2); });
  // Mode 2 is the summary. The comparison stops where the first sub-file's block begins. The
  // conversion 0.00027778 is 1 / 3600, the factor from the file's seconds to degrees.
  EXPECT_EQ(dump.substr(0, dump.find("========    0")), "filename    " + path +
                                                            "\n"
                                                            "========  hdr ==============\n"
                                                            "num-recs         3\n"
                                                            "num-parents      1\n"
                                                            "parents          0 [ PARENT   ]\n"
                                                            "conversion        0.00027778  [ seconds ]\n"
                                                            "\n");
  EXPECT_NE(dump.find("name        CHILD   \n"
                      "parent      PARENT    [ 0 ]\n"
                      "num subs         1\n"
                      "sub files        2 [ GRAND    ]\n"
                      "num recs        25\n"),
            std::string::npos)
      << dump;
}

TEST(Ntv2_file, raw_header_and_grid_dumps) {
  Data_home home;
  Ntv2_file f;
  Ntv2_subgrid g;
  g.name = "ONE";
  g.lat_min = 10, g.lat_max = 11, g.lon_min = -1, g.lon_max = 0;
  // The shifts repeat the position, latitude as it is and longitude as 2 minus itself, so an
  // exchanged row, column or component is visible in the dumps.
  g.lat_shift = [](double phi, double) { return phi; };
  g.lon_shift = [](double, double lam) { return 2 - lam; };
  f.grids = {g};
  const std::string path = save(home, f, "one");
  Opened o(path);
  ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);
  ASSERT_EQ(pe_ntv2_data_read(o.h, 0), 0);
  // The last argument is a set of bits: 1 prints the raw headers, 2 the summary, 0x10 the shifts,
  // and 0x30 the shifts with their accuracies.
  const std::string raw = text_of([&](FILE *out) { pe_ntv2_dump(o.h, out, 1); });
  EXPECT_EQ(raw.substr(0, raw.find("GS_TYPE")),
            "filename " + path +
                "\n========  hdr ===================================\nNUM_OREC   11\nNUM_SREC   11\n"
                "NUM_FILE    1\n");
  EXPECT_NE(raw.find("GS_TYPE  SECONDS \n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("MAJOR_F  6378206.40000000\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("======== "
                     "   0 ===================================\nSUB_NAME ONE     \nPARENT   NONE    \n"),
            std::string::npos)
      << raw;
  // Raw values stay in the file's unit, with degrees in brackets: 10 degrees is 36000 arc-seconds.
  EXPECT_NE(raw.find("S_LAT      36000.00000000    [      10.00000000 ]\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("GS_COUNT      4\n"), std::string::npos) << raw;
  const std::string dashes =
      "------  ------  --------------  --------------  --------------  --------------\n";
  const std::string where =
      "   row     col        latitude       longitude       lat-shift       lon-shift\n" + dashes;
  // Latitude comes first here, although the longitude shift is first in memory. Column 1 is at 1
  // W, where the longitude shift is 2 - (-1) = 3.
  EXPECT_EQ(text_of([&](FILE *out) { pe_ntv2_dump(o.h, out, 0x10); }),
            where +
                "     0       0     10.00000000      0.00000000     10.00000000      2.00000000\n"
                "     0       1     10.00000000     -1.00000000     10.00000000      3.00000000\n"
                "\n" +
                where +
                "     1       0     11.00000000      0.00000000     11.00000000      2.00000000\n"
                "     1       1     11.00000000     -1.00000000     11.00000000      3.00000000\n"
                "\n");
  const std::string acc =
      "   row     col       lat-shift       lon-shift    lat-accuracy    lon-accuracy\n" + dashes;
  const std::string with_acc = text_of([&](FILE *out) { pe_ntv2_dump(o.h, out, 0x30); });
  // 79 is the length of one data line: 6 + 8 characters for row and column, four fields of 16, and
  // the line break. With accuracies the position columns give way to them.
  EXPECT_EQ(with_acc.substr(0, acc.size() + 79),
            acc + "     0       0     10.00000000      2.00000000      0.25000000      0.50000000\n");
}

// Header fields patched into an otherwise valid file: every one must be
// refused before it sizes an allocation or a read.
TEST(Ntv2_file, untrusted_headers_are_refused) {
  struct Case {
    const char *what;
    std::function<void(Ntv2_file &)> change;
  };
  // The grandchild is the last grid and has 25 nodes, followed by an end record of the same 16
  // bytes. A count of 26 would thus still fit in the file, and 27 is the first that does not.
  const Case cases[] = {
      {"more sub-files than the file holds", [](Ntv2_file &f) { f.num_file = 2000000000; }},
      {"a count past the end of the file", [](Ntv2_file &f) { f.grids[2].count = 1000000; }},
      {"a count just past the end", [](Ntv2_file &f) { f.grids[2].count = 27; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Data_home home;
    Ntv2_file f = pe_test::ntv2_tree();
    c.change(f);
    Opened o(save(home, f));
    // 2 is also the code for a failed write: the file cannot supply what its header announces.
    EXPECT_EQ(pe_ntv2_hdrs_read(o.h, 1), 2);
  }
  // A negative count skips nothing; validation calls it fatal.
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  // Multiplied by 16 bytes per node this leaves the 32-bit range, and used as a skip it would move
  // backwards in the file.
  f.grids[2].count = -2000000000;
  Opened o(save(home, f));
  ASSERT_EQ(pe_ntv2_hdrs_read(o.h, 1), 0);
  EXPECT_GE(pe_ntv2_validate(o.h, nullptr), 200);
}

TEST(Ntv2_file, truncated_and_mutated_files_fail_cleanly) {
  Data_home home;
  const std::vector<unsigned char> good = pe_test::ntv2_tree().bytes().data;
  const std::string path = home.path("ntv2", "fuzz.gsb");
  std::mt19937 rng(35);
  for (int round = 0; round < 400; ++round) {
    pe_test::Bytes b(false);
    b.data = good;
    if (round % 4 == 0) {
      // The remainder is always less than the full size, so the file really is cut, possibly to
      // nothing.
      b.data.resize(rng() % good.size());
    } else {
      // Header bytes of the overview or of a sub-file.
      const size_t heads[] = {0, 176, 176 + 176 + 25 * 16, 176 + 2 * 176 + 50 * 16};
      for (int k = 0; k < 4; ++k) b.data[heads[rng() % 4] + rng() % 176] = static_cast<unsigned char>(rng());
    }
    ASSERT_TRUE(b.save(path));
    Opened o(path);
    // Being refused is a good outcome. No values are asserted in this test; a file that passes a
    // step goes on to the next, and no step may crash.
    if (pe_ntv2_hdrs_read(o.h, 1) != 0) continue;
    const int v = pe_ntv2_validate(o.h, nullptr);
    // Besides the fatal codes, 101 to 104 also end the round; 103, for instance, is a range that
    // is no multiple of its spacing, so trimming by whole cells would have nothing sound to work
    // on.
    if (v >= 200 || (v >= 101 && v <= 104)) continue;
    const pe_gcs_extent_t part = degrees(-2.9, 41.1, -0.4, 43.3);
    // The result is ignored on purpose, so reading, writing and dumping are also tried on a handle
    // whose trimming failed.
    pe_ntv2_process_ext(o.h, &part);
    if (pe_ntv2_data_read(o.h, 1) != 0) continue;
    const std::string out = home.root() + "/fuzz_out.gsb";
    pe_ntv2_file_write(o.h, out.c_str());
    // 0x33 turns on all the dump modes used in this file, so each printing path runs on the
    // damaged headers.
    text_of([&](FILE *f) { pe_ntv2_dump(o.h, f, 0x33); });
  }
}

}  // namespace
