// The factory, code changes and transformation lists as classes of
// WEXO_Torvik_PE (see pe_wrappers.h for the ownership rules).
#ifndef PE_FACTORY_WRAPPERS_H
#define PE_FACTORY_WRAPPERS_H

#include "pe/pe_wrappers.h"

#include <stdint.h>

namespace WEXO_Torvik_PE {

typedef int32_t PeInteger;

class PeFactory {
 public:
  // The first call builds the database stack (null: PEDATABASE or the
  // defaults); 1, or minus the number of database-list entries that failed.
  static int initialize(const char *databases);
  static void uninitialize();
  static int getType(PeObject *obj);
  static int getCode(PeObject *obj);
  static PeAuthority *getAuthority(PeObject *obj);
  static int validateCodes(PeObject *obj);
  static PeObject *fromName(int type, const char *text);
  static int count(int type);
  static PeObject *factoryByType(int type, int code);
  static PeGeogcs *geogcs(int code);
  static PeProjcs *projcs(int code);
  static PeCoordsys *coordsys(int code);
  static PeVertcs *vertcs(int code);
  static PeObject *geoxyzcs(int code);
  static PeHVCoordsys *hvcoordsys(int code);
  static PeDatum *datum(int code);
  static PeObject *vdatum(int code);
  static PeHVDatum *hvdatum(int code);
  static PeGeogtran *geogtran(int code);
  static PeObject *verttran(int code);
  static PeAngunit *angunit(int code);
  static PeLinunit *linunit(int code);
  static PeAreaunit *areaunit(int code);
  static PeUnit *unit(int code);
  static PePrimem *primem(int code);
  static PeSpheroid *spheroid(int code);
  static PeMethod *method(int code);
  static PeObject *htmethod(int code);
  static PeObject *vtmethod(int code);
  static PeProjection *projection(int code);
  static PeParameter *parameter(int code);
  static PeMetadata *metadata(int type, int code);
  static PeAreaunit *linunitToAreaunit(PeLinunit *unit);
  static PeLinunit *areaunitToLinunit(PeAreaunit *unit);
};

// A code of a kind with its range's authority (the engine's code-change record).
class PeFactoryCodechange {
 public:
  PeFactoryCodechange();
  int getType() const { return type_; }
  int getCode() const { return code_; }
  const char *getAuthName() const { return auth_name_; }
  const char *getAuthVer() const { return auth_ver_; }
  // 0 when the code takes part in a code change (old and new filled), -1 else.
  static int queryChange(int type, int code, PeFactoryCodechange &old_code, PeFactoryCodechange &new_code);
  // 0 when the code is a new code that replaced an old one.
  static int queryChangeForOld(int type, int code, PeFactoryCodechange &old_code,
                               PeFactoryCodechange &new_code);
  // 0 when the code is an old code replaced by a new one.
  static int queryChangeForNew(int type, int code, PeFactoryCodechange &old_code,
                               PeFactoryCodechange &new_code);

 private:
  int32_t type_;
  int32_t code_;
  char auth_name_[80];
  char auth_ver_[16];
};

// One step of a path: a transformation owned by the entry and its direction.
class PeGTlistExtendedGTs {
 public:
  PeGTlistExtendedGTs() : geogtran_(nullptr), direction_(0) {}
  PeGeogtran *getGeogtran() const { return geogtran_; }
  int getDirection() const { return direction_; }

 private:
  PeGeogtran *geogtran_;
  int32_t direction_;
};

// One path; a list ends with an entry whose getSteps() is 0.
class PeGTlistExtendedEntry {
 public:
  PeGTlistExtendedEntry() : steps_(0), intersect_mode_(0), percent_(0), accuracy_(0), entries_(nullptr) {}
  int getSteps() const { return steps_; }
  int getIntersectMode() const { return intersect_mode_; }
  double getPercent() const { return percent_; }
  double getAccuracy() const { return accuracy_; }
  PeGTlistExtendedGTs *getEntries() const { return entries_; }
  // Frees a single entry (from find or construct).
  void Delete();
  // Frees a whole list (from getGTlist).
  static void Delete(PeGTlistExtendedEntry *list);

 private:
  int32_t steps_;
  int32_t intersect_mode_;
  double percent_;
  double accuracy_;
  PeGTlistExtendedGTs *entries_;
};

class PeGTlistExtended {
 public:
  static PeGTlistExtendedEntry *getGTlist(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                          PeGCSExtent *area, PeInteger *count);
  static PeGTlistExtendedEntry *getGTlist(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                          const char *directory, PeGCSExtent *area, PeInteger *count);
  static PeGTlistExtendedEntry *find(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                     PeGCSExtent *area);
  static PeGTlistExtendedEntry *find(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                     const char *directory, PeGCSExtent *area);
  static PeGTlistExtendedEntry *construct(PeCoordsys *cs1, PeCoordsys *cs2, PeGeogtran **transformations,
                                          int n);
  // points: n (longitude, latitude) pairs changed in place; heights: n
  // doubles or null; direction 1 runs the path backwards.
  static int geogToGeog(PeGTlistExtendedEntry *entry, int n, double points[][2], double *heights,
                        int direction);
};

}  // namespace WEXO_Torvik_PE

#endif
