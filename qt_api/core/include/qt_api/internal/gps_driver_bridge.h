// The one way the public GPS layers reach the GPS library: flat functions
// over the library's records and over driver handles, each checking its
// arguments and reporting every failure by throwing an int code, and the
// callbacks through which a driver's events reach a layer.
//
// Codes: 160 a bad argument (thrown before anything is made or changed),
// 14 out of memory, 50 a failed library or platform step (any other
// exception inside). Objects a function returns belong to the caller, who
// frees them with the matching Delete/Free function.
#pragma once

#include <cstdint>

#include "wexogps/comports.h"
#include "wexogps/gps_types.h"

namespace Gavlin {

enum Gps_bridge_error : int { gps_bad_arguments = 160, gps_out_of_memory = 14, gps_not_supported = 50 };

// A port's line settings as the layers see them: parity 0 none, 1 odd,
// 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two.
struct GPSPortParameters {
  std::int32_t baudRate;
  std::int32_t parity;
  std::int32_t stopBits;
  std::int32_t dataBits;
};

// Implemented by a GPS layer. Called on the library's threads while the
// driver holds its listener lock: take what is needed and return at once.
class GpsCallbacksInterface {
public:
  virtual ~GpsCallbacksInterface() = default;
  virtual void onStatusChanged() = 0;
  // The driver's changed mask, unchanged (the PositionChangeType bits).
  virtual void onDataUpdated(int changedMask) = 0;
  virtual void onNMEASentence(const char* sentence) = 0;
};

class CGPSDriverWrp;
using GpsPortInfo = Wexogps::GPSPortInfo;
using GpsPortInfoList = Wexogps::CCOMPortCollectionI;

// Ports.
bool CheckGPSPortInfo(GpsPortInfo* port, bool* isGpsPort);
// The first port a receiver answers on, or null when none does.
GpsPortInfo* DetectGPSPortInfo(int maxPorts);
GpsPortInfo* CreatePortInfo(const char* name, const GPSPortParameters& parameters);
const char* GetPortInfoName(GpsPortInfo* port);
bool CopyPortInfoName(char* destination, const char* name);
bool GetPortInfoParameters(GpsPortInfo* port, GPSPortParameters* parameters);
bool SetPortInfoParameters(GpsPortInfo* port, const GPSPortParameters& parameters);
void DeletePortInfo(GpsPortInfo* port);
GpsPortInfoList* CreatePortInfoList(int maxPorts);
int GetPortInfoCount(GpsPortInfoList* list);
GpsPortInfo* GetPortInfoAt(GpsPortInfoList* list, int index, bool* inUse);
void DeletePortInfoList(GpsPortInfoList* list);

// Drivers: registered with the callbacks at creation, not started.
CGPSDriverWrp* CreateSerialGPSDriver(GpsPortInfo* port, GpsCallbacksInterface* callbacks);
// One playback step every playbackInterval milliseconds, again from the
// start at the end when loop is set; it plays only while the driver runs.
CGPSDriverWrp* CreateFileGPSDriver(const char* filePath, int playbackInterval, bool loop,
                                   GpsCallbacksInterface* callbacks);
int GetGPSDriverStatus(CGPSDriverWrp* driver);
bool GetGPSDriverLocation(CGPSDriverWrp* driver, Wexogps::GPSLocationInfo* location);
// The identifiers of the satellites used in the fix, or null (count 0)
// when there are none.
int* GetGPSDriverSatellitesIDs(CGPSDriverWrp* driver, int* count);
void FreeGPSSatellitesIDs(int* ids);
// Null when the driver has no satellites state to give.
Wexogps::GPSSatellitesState* GetGPSDriverSatellitesState(CGPSDriverWrp* driver);
bool StartGPSDriver(CGPSDriverWrp* driver);
bool StopGPSDriver(CGPSDriverWrp* driver);
int GetGPSDriverTimeout(CGPSDriverWrp* driver);
bool SetGPSDriverTimeout(CGPSDriverWrp* driver, int milliseconds);
// Stops a started driver first.
void DeleteGPSDriver(CGPSDriverWrp* driver);

// Satellites in view: those of talker "GL" apart from all others.
int GetSatelliteCount(Wexogps::GPSSatellitesState* state);
bool GetSatellite(Wexogps::GPSSatellitesState* state, int index, Wexogps::SGPSSatellite* satellite);
int GetGlonassSatelliteCount(Wexogps::GPSSatellitesState* state);
bool GetGlonassSatellite(Wexogps::GPSSatellitesState* state, int index, Wexogps::SGPSSatellite* satellite);
bool GetSatellitesTime(Wexogps::GPSSatellitesState* state, std::int64_t* time);
int GetSatellitesTimeType(Wexogps::GPSSatellitesState* state);
void FreeGPSSatellitesState(Wexogps::GPSSatellitesState* state);

} // namespace Gavlin
