// Building the list of transformation paths between two coordinate systems:
// candidates from every database and from "*.gtf" files, one- and two-step
// paths, their rating over the area of interest and their order.
#include "gtlist/gtlist_impl.h"
#include "pe/pe_authority.h"
#include "pe/pe_database.h"
#include "internal/pe_extent_ops.h"
#include "pe/pe_factory.h"
#include "pe/pe_memory.h"
#include "pe/pe_methods.h"
#include "pe/pe_numbers.h"
#include "pe/pe_paths.h"
#include "pe/pe_projcs.h"
#include "pe/pe_strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace pe_gtlist_impl;

namespace {

// Gathers transformations as candidates, joins them into paths of one or two steps, and returns
// the paths as a sorted list. The coordinate systems' names and areas are first settled in a
// Search, which the database scan and the file reader both fill through the same filter. Paths
// only point into the Search's candidates, so the candidates must be complete before paths are
// formed and must outlive them. The returned list holds clones, after which the candidates are
// deleted. When both systems have the same name the search is skipped.
constexpr double NO_ACCURACY = 999.0;

// Holds a transformation that Search owns until the end of the search. relation is the result of
// comparing its area with the area of interest, and is set to 1 when there is no area of interest.
// inter keeps the overlapping pieces for the later area sums.
struct Candidate {
  pe_geogtran_t *tran;
  pe_gcs_extent_t inter[2];
  pe_gcs_extent_t ext;
  bool has_md;
  int relation;
  int code;
  double accuracy;
  std::string src, tgt;
};

// c points into Search::cands, where adding an element could move the others. dir is 0 for a step
// used forwards and 1 for one used in reverse.
struct Path {
  int steps;
  int mode;
  double area;
  double accuracy;
  const Candidate *c[2];
  int dir[2];
};

// limit is the largest number of steps, 1 or 2. An empty a or b means that this end of the path is
// open.
struct Search {
  bool has_aoi = false;
  pe_gcs_extent_t aoi{};
  int limit = 1;
  int mode = 0;
  std::string a, b;
  std::vector<Candidate> cands;  // in offering order; the chain is the reverse
  std::map<int, std::string> gcs_names;
};

std::string gcs_name(const pe_geogcs_t *g) {
  char buf[PE_NAME_LEN] = "";
  if (g) pe_geogcs_name(g, buf);
  return buf;
}

// An extent without width or height is treated like one that was not given.
bool degenerate(const pe_gcs_extent_t *e) { return !e || e->llon == e->rlon || e->slat == e->nlat; }

bool grid_method(int code) { return code == 9613 || code == 9615 || code == 109613; }

// The name test of a candidate against the requested names (exact).
bool names_match(const Search &s, const std::string &src, const std::string &tgt) {
  auto touches = [&](const std::string &n) { return n == src || n == tgt; };
  // For one step, each name given has to be one of the two ends. For two steps a single match is
  // enough: when A to B is wanted, A to X passes as a possible first half.
  if (s.limit == 1) return (s.a.empty() || touches(s.a)) && (s.b.empty() || touches(s.b));
  return (!s.a.empty() && touches(s.a)) || (!s.b.empty() && touches(s.b));
}

// Takes over tran: it is either stored in cands or deleted here, and null is accepted.
void offer(Search &s, pe_geogtran_t *tran, int code) {
  if (!tran) return;
  const int status = pe_geogtran_status(tran);
  Candidate c{};
  c.tran = tran;
  c.code = code;
  c.src = gcs_name(pe_geogtran_geogcs1(tran));
  c.tgt = gcs_name(pe_geogtran_geogcs2(tran));
  bool keep = !(status & (PE_STATUS_CODECHANGE | PE_STATUS_DEAD)) &&
              (!(s.mode & PE_GTLIST_USABLE) || pe_geogtran_usable(tran)) && names_match(s, c.src, c.tgt);
  if (keep) {
    // Only a definition with a positive code gets the factory's metadata. One from a file arrives
    // with code 0 and is judged by whatever metadata it carries.
    if (code > 0) pe_geogtran_metadata_set(tran, pe_factory_metadata(PE_TYPE_GEOGTRAN, code));
    pe_metadata_t *md = pe_geogtran_metadata(tran);
    c.has_md = md != nullptr;
    // A missing accuracy gets a large value, so that smaller values sort ahead of it.
    c.accuracy = md ? pe_metadata_accuracy(md) : NO_ACCURACY;
    if (md) c.ext = *pe_metadata_gcs_extent_ptr(md);
    if (!s.has_aoi) {
      c.relation = 1;
    } else {
      c.relation = pe_gcs_extent_intersect(&s.aoi, c.has_md ? &c.ext : nullptr, c.inter);
      if (c.relation == 0) keep = false;
      // Relations 2 and 3 pass only when partial overlap is allowed, and even then grid methods
      // are refused if the mode excludes them. area_may_pass applies the same rule and has to be
      // changed together with this one.
      if (c.relation == 2 || c.relation == 3) {
        const int method = pe_method_code(pe_geogtran_method(tran));
        if (!(s.mode & PE_GTLIST_PARTIAL) || ((s.mode & PE_GTLIST_NO_GRID) && grid_method(method)))
          keep = false;
      }
    }
  }
  if (!keep) {
    pe_geogtran_del(tran);
    return;
  }
  s.cands.push_back(c);
}

// Caches names by code, including the empty name of a code that was not found. References to
// std::map elements stay valid when others are inserted, so the caller can hold two results in one
// expression.
const std::string &record_gcs_name(Search &s, int code) {
  auto it = s.gcs_names.find(code);
  if (it != s.gcs_names.end()) return it->second;
  pe_db_rec_t rec;
  std::string name = pe_factory_find_by_code(PE_TYPE_GEOGCS, code, &rec) ? rec.name : "";
  return s.gcs_names.emplace(code, name).first->second;
}

// Applies the area test of offer to a record, sparing the construction of an object that would be
// thrown away. Without metadata the answer is true, and offer decides.
bool area_may_pass(const Search &s, int code, int method) {
  pe_metadata_t *md = pe_factory_metadata(PE_TYPE_GEOGTRAN, code);
  if (!md) return true;
  pe_gcs_extent_t pieces[2];
  const int relation = pe_gcs_extent_intersect(&s.aoi, pe_metadata_gcs_extent_ptr(md), pieces);
  // The extent belongs to md, so md is deleted only after the comparison.
  pe_metadata_del(md);
  if (relation == 0) return false;
  if (relation == 2 || relation == 3)
    return (s.mode & PE_GTLIST_PARTIAL) && !((s.mode & PE_GTLIST_NO_GRID) && grid_method(method));
  return true;
}

void collect_databases(Search &s) {
  auto *rec = static_cast<pe_db_rec_t *>(pe_allocate_rtn(sizeof(pe_db_rec_t)));
  if (!rec) return;
  const int ndb = pe_database_num_loaded();
  for (int d = 0; d < ndb; ++d) {
    const int id = pe_database_id(d);
    const int n = pe_database_count(id, nullptr, PE_TYPE_GEOGTRAN, PE_DB_REC_OBJ);
    for (int i = 0; i < n; ++i) {
      if (pe_database_index(id, PE_TYPE_GEOGTRAN, PE_DB_REC_OBJ, i, rec) != 0) continue;
      const int code = rec->data.geogtran.code;
      // The deprecation of the definition decides as its status would.
      pe_db_rec_t dep;
      // A deprecation record replaces the status of the definition, so this lookup has to come
      // before the status test below.
      if (pe_database_search(id, nullptr, PE_TYPE_GEOGTRAN, PE_DB_REC_DEP, &code, PE_DB_KEY_CODE, &dep) == 0)
        rec->status = dep.data.deprecated.status;
      if (rec->status & (PE_STATUS_CODECHANGE | PE_STATUS_DEAD)) continue;
      // Without a definition text the names of the two systems are those of
      // their records: a definition that cannot match is not built at all.
      if (!rec->text[0] && !names_match(s, record_gcs_name(s, rec->data.geogtran.geogcs1),
                                        record_gcs_name(s, rec->data.geogtran.geogcs2)))
        continue;
      // Likewise a definition whose area of use the area test would refuse
      // (the candidate takes the same metadata by its code).
      if (s.has_aoi && code > 0 && !area_may_pass(s, code, rec->data.geogtran.method)) continue;
      offer(s, static_cast<pe_geogtran_t *>(pe_factory_create_obj_by_type(PE_TYPE_GEOGTRAN, rec, nullptr)),
            code);
    }
  }
  pe_deallocate_rtn(rec);
}

// Returns 0 as well for a file that cannot be opened or parsed, which then simply adds no
// candidate.
int read_gtf(void *user, const pe_uchar *path) {
  auto &s = *static_cast<Search *>(user);
  char file[PE_PATH_MAX];
  pe_str_uni_to_utf8(file, path, PE_PATH_MAX);
  FILE *f = std::fopen(file, "rb");
  if (!f) return 0;
  char text[PE_BUFFER_MAX];
  // One byte is held back for the terminator, and text beyond the buffer is not read.
  const size_t n = std::fread(text, 1, PE_BUFFER_MAX - 1, f);
  std::fclose(f);
  text[n] = '\0';
  // The definition may begin at byte 22 instead of at the start. The length test keeps the
  // comparison from starting beyond the text that was read.
  const char *start = (n > 22 && pe_strncmp_ci2(text + 22, "geogtran") == 0) ? text + 22 : text;
  pe_geogtran_t *t = static_cast<pe_geogtran_t *>(pe_geogtran_from_string(start));
  if (!t) return 0;
  offer(s, t, 0);
  return 0;
}

// Prefers the metadata attached to the object and otherwise asks the factory by code. Only the
// factory's copy is deleted here, the attached one stays with its object.
bool cs_extent(void *cs, pe_gcs_extent_t *out) {
  if (!cs) return false;
  if (pe_metadata_t *md = pe_coordsys_metadata(cs)) {
    *out = *pe_metadata_gcs_extent_ptr(md);
    return true;
  }
  const int code = pe_factory_code(cs);
  if (code <= 0) return false;
  pe_metadata_t *m = pe_factory_metadata(pe_projcs_p(cs) ? PE_TYPE_PROJCS : PE_TYPE_GEOGCS, code);
  if (!m) return false;
  *out = *pe_metadata_gcs_extent_ptr(m);
  pe_metadata_del(m);
  return true;
}

// Combining two optional extents into one.
bool combine(bool has1, const pe_gcs_extent_t &e1, bool has2, const pe_gcs_extent_t &e2,
             pe_gcs_extent_t *out) {
  if (!has1 && !has2) return false;
  if (!has1 || !has2) {
    *out = has1 ? e1 : e2;
    return true;
  }
  pe_gcs_extent_t pieces[2];
  const int r = pe_gcs_extent_intersect(&e1, &e2, pieces);
  // These results leave a single overlapping piece, which is the combined extent.
  if (r == 3 || r == 4) {
    *out = pieces[0];
    return true;
  }
  if (r == 2) {
    // Two pieces cannot be held in one extent, so they are widened to the full circle of longitude
    // between their lowest and highest latitudes. In degrees the longitudes become -180 and 180. A
    // factor that is not positive is replaced by that of degrees.
    const double f = e1.factor > 0 ? e1.factor : M_PI / 180.0;
    *out = {-M_PI / f, std::fmin(pieces[0].slat, pieces[1].slat),
            M_PI / f,  std::fmax(pieces[0].nlat, pieces[1].nlat),
            0.0,       e1.factor};
    return true;
  }
  return false;
}

double pieces_area(const pe_gcs_extent_t p[2]) {
  return pe_gcs_extent_area_wgs1984(&p[0]) + pe_gcs_extent_area_wgs1984(&p[1]);
}

void add_two_step(std::vector<Path> &paths, const Candidate &n, int dn, const Candidate &m, int dm) {
  // Two steps whose areas do not meet cannot serve one place, but this is tested only when both
  // areas are known.
  if (n.has_md && m.has_md && pe_gcs_extent_intersect(&n.ext, &m.ext, nullptr) == 0) return;
  Path p{};
  p.steps = 2;
  p.c[0] = &n;
  p.c[1] = &m;
  p.dir[0] = dn;
  p.dir[1] = dm;
  // Accuracies add up, so one step with an unknown accuracy puts the path at 999 or more.
  p.accuracy = n.accuracy + m.accuracy;
  // A path is rated by its weaker step: relations 4 and 2 give 2. If either relation is 1, the
  // path gets 1 and its area stays 0.
  p.mode = (n.relation == 1 || m.relation == 1) ? 1 : std::min(n.relation, m.relation);
  if (p.mode != 1) {
    // Each step can overlap the area of interest in two pieces, so all four pairs are intersected
    // and their areas added.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        pe_gcs_extent_t both[2];
        pe_gcs_extent_intersect(&n.inter[i], &m.inter[j], both);
        p.area += pieces_area(both);
      }
  }
  paths.push_back(p);
}

void add_one_step(std::vector<Path> &paths, const Candidate &n, int dir) {
  Path p{};
  p.steps = 1;
  p.c[0] = &n;
  p.dir[0] = dir;
  p.accuracy = n.accuracy;
  p.mode = n.relation;
  p.area = pieces_area(n.inter);
  paths.push_back(p);
}

// Compares names without regard to case, turning a step around when that makes it fit.
std::vector<Path> form_paths(const Search &s) {
  std::vector<Path> paths;
  const auto eq = [](const std::string &x, const std::string &y) {
    return pe_strcmp_ci(x.c_str(), y.c_str()) == 0;
  };
  const std::vector<Candidate> &cs = s.cands;
  // Counting down this way ends correctly for an unsigned index and skips an empty list.
  for (size_t k = cs.size(); k-- > 0;) {
    const Candidate &n = cs[k];
    if (s.a.empty()) {
      // With no first system, a transformation is taken forwards only, and its target must be the
      // second system if one is given.
      if (s.b.empty() || eq(s.b, n.tgt)) add_one_step(paths, n, 0);
      continue;
    }
    const bool fwd = eq(s.a, n.src);
    if (!fwd && !eq(s.a, n.tgt)) continue;
    const std::string &far = fwd ? n.tgt : n.src;  // the side away from A
    // A candidate that joins the two systems directly becomes a one-step path and is not tried as
    // the first half of a longer one.
    if (s.b.empty() || eq(s.b, far)) {
      add_one_step(paths, n, fwd ? 0 : 1);
      continue;
    }
    if (s.limit < 2) continue;
    for (size_t j = cs.size(); j-- > 0;) {
      if (j == k) continue;
      const Candidate &m = cs[j];
      // The second step must lead from the far side to B. For A to X combined with B to X, the
      // first runs forwards and the second in reverse.
      if (eq(m.src, far) && eq(m.tgt, s.b))
        add_two_step(paths, n, fwd ? 0 : 1, m, 0);
      else if (eq(m.tgt, far) && eq(m.src, s.b))
        add_two_step(paths, n, fwd ? 0 : 1, m, 1);
    }
  }
  // Both loops ran backwards, so reversing the result restores offering order, which the stable
  // sort keeps for ties.
  std::reverse(paths.begin(), paths.end());
  return paths;
}

int cmp_tol(double x, double y) {
  if (std::fabs(x - y) <= PE_EPS_DOUBLE) return 0;
  return x < y ? -1 : 1;
}

int code_of(const pe_gtlist_extended_t &e, int i) { return pe_geogtran_code(e.entries[i].geogtran); }

// Negative when x comes first.
int order(const pe_gtlist_extended_t &x, const pe_gtlist_extended_t &y, bool no_extent) {
  // With an extent the higher relation comes first, then the smaller accuracy value, then the
  // larger percentage. The swapped arguments in cmp_tol make the larger percentage win.
  if (!no_extent) {
    if (x.intersect_mode != y.intersect_mode) return y.intersect_mode - x.intersect_mode;
    if (int c = cmp_tol(x.accuracy, y.accuracy)) return c;
    if (int c = cmp_tol(y.percent, x.percent)) return c;
  } else {
    // Without an extent, relation 1 ranks above the others and a percentage of 0 counts as 100, so
    // paths with no area figure are not pushed back. Percentage is compared before accuracy here.
    const int mx = x.intersect_mode == 1 ? 10 : x.intersect_mode,
              my = y.intersect_mode == 1 ? 10 : y.intersect_mode;
    if (mx != my) return my - mx;
    const double px = x.percent == 0 ? 100.0 : x.percent, py = y.percent == 0 ? 100.0 : y.percent;
    if (int c = cmp_tol(py, px)) return c;
    if (int c = cmp_tol(x.accuracy, y.accuracy)) return c;
  }
  // Ties go to the path with fewer steps, then to the lower code of the first and finally of the
  // second step.
  if (x.steps != y.steps) return x.steps - y.steps;
  if (int c = code_of(x, 0) - code_of(y, 0)) return c;
  if (x.steps == 2 && y.steps == 2) return code_of(x, 1) - code_of(y, 1);
  return 0;
}

pe_gtlist_extended_t *null_entry(pe_geogcs_t *g1, pe_geogcs_t *g2, int *count) {
  // The second element stays zeroed and ends the list.
  pe_gtlist_extended_t *list =
      static_cast<pe_gtlist_extended_t *>(pe_allocate_rtn(2 * sizeof(pe_gtlist_extended_t)));
  if (!list) return nullptr;
  std::memset(list, 0, 2 * sizeof(pe_gtlist_extended_t));
  pe_geogcs_t *c1 = pe_geogcs_clone(g1), *c2 = pe_geogcs_clone(g2);
  pe_method_t *m = pe_methlist_method_from_code(109600, nullptr);
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  pe_geogtran_t *t = (c1 && c2 && m) ? pe_geogtran_new("null-gt", c1, c2, m, parms) : nullptr;
  auto *steps = static_cast<pe_gtlist_extended_gts_t *>(pe_allocate_rtn(sizeof(pe_gtlist_extended_gts_t)));
  if (!t || !steps) {
    // The transformation owns both systems and the method once it exists, so deleting it releases
    // them. If it was not made, they are released one by one.
    if (t) {
      pe_geogtran_del(t);
    } else {
      pe_geogcs_del(c1);
      pe_geogcs_del(c2);
      pe_method_del(m);
    }
    pe_deallocate_rtn(steps);
    pe_deallocate_rtn(list);
    return nullptr;
  }
  steps[0].geogtran = t;
  steps[0].direction = 0;
  list[0] = {1, 4, 100.0, 0.0, steps};
  if (count) *count = 1;
  return list;
}

}  // namespace

extern "C" {

pe_gtlist_extended_t *pe_factory_gtlist_extended(void *cs1, void *cs2, int steps, int mode,
                                                 const char *directory, const pe_gcs_extent_t *extent,
                                                 int *count) {
  // *count carries the wanted maximum in and the number of entries out, so it is read before it is
  // cleared. Zero, or a null pointer, means no limit.
  const int maximum = count ? *count : 0;
  if (count) *count = 0;
  if ((cs1 && !pe_coordsys_p(cs1)) || (cs2 && !pe_coordsys_p(cs2))) return nullptr;
  Search s;
  s.limit = steps < 2 ? 1 : 2;
  if (degenerate(extent)) {
    extent = nullptr;
    mode |= PE_GTLIST_NO_EXTENT;
  }
  s.mode = mode;

  pe_gcs_extent_t e1{}, e2{}, both{};
  const bool h1 = cs_extent(cs1, &e1), h2 = cs_extent(cs2, &e2);
  const bool hb = combine(h1, e1, h2, e2, &both);
  // The area of interest is the caller's extent cut with the area the two systems share, or
  // whichever of them exists. The both passed in place of a missing extent is not used as one.
  s.has_aoi = combine(extent != nullptr, extent ? *extent : both, hb, both, &s.aoi);
  const double total = s.has_aoi ? pe_gcs_extent_area_wgs1984(&s.aoi) : 0.0;

  pe_geogcs_t *g1 = geogcs_of(cs1), *g2 = geogcs_of(cs2);
  s.a = gcs_name(g1);
  s.b = gcs_name(g2);
  // Two steps need both ends fixed, otherwise the middle system could not be checked.
  if (s.a.empty() || s.b.empty()) s.limit = 1;
  if (!s.a.empty() && !s.b.empty() && pe_strcmp_ci(s.a.c_str(), s.b.c_str()) == 0)
    return (mode & PE_GTLIST_NULL_GT) ? null_entry(g1, g2, count) : nullptr;

  pe_factory_init(nullptr, 1);
  collect_databases(s);
  if (directory && *directory) pe_dir_process(directory, "*.gtf", &s, 1, read_gtf);

  const std::vector<Path> paths = form_paths(s);
  pe_gtlist_extended_t *list = nullptr;
  int n = static_cast<int>(paths.size());
  if (n > 0) {
    // One element more than there are paths leaves room for the zeroed entry at the end.
    list = static_cast<pe_gtlist_extended_t *>(
        pe_allocate_rtn(sizeof(pe_gtlist_extended_t) * (paths.size() + 1)));
  }
  if (list) {
    std::memset(list, 0, sizeof(pe_gtlist_extended_t) * (paths.size() + 1));
    int made = 0;
    for (const Path &p : paths) {
      pe_gtlist_extended_t *e = new_entry(p.steps);
      if (!e) continue;
      bool ok = true;
      for (int i = 0; i < p.steps; ++i) {
        e->entries[i].direction = p.dir[i];
        // Clones are needed because one candidate can occur in several paths and the candidates
        // are deleted below.
        e->entries[i].geogtran = pe_geogtran_clone(p.c[i]->tran);
        ok = ok && e->entries[i].geogtran;
      }
      if (!ok) {
        pe_factory_gtlist_ext_entry_del(e);
        continue;
      }
      e->intersect_mode = p.mode;
      e->accuracy = p.accuracy;
      // An overlap of 25 within a total of 50 gives 25 / 0.5 = 50 percent. With no total area the
      // plain area is stored, avoiding a division by zero.
      e->percent = total > 0 ? p.area / (total / 100.0) : p.area;
      list[made++] = *e;
      // Only the outer block is released: the copied structure in the list now owns the steps.
      pe_deallocate_rtn(e);
    }
    n = made;
    if (n >= 2) {
      const bool no_extent = (mode & PE_GTLIST_NO_EXTENT) != 0;
      std::stable_sort(list, list + n,
                       [no_extent](const pe_gtlist_extended_t &x, const pe_gtlist_extended_t &y) {
                         return order(x, y, no_extent) < 0;
                       });
    }
    if (maximum > 0 && maximum < n) {
      // Cutting comes after sorting, so the best entries remain. With a maximum of 1 and 5
      // entries, the steps of entries 1 to 4 are freed and entry 1 is zeroed as the new end.
      for (int i = maximum; i < n; ++i) free_steps(&list[i]);
      std::memset(&list[maximum], 0, sizeof(pe_gtlist_extended_t));
      n = maximum;
    }
    if (n == 0) {
      pe_deallocate_rtn(list);
      list = nullptr;
    }
  }
  for (Candidate &c : s.cands) pe_geogtran_del(c.tran);
  if (count) *count = list ? n : 0;
  return list;
}

pe_gtlist_extended_t *pe_factory_gtlist_find(void *cs1, void *cs2, int steps, int mode, const char *directory,
                                             const pe_gcs_extent_t *extent) {
  // Asks for one entry. All paths are still formed and sorted, so this is the best one and not the
  // first found.
  int count = 1;
  pe_gtlist_extended_t *list = pe_factory_gtlist_extended(cs1, cs2, steps, mode, directory, extent, &count);
  if (!list) return nullptr;
  // The clone lets the whole list be deleted while the caller keeps a single entry of its own.
  pe_gtlist_extended_t *first = pe_factory_gtlist_ext_clone(&list[0]);
  pe_factory_gtlist_ext_del(list);
  return first;
}

}  // extern "C"
