// Thin C++ classes over the projection engine's objects for the geometry
// engine. A pointer to one of these classes is the engine object itself: the
// classes have no data members and no virtual functions, are never
// constructed, and every member forwards to one pe_ function. Ownership is
// the engine's: objects from fromArgs, fromString, clone and the factory
// belong to the caller (Delete); objects from getters belong to the object
// they came from; setters and fromArgs take over their arguments on success.
#ifndef PE_WRAPPERS_H
#define PE_WRAPPERS_H

#include "pe/pe_extent.h"

namespace WEXO_Torvik_PE {

struct struct_t;  // an engine object

class PeAuthority;
class PeHorizon;
class PeMetadata;

// Constants of the engine.
class PeDefs {
 public:
  static constexpr double PE_PI = 3.14159265358979323846;
  static constexpr double PE_PI2 = PE_PI / 2;
  static constexpr double PE_PI3 = PE_PI / 3;
  static constexpr double PE_PI4 = PE_PI / 4;
  static constexpr double PE_PI36 = PE_PI / 36;
  static constexpr double PE_2PI = 2 * PE_PI;
  static constexpr double PE_2PI3 = 2 * PE_PI / 3;
  static constexpr double PE_PI180 = PE_PI / 180;
  static constexpr double PE_180PI = 180 / PE_PI;
  static constexpr double PE_SQRT2 = 1.41421356237309504880;
  static constexpr double PE_SQRT3 = 1.73205080756887729353;
  static constexpr double PE_ARCSEC_TO_RAD = PE_PI / 648000;
  static constexpr double PE_PPM_TO_ONE = 1e-6;
  static constexpr double PE_EPS = 3.552713678800501e-15;     // 2^-48
  static constexpr double PE_EPS52 = 2.220446049250313e-16;   // 2^-52
  static constexpr double PE_EPS53 = 1.1102230246251565e-16;  // 2^-53
  static constexpr double PE_WGS84_A = 6378137.0;
  static constexpr double PE_WGS84_F = 1 / 298.257223563;
  static constexpr double PE_WGS84_E2 = 2 * PE_WGS84_F - PE_WGS84_F * PE_WGS84_F;
  static constexpr double PE_RADIAN_DELTA = 2e-13;
  static constexpr double PE_METER_DELTA = 1e-6;
  static constexpr double PE_HORIZON_DELTA = 2e-7;
  static constexpr double PE_ACCURACY_NONE = 999.0;
  static constexpr const char *PE_AUTHORITY_NONE = "!";
  static constexpr const char *PE_AUTHORITY_ANY = "*";
  static constexpr const char *PE_AUTHORITY_USER = "custom";
  static constexpr const char *PE_AUTHORITY_EPSG = "epsg";
  static constexpr const char *PE_AUTHORITY_WEXO = "wexo";
  static constexpr const char *PE_VERSION_EPSG = "8.2.6";
  static constexpr const char *PE_VERSION_WEXO = "10.2.1";
#define PE_DEFS_KIND(KIND, name, abbr)                \
  static constexpr const char *PE_NAME_##KIND = name; \
  static constexpr const char *PE_ABBR_##KIND = abbr;
  PE_DEFS_KIND(GEOGCS, "geogcs", "gcs")
  PE_DEFS_KIND(PROJCS, "projcs", "pcs")
  PE_DEFS_KIND(COORDSYS, "coordsys", "crs")
  PE_DEFS_KIND(VERTCS, "vertcs", "vcs")
  PE_DEFS_KIND(GEOXYZCS, "geoxyzcs", "xyz")
  PE_DEFS_KIND(HVCOORDSYS, "hvcoordsys", "hvc")
  PE_DEFS_KIND(DATUM, "datum", "dat")
  PE_DEFS_KIND(VDATUM, "vdatum", "vdt")
  PE_DEFS_KIND(HVDATUM, "hvdatum", "hvd")
  PE_DEFS_KIND(GEOGTRAN, "geogtran", "gtf")
  PE_DEFS_KIND(VERTTRAN, "verttran", "vtf")
  PE_DEFS_KIND(LINUNIT, "linunit", "lin")
  PE_DEFS_KIND(ANGUNIT, "angunit", "ang")
  PE_DEFS_KIND(UNIT, "unit", "uni")
  PE_DEFS_KIND(AREAUNIT, "areaunit", "are")
  PE_DEFS_KIND(PRIMEM, "primem", "pri")
  PE_DEFS_KIND(SPHEROID, "spheroid", "sph")
  PE_DEFS_KIND(METHOD, "method", "mth")
  PE_DEFS_KIND(HTMETHOD, "htmethod", "htm")
  PE_DEFS_KIND(VTMETHOD, "vtmethod", "vtm")
  PE_DEFS_KIND(PROJECTION, "projection", "prj")
  PE_DEFS_KIND(PARAMETER, "parameter", "par")
  PE_DEFS_KIND(AUTHORITY, "authority", "ath")
  PE_DEFS_KIND(ADJHCS, "adjhcs", "adj")
  PE_DEFS_KIND(ARRAY, "array", "arr")
  PE_DEFS_KIND(METADATA, "metadata", "mda")
  PE_DEFS_KIND(AREAINFO, "areainfo", "inf")
#undef PE_DEFS_KIND
  static constexpr const char *PE_ABBR_DISPNAME = "dsp";
};

// The engine's extent record itself: west, south, east, north (in the
// extent's unit), prime meridian (degrees), unit (radians per unit).
class PeGCSExtent {
 public:
  PeGCSExtent();
  PeGCSExtent(double llon, double slat, double rlon, double nlat);  // degrees, Greenwich
  PeGCSExtent(double llon, double slat, double rlon, double nlat, double primem, double factor);
  PeGCSExtent(const PeGCSExtent &other) = default;
  PeGCSExtent &operator=(const PeGCSExtent &other) = default;

  static PeGCSExtent *fromObjptr(pe_gcs_extent_t *obj);
  pe_gcs_extent_t *getObj();
  void clear();
  double getLLon() const { return llon_; }
  double getSLat() const { return slat_; }
  double getRLon() const { return rlon_; }
  double getNLat() const { return nlat_; }
  double getPrimem() const { return primem_; }
  double getFactor() const { return factor_; }
  void setLLon(double v) { llon_ = v; }
  void setSLat(double v) { slat_ = v; }
  void setRLon(double v) { rlon_ = v; }
  void setNLat(double v) { nlat_ = v; }
  void setPrimem(double v) { primem_ = v; }
  void setFactor(double v) { factor_ = v; }

  bool isEmpty();
  bool isWorld();
  bool isEqual(PeGCSExtent *other);
  double extentArea(double a, double e2);
  double extentAreaWGS84();
  // The point's unit is given as (prime meridian in degrees, factor).
  int gcs_extent_relation(double lon, double lat, double primem, double factor);
  bool gcs_extent_inside(double lon, double lat, double primem, double factor);
  // result: room for two extents (an overlap across the 180th meridian).
  static int gcs_extent_intersect(PeGCSExtent *first, PeGCSExtent *second, PeGCSExtent *result);

 private:
  double llon_, slat_, rlon_, nlat_, primem_, factor_;
};

// Members every class has.
#define PE_WRAPPER_COMMON(Cls)                                \
  static Cls *fromObjptr(struct_t *obj);                      \
  static Cls *fromString(const char *text);                   \
  static Cls *fromString(const char *text, const char *auth); \
  Cls *clone();                                               \
  void Delete();                                              \
  char *getName(char *buf);                                   \
  int getType();                                              \
  int getID();                                                \
  int getStatus();                                            \
  int getCode();                                              \
  bool isEqual(PeObject *other);                              \
  bool isEqual(Cls *other);                                   \
  char *toString(const char *auth, int flags, char *buf);     \
  char *toString(char *buf);                                  \
  char *toString(int flags, char *buf);                       \
  char *toString(const char *auth, char *buf);                \
  PeAuthority *getAuth();                                     \
  void setAuth(PeAuthority *auth);

class PeObject {
 public:
  static PeObject *fromObjptr(struct_t *obj);
  static PeObject *fromString(const char *text);
  static PeObject *fromString(const char *text, const char *auth);
  static PeObject *fromStringByType(int type, const char *text);
  static PeObject *fromStringByType(int type, const char *text, const char *auth);
  struct_t *getObj();
  PeObject *clone();
  void Delete();
  char *getName(char *buf);
  int getType();
  int getID();
  int getStatus();
  int getCode();
  bool isEqual(PeObject *other);
  char *toString(const char *auth, int flags, char *buf);
  char *toString(char *buf);
  char *toString(int flags, char *buf);
  char *toString(const char *auth, char *buf);
  PeAuthority *getAuth();
  void setAuth(PeAuthority *auth);
};

class PeCoordsys : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeCoordsys)
  PeMetadata *getMetadata();
  void setMetadata(PeMetadata *metadata);
};

class PeHVDatum : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeHVDatum)
};

class PeSpheroid : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeSpheroid)
  static PeSpheroid *fromArgs(const char *name, double axis, double flattening);
  double getAxis();
  double getFlattening();
  double getESquared();
  double getSemiminorAxis();
};

class PeDatum : public PeHVDatum {
 public:
  PE_WRAPPER_COMMON(PeDatum)
  static PeDatum *fromArgs(const char *name, PeSpheroid *spheroid);
  PeSpheroid *getSpheroid();
};

class PePrimem : public PeObject {
 public:
  PE_WRAPPER_COMMON(PePrimem)
  static PePrimem *fromArgs(const char *name, double longitude);
  double getLongitude();
};

// Display texts of units: UTF-8 buffers (80 bytes, 16 for abbreviations) or
// UTF-16 buffers (80 code units, 16 for abbreviations).
#define PE_WRAPPER_UNIT(Cls)                                                                        \
  static Cls *fromArgs(const char *name, double factor);                                            \
  static Cls *fromArgs(const char *name, const char *display, const char *plural, const char *abbr, \
                       double factor);                                                              \
  char *getDisplay(char *buf);                                                                      \
  char *getPlural(char *buf);                                                                       \
  char *getAbbr(char *buf);                                                                         \
  unsigned short *getDisplay(unsigned short *buf);                                                  \
  unsigned short *getPlural(unsigned short *buf);                                                   \
  unsigned short *getAbbr(unsigned short *buf);                                                     \
  double getUnitFactor();

class PeUnit : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeUnit)
  PE_WRAPPER_UNIT(PeUnit)
};

class PeAngunit : public PeUnit {
 public:
  PE_WRAPPER_COMMON(PeAngunit)
  PE_WRAPPER_UNIT(PeAngunit)
  bool isEqual(PeUnit *other);
  static double getAngunitFactorFromCode(int code);
  static double getAngunitConversionFactorFromCodes(int code1, int code2);
  static double getAngunitConversionFactor(PeAngunit *unit1, PeAngunit *unit2);
};

class PeLinunit : public PeUnit {
 public:
  PE_WRAPPER_COMMON(PeLinunit)
  PE_WRAPPER_UNIT(PeLinunit)
  bool isEqual(PeUnit *other);
  int getRefcode();
  static double getLinunitFactorFromCode(int code);
  static double getLinunitConversionFactorFromCodes(int code1, int code2);
  static double getLinunitConversionFactor(PeLinunit *unit1, PeLinunit *unit2);
};

class PeAreaunit : public PeUnit {
 public:
  PE_WRAPPER_COMMON(PeAreaunit)
  PE_WRAPPER_UNIT(PeAreaunit)
  int getRefcode();
  static double getAreaunitFactorFromCode(int code);
  static double getAreaunitConversionFactorFromCodes(int code1, int code2);
  static double getAreaunitConversionFactor(PeAreaunit *unit1, PeAreaunit *unit2);
};
#undef PE_WRAPPER_UNIT

class PeParameter : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeParameter)
  static PeParameter *fromArgs(const char *name, double value);
  double getValue();
  void setValue(double value);
  void setName(const char *name);
  int getIndex();
};

class PeProjection : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeProjection)
  // The projection of the projection list with that name.
  static PeProjection *fromArgs(const char *name);
  // The projection's default parameters (16 slots, new objects owned by the
  // caller) and the defaults function's result.
  int getDefaults(PeParameter *values[16]);
};

class PeMethod : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeMethod)
  // The method of the method list with that name.
  static PeMethod *fromArgs(const char *name);
  int getDefaults(PeParameter *values[16]);
};

class PeGeogcs : public PeCoordsys {
 public:
  PE_WRAPPER_COMMON(PeGeogcs)
  static PeGeogcs *fromArgs(const char *name, PeDatum *datum, PePrimem *primem, PeAngunit *unit);
  bool isEqual(PeCoordsys *other);
  PeDatum *getDatum();
  PePrimem *getPrimem();
  PeAngunit *getUnit();
  PeMetadata *getMetadata();
  void setMetadata(PeMetadata *metadata);
  PeGeogcs *cloneAlterUnits(PeAngunit *unit);
};

class PeProjcs : public PeCoordsys {
 public:
  PE_WRAPPER_COMMON(PeProjcs)
  static PeProjcs *fromArgs(const char *name, PeGeogcs *geogcs, PeProjection *projection,
                            PeParameter **parameters, PeLinunit *unit);
  bool isEqual(PeCoordsys *other);
  bool isEqualNoName(PeProjcs *other);
  PeGeogcs *getGeogcs();
  PeProjection *getProjection();
  PeLinunit *getUnit();
  PeParameter **getParameters();  // the object's own 16 slots
  PeMetadata *getMetadata();
  void setMetadata(PeMetadata *metadata);
  PeProjcs *cloneAlterUnits(PeLinunit *linunit, PeAngunit *angunit);
  bool loadConstants();
  void unloadConstants();
  int getConstStatus();
  // The horizon arrays of the system in its own units (null when it has
  // none); free them with PeHorizon::Delete.
  PeHorizon *horizonGcsGenerate();
  PeHorizon *horizonPcsGenerate();
  PeHorizon *horizonGcsRasterGenerate();
  PeHorizon *horizonPcsRasterGenerate();
};

class PeVertcs : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeVertcs)
  static PeVertcs *fromArgs(const char *name, PeHVDatum *datum, PeParameter **parameters, PeLinunit *unit);
  PeHVDatum *getHVDatum();
  PeLinunit *getUnit();
  PeParameter **getParameters();
  PeMetadata *getMetadata();
  void setMetadata(PeMetadata *metadata);
  PeVertcs *cloneAlterUnit(PeLinunit *unit);
};

class PeHVCoordsys : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeHVCoordsys)
  static PeHVCoordsys *fromArgs(const char *name, PeCoordsys *coordsys, PeVertcs *vertcs);
  PeCoordsys *getCoordsys();
  PeVertcs *getVertcs();
  PeMetadata *getMetadata();
  void setMetadata(PeMetadata *metadata);
};

class PeGeogtran : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeGeogtran)
  static PeGeogtran *fromArgs(const char *name, PeGeogcs *geogcs1, PeGeogcs *geogcs2, PeMethod *method,
                              PeParameter **parameters);
  PeGeogcs *getGeogcs1();
  PeGeogcs *getGeogcs2();
  PeMethod *getMethod();
  PeParameter **getParameters();
  PeMetadata *getMetadata();
  void setMetadata(PeMetadata *metadata);
  bool loadConstants();
  bool loadConstants(int flag, PeGCSExtent *extent);
  void unloadConstants();
  int getConstStatus();
};

class PeAuthority : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeAuthority)
  static PeAuthority *fromArgs(const char *name, int code, const char *version);
  char *getVersion(char *buf);
};

class PeMetadata : public PeObject {
 public:
  PE_WRAPPER_COMMON(PeMetadata)
  static PeMetadata *fromArgs(const char *name, PeGCSExtent *extent, double accuracy, int areacode);
  PeGCSExtent *getGCSExtent();  // the extent inside the metadata object
  double getAccuracy();
  int getAreacode();
};

#undef PE_WRAPPER_COMMON

}  // namespace WEXO_Torvik_PE

#endif
