// The NMEA 0183 parser. Chunks are joined with the unfinished end of the
// previous one and cut into lines; each complete line is checked and handed
// to the handler of its sentence type, which reads its fields in order into
// fixed buffers and stores what changed. A handler that meets a missing field
// stops there; one that meets a number it must have and cannot read abandons
// the sentence, leaving what it had not stored yet as it was.
#include "nmeaparser.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "wexogps/logger.h"

namespace Wexogps {

namespace {

constexpr std::size_t field_size = 256;
constexpr std::size_t short_field_size = 20;
constexpr std::size_t satellite_field_size = 10;
constexpr int satellites_per_gsa = 12;
// The system id follows the type, the modes, the satellites and three DOPs.
constexpr int gsa_system_field = 3 + satellites_per_gsa + 3;
constexpr int satellites_per_gsv = 4;
// A sequence has at most 9 messages of 4 satellites; a run of messages
// that never reaches its last one stops growing well beyond that.
constexpr std::size_t max_assembled_satellites = 256;
// A run of GSA lines has one line per satellite system; a receiver that
// sends nothing but GSA lines makes one endless run, whose list stops
// growing there too.
constexpr std::size_t max_satellites_used = 256;
constexpr double radians_per_degree = 0.0174532925;
constexpr double miles_per_hour_per_knot = 1.1507794480235425;
constexpr const char* field_delimiters = ",*";
constexpr const char* blanks = " \n\r\t";

struct Talker {
  const char* name;
  std::int32_t value;
};

// Looked up in this order; the first match wins.
constexpr Talker talkers[] = {{"GL", 1}, {"GN", 3},  {"GP", 2},  {"LC", 4},
                              {"II", 8}, {"IN", 16}, {"EC", 32}, {"CD", 64}};

bool is_blank(char c)
{
  return c != '\0' && std::strchr(blanks, c) != nullptr;
}

int hex_value(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

std::int32_t read_whole_number(const char* lpszText)
{
  return static_cast<std::int32_t>(std::strtol(lpszText, nullptr, 10));
}

// Two decimal digits of a time or date field; anything else (a sign, a
// blank, a decimal point) is no part of one, whatever strtod makes of it.
bool read_two_digits(const char* lpszPair, int* pnValue)
{
  const char cHigh = lpszPair[0];
  const char cLow = cHigh == '\0' ? '\0' : lpszPair[1];
  if (cHigh < '0' || cHigh > '9' || cLow < '0' || cLow > '9')
    return false;
  *pnValue = (cHigh - '0') * 10 + (cLow - '0');
  return true;
}

bool is_leap_year(int nYear)
{
  return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int days_in_month(int nYear, int nMonth)
{
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return nMonth == 2 && is_leap_year(nYear) ? 29 : days[nMonth - 1];
}

// Reads the next field; false when there is none (or it did not fit).
bool read_field(CNMEATokenizer& tokenizer, char* szBuffer, std::size_t nSize = field_size)
{
  return tokenizer.ReadToken(szBuffer, nSize);
}

// The satellite system a GSA line names in its eighteenth field (NMEA 4.10
// on: one hex digit, 1 GPS, 2 GLONASS, 3 Galileo…), 0 when it names none.
// Read from the line itself: the field reader also splits at the '*' of the
// checksum, whose digits must not pass for a system.
std::int32_t gsa_system(const char* lpszLine)
{
  int nCommas = 0;
  const char* p = lpszLine;
  for (; *p != '\0' && *p != '*' && nCommas < gsa_system_field; ++p)
    nCommas += *p == ',';
  if (nCommas < gsa_system_field)
    return 0;
  const int nSystem = hex_value(*p);
  const char cAfter = nSystem > 0 ? p[1] : '\0';
  return nSystem > 0 && (cAfter == '\0' || cAfter == '*' || is_blank(cAfter)) ? nSystem : 0;
}

} // namespace

CNMEAParser::CNMEAParser()
{
  if (!PlatformCreateCriticalSection(&m_csParser))
    m_csParser.reset();
  m_szCarryOver[0] = '\0';
  const std::lconv* pConventions = std::localeconv();
  if (pConventions && pConventions->decimal_point && pConventions->decimal_point[0])
    m_cDecimalPoint = pConventions->decimal_point[0];
}

CNMEAParser::~CNMEAParser()
{
  delete[] m_lpszLineBuffer;
}

char* CNMEAParser::AllocateLineBuffer(std::size_t nSize)
{
  return new char[nSize];
}

bool CNMEAParser::Start()
{
  CCriticalSectionGuard guard(m_csParser.get());
  WEXOGPS_REQUIRE(!m_bStarted);
  m_bNewSentences = false;
  m_nChangedMask = 0;
  m_nStatus = GPS_STATUS_OK;
  m_bInChecksumFailures = false;
  m_locationInfo = GPSLocationInfo{};
  m_locationInfo.time = PlatformGetCurrentTime();
  m_locationInfo.timeType = GPS_TIME_CLOCK;
  m_satellitesInView.time = PlatformGetCurrentTime();
  m_satellitesInView.timeType = GPS_TIME_CLOCK;
  // A sequence broken off by the stop would go on with another's messages.
  for (STalkerSatellites& talker : m_talkerSatellites)
    talker.assembly.clear();
  m_bStarted = true;
  return true;
}

void CNMEAParser::Stop()
{
  CCriticalSectionGuard guard(m_csParser.get());
  WEXOGPS_REQUIRE(m_bStarted);
  m_strWorking.clear();
  m_szCarryOver[0] = '\0';
  m_bStarted = false;
}

bool CNMEAParser::ProcessData(const char* lpcszString)
{
  WEXOGPS_REQUIRE((lpcszString) != NULL);
  CCriticalSectionGuard guard(m_csParser.get());
  WEXOGPS_REQUIRE(m_bStarted);
  m_bNewSentences = false;
  m_nChangedMask = 0;
  m_sentences.clear();
  bool bResult = false;
  try {
    m_strWorking.assign(m_szCarryOver);
    m_strWorking.append(lpcszString);
    CNMEATokenizer lines;
    lines.Init(m_strWorking.c_str(), "\n");
    std::size_t nStart = 0;
    std::size_t nLength = 0;
    bool bDelimited = false;
    while (lines.NextToken(&nStart, &nLength, &bDelimited)) {
      EnsureLineBuffer(nLength, &m_lpszLineBuffer);
      std::memcpy(m_lpszLineBuffer, m_strWorking.data() + nStart, nLength);
      m_lpszLineBuffer[nLength] = '\0';
      if (!bDelimited) {
        SaveRemainder(m_lpszLineBuffer);
      } else if (ParseLine(m_lpszLineBuffer)) {
        const char* pBegin = m_lpszLineBuffer;
        const char* pEnd = m_lpszLineBuffer + nLength;
        while (pBegin < pEnd && is_blank(*pBegin))
          ++pBegin;
        while (pEnd > pBegin && is_blank(pEnd[-1]))
          --pEnd;
        m_sentences.emplace_back(pBegin, pEnd);
        m_bNewSentences = true;
        m_nStatus = GPS_STATUS_OK;
      }
    }
    bResult = true;
  } catch (...) {
    GetLogger()->Log("Parser error\n");
    m_nStatus = GPS_STATUS_PARSE_ERROR;
    m_bNewSentences = true;
  }
  return bResult;
}

void CNMEAParser::EnsureLineBuffer(std::size_t nSize, char** plpszBuffer)
{
  if (*plpszBuffer && m_nLineBufferSize >= nSize + 1)
    return;
  char* pBuffer = AllocateLineBuffer(nSize + 1);
  if (!pBuffer)
    throw std::bad_alloc();
  delete[] * plpszBuffer;
  *plpszBuffer = pBuffer;
  m_nLineBufferSize = nSize + 1;
}

void CNMEAParser::SaveRemainder(const char* lpcszString)
{
  const std::size_t nLength = std::strlen(lpcszString);
  const char* pKept =
      nLength > CARRY_OVER_SIZE ? lpcszString + (nLength - CARRY_OVER_SIZE) : lpcszString;
  const std::size_t nKept = nLength > CARRY_OVER_SIZE ? CARRY_OVER_SIZE : nLength;
  std::memcpy(m_szCarryOver, pKept, nKept);
  m_szCarryOver[nKept] = '\0';
}

std::int32_t CNMEAParser::GetTalker(const char* lpcszMessage)
{
  for (const Talker& talker : talkers)
    if (lpcszMessage[0] == talker.name[0] && lpcszMessage[1] == talker.name[1])
      return talker.value;
  return 0;
}

bool CNMEAParser::HasValidChecksum(const char* lpcszLine)
{
  const char* pMark = std::strchr(lpcszLine, '*');
  if (!pMark)
    return true;
  unsigned nSum = 0;
  for (const char* p = lpcszLine + 1; p < pMark; ++p)
    nSum ^= static_cast<unsigned char>(*p);
  const int nHigh = hex_value(pMark[1]);
  const int nLow = nHigh < 0 ? -1 : hex_value(pMark[2]);
  if (nLow >= 0 && static_cast<unsigned>(nHigh * 16 + nLow) == nSum) {
    m_bInChecksumFailures = false;
    return true;
  }
  if (!m_bInChecksumFailures)
    LogFormat(GetLogger(), "Checksum mismatch, line ignored: %s\n", lpcszLine);
  m_bInChecksumFailures = true;
  return false;
}

bool CNMEAParser::ParseLine(const char* lpcszLine)
{
  WEXOGPS_REQUIRE((lpcszLine) != NULL);
  if (std::strlen(lpcszLine) < 6 || lpcszLine[0] != '$' || lpcszLine[1] == 'P')
    return false;
  if (!HasValidChecksum(lpcszLine)) {
    m_bLastSentenceGSA = false;
    return false;
  }
  const std::int32_t nTalker = GetTalker(lpcszLine + 1);
  m_szLineTalker[0] = lpcszLine[1];
  m_szLineTalker[1] = lpcszLine[2];
  const char* lpcszMessage = lpcszLine + 3;
  using Handler = void (CNMEAParser::*)(std::int32_t, const char*);
  struct Dispatch {
    const char* type;
    Handler handler;
  };
  static const Dispatch handlers[] = {{"GGA", &CNMEAParser::ParseGGA},
                                      {"GSV", &CNMEAParser::ParseGSV},
                                      {"RMC", &CNMEAParser::ParseRMC},
                                      {"GSA", &CNMEAParser::ParseGSA},
                                      {"VTG", &CNMEAParser::ParseVTG}};
  for (const Dispatch& entry : handlers) {
    if (std::strncmp(lpcszMessage, entry.type, 3) != 0)
      continue;
    try {
      (this->*entry.handler)(nTalker, lpcszMessage);
    } catch (const std::exception&) {
      LogFormat(GetLogger(), "Exception on parsing: %s\n", lpcszLine);
      // A refused line still comes between GSA lines: those after it are
      // a new run, not more of the last one's systems.
      m_bLastSentenceGSA = false;
      return false;
    }
    m_bLastSentenceGSA = entry.handler == &CNMEAParser::ParseGSA;
    return true;
  }
  m_bLastSentenceGSA = false;
  return false;
}

bool CNMEAParser::ReadNumber(char* szText, double* pfValue) const
{
  if (szText[0] == '\0') {
    *pfValue = 0;
    return true;
  }
  if (char* pPoint = std::strchr(szText, '.'))
    *pPoint = m_cDecimalPoint;
  char* pEnd = nullptr;
  const double fValue = std::strtod(szText, &pEnd);
  if (pEnd == szText || (*pEnd != '\0' && !is_blank(*pEnd)))
    return false;
  // strtod also takes "nan", "inf" and decimals beyond the doubles: no
  // receiver sends them, and such a value would stand in the record as a
  // valid position, speed or precision.
  if (!std::isfinite(fValue))
    return false;
  *pfValue = fValue;
  return true;
}

double CNMEAParser::ReadAngle(char* lpszAngle, const char* lpszType, const char* lpszPositive,
                              const char* lpszNegative) const
{
  // Only the hemisphere gives the sign: an empty or unknown one would
  // mirror the position to the other side of the equator or meridian.
  const bool bPositive = std::strcmp(lpszType, lpszPositive) == 0;
  CheckOrThrow(bPositive || std::strcmp(lpszType, lpszNegative) == 0);
  double fValue = 0;
  CheckOrThrow(ReadNumber(lpszAngle, &fValue));
  // The field is degrees and minutes, ddmm.mmmm: a sign would contradict
  // the hemisphere (-4807.038 with S read as north), and 60 minutes or more
  // would spill into the next degree (4875.000 read as 49.25 degrees).
  CheckOrThrow(!std::signbit(fValue) && std::fmod(fValue, 100) < 60);
  const double q = fValue / 100;
  const double fDegrees = std::trunc(q);
  const double fMinutes = (q - fDegrees) * 100;
  const double fAngle = fMinutes / 60 + fDegrees;
  return bPositive ? fAngle : -fAngle;
}

void CNMEAParser::ReadCoordinates(CNMEATokenizer& tokenizer, double* pptCoordsX, double* pptCoordsY,
                                  bool* pbCoordRead, bool* pbCoordPresent) const
{
  char szLatitude[short_field_size];
  char szLatitudeType[short_field_size];
  char szLongitude[short_field_size];
  char szLongitudeType[short_field_size];
  *pbCoordRead = false;
  *pbCoordPresent = false;
  if (!read_field(tokenizer, szLatitude, short_field_size) ||
      !read_field(tokenizer, szLatitudeType, short_field_size) ||
      !read_field(tokenizer, szLongitude, short_field_size) ||
      !read_field(tokenizer, szLongitudeType, short_field_size))
    return;
  *pbCoordRead = true;
  // A receiver without a fix sends empty fields: that is no position, not
  // 0 degrees north and east.
  if (szLatitude[0] == '\0' || szLongitude[0] == '\0')
    return;
  const double fLatitude = ReadAngle(szLatitude, szLatitudeType, "N", "S");
  const double fLongitude = ReadAngle(szLongitude, szLongitudeType, "E", "W");
  // Beyond the poles or half way round is no position on the earth.
  CheckOrThrow(std::fabs(fLatitude) <= 90 && std::fabs(fLongitude) <= 180);
  *pptCoordsY = fLatitude;
  *pptCoordsX = fLongitude;
  *pbCoordPresent = true;
}

double CNMEAParser::ReadCourse(char* lpszCourse) const
{
  double fValue = 0;
  CheckOrThrow(ReadNumber(lpszCourse, &fValue));
  return fValue * radians_per_degree;
}

double CNMEAParser::ReadSpeed(char* lpszSpeed) const
{
  double fValue = 0;
  CheckOrThrow(ReadNumber(lpszSpeed, &fValue));
  return fValue * miles_per_hour_per_knot;
}

std::int32_t CNMEAParser::ReadFixIndicator(const char* lpcszPFI)
{
  if (lpcszPFI[0] == '\0')
    return 0;
  const std::int32_t nFix = read_whole_number(lpcszPFI);
  return nFix >= 0 && nFix <= 8 ? nFix : 1;
}

bool CNMEAParser::IsValid(const char* lpcszValid)
{
  return lpcszValid[0] == 'A';
}

void CNMEAParser::ReadTimeOfDay(const char* lpszUTC, int* pnHour, int* pnMinute,
                                int* pnSecond) const
{
  static constexpr int limits[] = {24, 60, 60};
  int* const values[] = {pnHour, pnMinute, pnSecond};
  for (int i = 0; i < 3; ++i) {
    CheckOrThrow(read_two_digits(lpszUTC + 2 * i, values[i]));
    // A leap second is added as 23:59:60 UTC, which receivers report.
    const bool bLeapSecond = i == 2 && *pnHour == 23 && *pnMinute == 59 && *values[i] == 60;
    CheckOrThrow(*values[i] < limits[i] || bLeapSecond);
  }
  // Calendar times count whole seconds and have no 61st: the leap second
  // stays the minute's last. Carried into the next second it would be the
  // next day's midnight, taking a time of day back to the start of the
  // stored date and a date forward before the receiver's own.
  if (*pnSecond == 60)
    *pnSecond = 59;
}

std::int64_t CNMEAParser::ReadUTC(const char* lpszUTC, std::int32_t* peType) const
{
  if (std::strlen(lpszUTC) < 6) {
    *peType = GPS_TIME_CLOCK;
    return PlatformGetCurrentTime();
  }
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;
  ReadTimeOfDay(lpszUTC, &nHour, &nMinute, &nSecond);
  *peType = GPS_TIME_TIME_OF_DAY;
  return PlatformMakeTimeToday(nHour, nMinute, nSecond);
}

std::int64_t CNMEAParser::ReadDateTime(const char* lpszUTC, const char* lpszDate,
                                       std::int32_t* peType) const
{
  if (std::strlen(lpszDate) < 6)
    return ReadUTC(lpszUTC, peType);
  CheckOrThrow(std::strlen(lpszUTC) >= 6);
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;
  ReadTimeOfDay(lpszUTC, &nHour, &nMinute, &nSecond);
  // ddmmyy; a day or month of 0 is as wrong as one above the calendar's.
  static constexpr int lowest[] = {1, 1, 0};
  static constexpr int highest[] = {31, 12, 99};
  int date[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    CheckOrThrow(read_two_digits(lpszDate + 2 * i, &date[i]));
    CheckOrThrow(date[i] >= lowest[i] && date[i] <= highest[i]);
  }
  const int nYear = date[2] <= 70 ? 2000 + date[2] : 1900 + date[2];
  // The calendar conversion would roll 31 February into March: a day the
  // month does not have is no date.
  CheckOrThrow(date[0] <= days_in_month(nYear, date[1]));
  *peType = GPS_TIME_DATE_AND_TIME;
  return PlatformMakeTime(nYear, date[1], date[0], nHour, nMinute, nSecond);
}

void CNMEAParser::SetTime(std::int64_t tTime, std::int32_t eType)
{
  if (eType == GPS_TIME_TIME_OF_DAY && m_locationInfo.timeType == GPS_TIME_DATE_AND_TIME) {
    // A time of day half a day or more before the stored time has passed
    // midnight since the last dated sentence (GGA and GLL come between the
    // RMCs, and some receivers send RMC seldom): it belongs to the next day,
    // not to the start of the stored one. A time of day more than half a
    // day after the stored time was sent before a midnight the stored time
    // has already passed (a GGA of 23:59:59 coming after the RMC of
    // 00:00:01): it belongs to the day before, not to the end of the
    // stored one.
    constexpr std::int64_t half_day = 12 * 60 * 60;
    const std::int64_t stored = m_locationInfo.time;
    std::int64_t joined = PlatformCombineDateTime(stored, tTime);
    if (joined <= stored - half_day)
      joined += 2 * half_day;
    else if (joined > stored + half_day)
      joined -= 2 * half_day;
    m_locationInfo.time = joined;
    return;
  }
  m_locationInfo.time = tTime;
  m_locationInfo.timeType = eType;
}

void CNMEAParser::StoreIfChanged(double* pfStored, double fValue, std::int32_t nChangedBit)
{
  if (*pfStored != fValue) {
    *pfStored = fValue;
    m_nChangedMask |= nChangedBit;
  }
}

void CNMEAParser::ParseGGA(std::int32_t /*nTalker*/, const char* lpcszMessageLine)
{
  CNMEATokenizer tokenizer;
  tokenizer.Init(lpcszMessageLine, field_delimiters);
  char szField[field_size];
  if (!read_field(tokenizer, szField) || !read_field(tokenizer, szField))
    return;
  std::int32_t eTimeType = GPS_TIME_CLOCK;
  const std::int64_t tTime = ReadUTC(szField, &eTimeType);
  double x = 0;
  double y = 0;
  bool bCoordRead = false;
  bool bCoordPresent = false;
  ReadCoordinates(tokenizer, &x, &y, &bCoordRead, &bCoordPresent);
  if (!bCoordRead || !read_field(tokenizer, szField))
    return;
  const std::int32_t nFix = ReadFixIndicator(szField);

  // Satellites in use, HDOP, altitude, (unit), geoid separation.
  double values[4] = {0, 0, 0, 0};
  bool present[4] = {false, false, false, false};
  for (int i = 0; i < 4; ++i) {
    if (i == 3 && !read_field(tokenizer, szField))
      return;
    if (!read_field(tokenizer, szField))
      return;
    present[i] = szField[0] != '\0';
    CheckOrThrow(ReadNumber(szField, &values[i]));
  }
  // A count beyond the whole numbers the record holds cannot be read.
  CheckOrThrow(values[0] > -2147483649.0 && values[0] < 2147483648.0);
  const std::int32_t nSatellites = static_cast<std::int32_t>(values[0]);

  GPSLocationInfo& info = m_locationInfo;
  if (info.fixQuality != nFix) {
    info.fixQuality = nFix;
    m_nChangedMask |= GPS_CHANGED_FIX;
  }
  if (info.satellitesUsed != nSatellites) {
    info.satellitesUsed = nSatellites;
    m_nChangedMask |= GPS_CHANGED_PRECISION;
  }
  if (bCoordPresent && (info.x != x || info.y != y)) {
    info.x = x;
    info.y = y;
    m_nChangedMask |= GPS_CHANGED_POSITION;
  }
  if (info.altitude != values[2] || info.geoidHeight != values[3]) {
    info.altitude = values[2];
    info.geoidHeight = values[3];
    m_nChangedMask |= GPS_CHANGED_ALTITUDE;
  }
  StoreIfChanged(&info.hdop, values[1], GPS_CHANGED_PRECISION);
  if (bCoordPresent)
    info.validFields |= GPS_VALID_X | GPS_VALID_Y;
  static constexpr std::int32_t valid_bits[] = {GPS_VALID_SATELLITES_USED, GPS_VALID_HDOP,
                                                GPS_VALID_ALTITUDE, GPS_VALID_GEOID_HEIGHT};
  for (int i = 0; i < 4; ++i)
    if (present[i])
      info.validFields |= valid_bits[i];
  SetTime(tTime, eTimeType);
}

void CNMEAParser::ParseRMC(std::int32_t /*nTalker*/, const char* lpcszMessageLine)
{
  CNMEATokenizer tokenizer;
  tokenizer.Init(lpcszMessageLine, field_delimiters);
  char szField[field_size];
  char szTime[short_field_size];
  if (!read_field(tokenizer, szField) || !read_field(tokenizer, szTime, short_field_size) ||
      !read_field(tokenizer, szField))
    return;
  GPSLocationInfo& info = m_locationInfo;
  const std::int32_t nFix = IsValid(szField) ? (info.fixQuality != 0 ? info.fixQuality : 1) : 0;
  double x = 0;
  double y = 0;
  bool bCoordRead = false;
  bool bCoordPresent = false;
  ReadCoordinates(tokenizer, &x, &y, &bCoordRead, &bCoordPresent);
  if (!bCoordRead || !read_field(tokenizer, szField))
    return;
  // An empty speed or course (a receiver between fixes) leaves the last
  // one, as VTG's do: read as 0 beside the valid bit of an earlier value it
  // would show a moving receiver standing still and heading north.
  const bool bSpeedPresent = szField[0] != '\0';
  const double fSpeed = bSpeedPresent ? ReadSpeed(szField) : info.speed;
  if (!read_field(tokenizer, szField))
    return;
  const bool bCoursePresent = szField[0] != '\0';
  const double fCourse = bCoursePresent ? ReadCourse(szField) : info.course;
  char szDate[short_field_size];
  if (!read_field(tokenizer, szDate, short_field_size))
    return;
  std::int32_t eTimeType = GPS_TIME_CLOCK;
  const std::int64_t tTime = ReadDateTime(szTime, szDate, &eTimeType);

  if (info.fixQuality != nFix) {
    info.fixQuality = nFix;
    m_nChangedMask |= GPS_CHANGED_FIX;
  }
  if (bCoordPresent && (info.x != x || info.y != y)) {
    info.x = x;
    info.y = y;
    m_nChangedMask |= GPS_CHANGED_POSITION;
  }
  if (info.speed != fSpeed || info.course != fCourse) {
    info.speed = fSpeed;
    info.course = fCourse;
    m_nChangedMask |= GPS_CHANGED_VELOCITY;
  }
  SetTime(tTime, eTimeType);
  if (bCoordPresent)
    info.validFields |= GPS_VALID_X | GPS_VALID_Y;
  if (bSpeedPresent)
    info.validFields |= GPS_VALID_SPEED;
  if (bCoursePresent)
    info.validFields |= GPS_VALID_COURSE;
}

void CNMEAParser::ParseVTG(std::int32_t /*nTalker*/, const char* lpcszMessageLine)
{
  CNMEATokenizer tokenizer;
  tokenizer.Init(lpcszMessageLine, field_delimiters);
  char szField[field_size];
  // Fields in pairs: the value, then its marker (T, M, N); the first of the
  // line is the type.
  GPSLocationInfo& info = m_locationInfo;
  const double stored[3] = {info.course, info.magneticCourse, info.speed};
  double values[3] = {0, 0, 0};
  bool present[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) {
    if (!read_field(tokenizer, szField) || !read_field(tokenizer, szField))
      return;
    present[i] = szField[0] != '\0';
    // An empty speed or true course (a receiver between fixes) leaves the
    // last one: read as 0 beside a valid bit an earlier sentence set, it
    // would show a moving receiver standing still. An empty magnetic
    // course reads 0, which the location display takes for none and turns
    // to the true course: a kept old one would hold the heading still.
    if (!present[i])
      values[i] = i == 1 ? 0 : stored[i];
    else
      values[i] = i == 2 ? ReadSpeed(szField) : ReadCourse(szField);
  }
  if (info.course != values[0] || info.magneticCourse != values[1] || info.speed != values[2]) {
    info.course = values[0];
    info.magneticCourse = values[1];
    info.speed = values[2];
    m_nChangedMask |= GPS_CHANGED_VELOCITY;
  }
  static constexpr std::int32_t valid_bits[] = {GPS_VALID_COURSE, GPS_VALID_MAGNETIC_COURSE,
                                                GPS_VALID_SPEED};
  for (int i = 0; i < 3; ++i)
    if (present[i])
      info.validFields |= valid_bits[i];
}

void CNMEAParser::ParseGSA(std::int32_t /*nTalker*/, const char* lpcszMessageLine)
{
  CNMEATokenizer tokenizer;
  tokenizer.Init(lpcszMessageLine, field_delimiters);
  char szField[field_size];
  // The type, the selection mode and the fix mode.
  for (int i = 0; i < 3; ++i)
    if (!read_field(tokenizer, szField))
      return;
  // One list over a run of GSA lines, one per satellite system.
  if (!m_bLastSentenceGSA) {
    m_satellitesUsed.clear();
    m_satelliteSystemsUsed.clear();
  }
  // A receiver that sends GSA lines alone repeats its satellites in one
  // endless run: each is used once. Since NMEA 4.10 the line's last field
  // names its system, and two systems may number satellites alike (GPS 7
  // and Galileo 7), so a satellite is known by its number and that system
  // (none before 4.10, whose systems number their satellites apart).
  const std::int32_t nSystem = gsa_system(lpcszMessageLine);
  for (int i = 0; i < satellites_per_gsa; ++i) {
    if (!read_field(tokenizer, szField, satellite_field_size))
      return;
    if (szField[0] == '\0' || m_satellitesUsed.size() >= max_satellites_used)
      continue;
    const std::int32_t nId = read_whole_number(szField);
    bool bKnown = false;
    for (std::size_t k = 0; k < m_satellitesUsed.size() && !bKnown; ++k)
      bKnown = m_satellitesUsed[k] == nId && m_satelliteSystemsUsed[k] == nSystem;
    if (!bKnown) {
      m_satellitesUsed.push_back(nId);
      m_satelliteSystemsUsed.push_back(nSystem);
    }
  }
  // PDOP, HDOP, VDOP. An empty one (a receiver without a 3D fix sends
  // none) leaves that value and its valid bit as they were: read as 0 it
  // would stand as a perfect precision. One that does not read is 0.
  double values[3] = {0, 0, 0};
  bool present[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) {
    if (!read_field(tokenizer, szField))
      return;
    present[i] = szField[0] != '\0';
    if (!ReadNumber(szField, &values[i]))
      values[i] = 0;
  }
  GPSLocationInfo& info = m_locationInfo;
  struct Target {
    double* pfStored;
    double fValue;
    bool bPresent;
    std::int32_t nValidBit;
  };
  const Target targets[] = {{&info.pdop, values[0], present[0], GPS_VALID_PDOP},
                            {&info.vdop, values[2], present[2], GPS_VALID_VDOP},
                            {&info.hdop, values[1], present[1], GPS_VALID_HDOP}};
  for (const Target& target : targets) {
    if (!target.bPresent || *target.pfStored == target.fValue)
      continue;
    *target.pfStored = target.fValue;
    m_nChangedMask |= GPS_CHANGED_PRECISION;
    info.validFields |= target.nValidBit;
  }
}

void CNMEAParser::ReadSatellite(CNMEATokenizer& tokenizer, std::int32_t /*nTalker*/,
                                SGPSSatellite* pSatellite, bool* pbSatelliteRead) const
{
  char szFields[4][satellite_field_size];
  *pbSatelliteRead = false;
  for (auto& szField : szFields)
    if (!read_field(tokenizer, szField, satellite_field_size))
      return;
  if (szFields[0][0] == '\0')
    return;
  pSatellite->id = read_whole_number(szFields[0]);
  // Signed: a receiver may put a satellite below the horizon, which an
  // unsigned reading would turn into some 10^17 radians.
  pSatellite->elevation =
      static_cast<double>(std::strtol(szFields[1], nullptr, 10)) * radians_per_degree;
  pSatellite->azimuth =
      static_cast<double>(std::strtol(szFields[2], nullptr, 10)) * radians_per_degree;
  pSatellite->snr = read_whole_number(szFields[3]);
  *pbSatelliteRead = true;
}

std::size_t CNMEAParser::FindTalkerSatellites(GPSTalkerClass eClass)
{
  for (std::size_t i = 0; i < m_talkerSatellites.size(); ++i)
    if (m_talkerSatellites[i].szTalker[0] == m_szLineTalker[0] &&
        m_talkerSatellites[i].szTalker[1] == m_szLineTalker[1])
      return i;
  if (m_talkerSatellites.size() >= MAX_GSV_TALKERS) {
    // Any two characters make a talker: a stream of garbage must not
    // make the table grow, and the talker longest quiet is the one least
    // likely still sending.
    const auto quietest =
        std::min_element(m_talkerSatellites.begin(), m_talkerSatellites.end(),
                         [](const STalkerSatellites& a, const STalkerSatellites& b) {
                           return a.nLastEnded < b.nLastEnded;
                         });
    const GPSTalkerClass eDropped = quietest->eClass;
    const bool bHadList = quietest->bHasList;
    m_talkerSatellites.erase(quietest);
    if (bHadList) {
      MergeSatellitesInView(eDropped);
      m_nChangedMask |= eDropped == GPSTalkerClass::Glonass ? GPS_CHANGED_GLONASS_SATELLITES
                                                            : GPS_CHANGED_SATELLITES;
    }
  }
  STalkerSatellites talker{};
  talker.szTalker[0] = m_szLineTalker[0];
  talker.szTalker[1] = m_szLineTalker[1];
  talker.eClass = eClass;
  talker.nLastEnded = m_nSequencesEnded;
  m_talkerSatellites.push_back(std::move(talker));
  return m_talkerSatellites.size() - 1;
}

std::int32_t CNMEAParser::DropQuietTalkers(std::size_t nSender)
{
  // Quiet: the sender has ended TALKER_QUIET_SEQUENCES sequences since the
  // talker's last one (or since it came, without one).
  const std::uint64_t nSenderOldest = m_talkerSatellites[nSender].ended[TALKER_QUIET_SEQUENCES - 1];
  std::int32_t nChanged = 0;
  for (std::size_t i = 0; i < m_talkerSatellites.size();) {
    const STalkerSatellites& talker = m_talkerSatellites[i];
    if (i == nSender || nSenderOldest <= talker.nLastEnded) {
      ++i;
      continue;
    }
    if (talker.bHasList)
      nChanged |= talker.eClass == GPSTalkerClass::Glonass ? GPS_CHANGED_GLONASS_SATELLITES
                                                           : GPS_CHANGED_SATELLITES;
    m_talkerSatellites.erase(m_talkerSatellites.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < nSender)
      --nSender;
  }
  return nChanged;
}

void CNMEAParser::MergeSatellitesInView(GPSTalkerClass eClass)
{
  // Talkers in the order they came; two systems may number satellites
  // alike (GPS 7 and Galileo 7), so both stay.
  m_satellitesInView.Clear(eClass);
  for (const STalkerSatellites& talker : m_talkerSatellites)
    if (talker.eClass == eClass && talker.bHasList)
      for (const SGPSSatellite& satellite : talker.satellites)
        m_satellitesInView.Append(eClass, satellite);
  m_satellitesInView.time = PlatformGetCurrentTime();
  m_satellitesInView.timeType = GPS_TIME_CLOCK;
}

void CNMEAParser::ParseGSV(std::int32_t nTalker, const char* lpcszMessageLine)
{
  CNMEATokenizer tokenizer;
  tokenizer.Init(lpcszMessageLine, field_delimiters);
  char szField[field_size];
  if (!read_field(tokenizer, szField) || !read_field(tokenizer, szField))
    return;
  const std::int32_t nTotal = read_whole_number(szField);
  if (!read_field(tokenizer, szField))
    return;
  const std::int32_t nMessage = read_whole_number(szField);
  // Each talker assembles its own sequence: a multi-system receiver may
  // start one system's sequence before another's has ended.
  const std::size_t nIndex = FindTalkerSatellites(TalkerClassOf(nTalker));
  std::vector<SGPSSatellite>& assembly = m_talkerSatellites[nIndex].assembly;
  if (nMessage == 1)
    assembly.clear();
  if (!read_field(tokenizer, szField))
    return;
  for (int i = 0; i < satellites_per_gsv; ++i) {
    SGPSSatellite satellite{};
    bool bRead = false;
    ReadSatellite(tokenizer, nTalker, &satellite, &bRead);
    if (!bRead)
      break;
    // A message sent again (a run that lost its first or last one) names
    // satellites the sequence already holds: the first reading stands.
    const bool bKnown =
        std::any_of(assembly.begin(), assembly.end(),
                    [&satellite](const SGPSSatellite& known) { return known.id == satellite.id; });
    if (!bKnown && assembly.size() < max_assembled_satellites)
      assembly.push_back(satellite);
  }
  if (nMessage != nTotal)
    return;
  STalkerSatellites& talker = m_talkerSatellites[nIndex];
  talker.satellites.swap(talker.assembly);
  talker.assembly.clear();
  talker.bHasList = true;
  talker.nLastEnded = ++m_nSequencesEnded;
  std::copy_backward(talker.ended, talker.ended + TALKER_QUIET_SEQUENCES - 1,
                     talker.ended + TALKER_QUIET_SEQUENCES);
  talker.ended[0] = talker.nLastEnded;
  const GPSTalkerClass eClass = talker.eClass;
  const std::int32_t nChanged = (eClass == GPSTalkerClass::Glonass ? GPS_CHANGED_GLONASS_SATELLITES
                                                                   : GPS_CHANGED_SATELLITES) |
                                DropQuietTalkers(nIndex);
  if (nChanged & GPS_CHANGED_SATELLITES)
    MergeSatellitesInView(GPSTalkerClass::Other);
  if (nChanged & GPS_CHANGED_GLONASS_SATELLITES)
    MergeSatellitesInView(GPSTalkerClass::Glonass);
  m_nChangedMask |= nChanged;
}

} // namespace Wexogps
