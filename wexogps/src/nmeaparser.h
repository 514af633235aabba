// The NMEA 0183 parser: text from a receiver, in chunks of any size, becomes
// the position record, the precision values and the satellites in view.
// GGA, GSA, GSV, RMC and VTG are read from every talker but proprietary
// ones; any other line is ignored. A line whose checksum does not match is
// ignored too, so a corrupted line never moves the position. After each
// chunk the parser tells which values changed and which sentences it
// recognised.
//
// The satellites in view are the union of what each talker (GP, GL, GA,
// GB...) last reported in a complete GSV sequence: a multi-system receiver
// sends one sequence per system, and each replaces only its own talker's
// list.
//
// Threading: ProcessData, Start and Stop take the parser's lock and may run
// on different threads. The accessors take none: they are read on the
// thread that called ProcessData, right after it, and the values copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nmeatokenizer.h"
#include "wexogps/gps_types.h"
#include "wexogps/platform.h"

namespace Wexogps {

class CNMEAParser {
public:
  // The unfinished end of a chunk kept for the next one, at most.
  static constexpr std::size_t CARRY_OVER_SIZE = 512;
  // A talker whose GSV sequences stop (a system the receiver no longer
  // tracks) drops out of the satellites in view when another talker ends
  // this many sequences after its last one: some five seconds at the
  // usual one sequence a second, whatever pace a log is played at.
  static constexpr std::size_t TALKER_QUIET_SEQUENCES = 5;
  // Talkers whose satellites are kept at most; a new one beyond them takes
  // the place of the one longest quiet.
  static constexpr std::size_t MAX_GSV_TALKERS = 16;

  CNMEAParser();
  virtual ~CNMEAParser();
  CNMEAParser(const CNMEAParser&) = delete;
  CNMEAParser& operator=(const CNMEAParser&) = delete;

  // Requires a stopped parser; clears the records. Always true.
  bool Start();
  // Requires a started parser; drops the unfinished text.
  void Stop();
  // Consumes one chunk. False only when processing broke off (the status
  // is then GPS_STATUS_PARSE_ERROR).
  bool ProcessData(const char* lpcszString);

  const GPSLocationInfo& GetLocationInfo() const { return m_locationInfo; }
  const GPSSatellitesState& GetSatellitesState() const { return m_satellitesInView; }
  // The satellites used, from the last run of GSA lines; a number may come
  // twice where two systems number their satellites alike.
  const std::vector<std::int32_t>& GetSatellitesIDs() const { return m_satellitesUsed; }
  // The sentences recognised in the last chunk, without their line ends.
  const std::vector<std::string>& GetSentences() const { return m_sentences; }
  std::int32_t GetChangedMask() const { return m_nChangedMask; }
  std::int32_t GetStatus() const { return m_nStatus; }
  bool HasNewSentences() const { return m_bNewSentences; }
  bool IsLastSentenceGSA() const { return m_bLastSentenceGSA; }

protected:
  // Makes the line buffer; throws std::bad_alloc when it cannot.
  virtual char* AllocateLineBuffer(std::size_t nSize);

private:
  bool ParseLine(const char* lpcszLine);
  static std::int32_t GetTalker(const char* lpcszMessage);
  void ParseGGA(std::int32_t nTalker, const char* lpcszMessageLine);
  void ParseGSA(std::int32_t nTalker, const char* lpcszMessageLine);
  void ParseGSV(std::int32_t nTalker, const char* lpcszMessageLine);
  void ParseRMC(std::int32_t nTalker, const char* lpcszMessageLine);
  void ParseVTG(std::int32_t nTalker, const char* lpcszMessageLine);

  bool ReadNumber(char* szText, double* pfValue) const;
  // The hemisphere must be lpszPositive or lpszNegative (N/S, E/W).
  double ReadAngle(char* lpszAngle, const char* lpszType, const char* lpszPositive,
                   const char* lpszNegative) const;
  // pbCoordRead: all four fields were there; pbCoordPresent: neither
  // latitude nor longitude was empty.
  void ReadCoordinates(CNMEATokenizer& tokenizer, double* pptCoordsX, double* pptCoordsY,
                       bool* pbCoordRead, bool* pbCoordPresent) const;
  double ReadCourse(char* lpszCourse) const;
  double ReadSpeed(char* lpszSpeed) const;
  static std::int32_t ReadFixIndicator(const char* lpcszPFI);
  static bool IsValid(const char* lpcszValid);
  std::int64_t ReadUTC(const char* lpszUTC, std::int32_t* peType) const;
  std::int64_t ReadDateTime(const char* lpszUTC, const char* lpszDate, std::int32_t* peType) const;
  void ReadSatellite(CNMEATokenizer& tokenizer, std::int32_t nTalker, SGPSSatellite* pSatellite,
                     bool* pbSatelliteRead) const;
  void ReadTimeOfDay(const char* lpszUTC, int* pnHour, int* pnMinute, int* pnSecond) const;
  void SetTime(std::int64_t tTime, std::int32_t eType);
  // The index of the current line's talker in m_talkerSatellites, added
  // when it is new.
  std::size_t FindTalkerSatellites(GPSTalkerClass eClass);
  // Drops the talkers gone quiet while the talker at nSender ended its
  // sequences; the change bits of the classes that lost a list.
  std::int32_t DropQuietTalkers(std::size_t nSender);
  // Rebuilds one class of the satellites in view from the talkers' lists.
  void MergeSatellitesInView(GPSTalkerClass eClass);
  void SaveRemainder(const char* lpcszString);
  void EnsureLineBuffer(std::size_t nSize, char** plpszBuffer);
  // False (and a log line at the start of a run of them) when the line has
  // a checksum that does not match; a line without one passes.
  bool HasValidChecksum(const char* lpcszLine);
  void StoreIfChanged(double* pfStored, double fValue, std::int32_t nChangedBit);

  std::unique_ptr<CCriticalSectionI> m_csParser;
  GPSLocationInfo m_locationInfo{};
  GPSSatellitesState m_satellitesInView;
  // One talker's satellites: its last complete GSV sequence and the one
  // it is sending.
  struct STalkerSatellites {
    char szTalker[2];
    GPSTalkerClass eClass;
    bool bHasList;
    std::vector<SGPSSatellite> satellites;
    std::vector<SGPSSatellite> assembly;
    // m_nSequencesEnded when its last sequence ended (when it came, until
    // one has), and when its latest ones ended, newest first (0: none).
    std::uint64_t nLastEnded;
    std::uint64_t ended[TALKER_QUIET_SEQUENCES];
  };
  std::vector<STalkerSatellites> m_talkerSatellites;
  // GSV sequences ended by every talker so far: the clock by which a
  // talker's quiet is measured.
  std::uint64_t m_nSequencesEnded = 0;
  // The two talker characters of the line being handled.
  char m_szLineTalker[2] = {'\0', '\0'};
  std::int32_t m_nStatus = GPS_STATUS_OK;
  std::int32_t m_nChangedMask = 0;
  bool m_bStarted = false;
  bool m_bNewSentences = false;
  char m_szCarryOver[CARRY_OVER_SIZE + 1];
  std::string m_strWorking;
  std::vector<std::string> m_sentences;
  char* m_lpszLineBuffer = nullptr;
  std::size_t m_nLineBufferSize = 0;
  char m_cDecimalPoint = '.';
  bool m_bLastSentenceGSA = false;
  std::vector<std::int32_t> m_satellitesUsed;
  // The system of each satellite used (0: the line named none).
  std::vector<std::int32_t> m_satelliteSystemsUsed;
  // Inside a run of lines whose checksums failed: logged once per run.
  bool m_bInChecksumFailures = false;
};

} // namespace Wexogps
