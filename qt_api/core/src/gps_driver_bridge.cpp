// The flat functions over the GPS library: argument checks first, then the
// library call, every failure turned into its code.
#include "qt_api/internal/gps_driver_bridge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

#include "gps_driver_wrapper.h"
#include "wexogps/gps.h"
#include "wexogps/platform.h"

namespace Gavlin {

namespace {

// The rates a port may be given. Creating a port, changing its settings and reading them back all
// check against this list, so a new rate has to be added here first.
constexpr std::int32_t allowed_baud_rates[] = {110,   1200,  2400,  4800,   9600,   14400, 19200,
                                               38400, 56000, 57600, 115200, 128000, 256000};

bool is_allowed_baud_rate(std::int32_t rate)
{
  return std::find(std::begin(allowed_baud_rates), std::end(allowed_baud_rates), rate) != std::end(allowed_baud_rates);
}

// Parity and stop bits are checked as the system's numbers, before ParityFromSystem and
// StopBitsFromSystem convert them. Parity may be 0 to 4 and stop bits 0 to 2.
bool are_allowed_settings(const GPSPortParameters& parameters)
{
  return is_allowed_baud_rate(parameters.baudRate) && parameters.parity >= 0 && parameters.parity <= 4 &&
         parameters.stopBits >= 0 && parameters.stopBits <= 2;
}

// Failures leave the bridge as thrown int codes, not as return values. This one marks a caller's
// mistake; succeed_or_throw below marks a refusal by the library.
void require(bool condition)
{
  if (!condition)
    throw static_cast<int>(gps_bad_arguments);
}

void succeed_or_throw(bool succeeded)
{
  if (!succeeded)
    throw static_cast<int>(gps_not_supported);
}

// Runs one bridge operation: its own codes pass, an allocation failure
// becomes 14, any other exception of the library or platform 50.
template <class Operation>
auto guarded(Operation operation) -> decltype(operation())
{
  try {
    return operation();
  } catch (int) {
    // Has to stand before the catch-all, which would otherwise turn a specific code such as
    // gps_out_of_memory into gps_not_supported.
    throw;
  } catch (const std::bad_alloc&) {
    throw static_cast<int>(gps_out_of_memory);
  } catch (...) {
    throw static_cast<int>(gps_not_supported);
  }
}

// Wraps a new driver over the connection, owning it and the control.
CGPSDriverWrp* build_driver(std::unique_ptr<Wexogps::CCharStreamI>& connection,
                            std::unique_ptr<Wexogps::CStreamControlI> control, GpsCallbacksInterface* callbacks)
{
  std::unique_ptr<Wexogps::CGPSDriverI> driver;
  // The connection is passed by reference. If the call fails, the unique_ptrs here and in the
  // caller still free whatever they hold when the exception unwinds.
  succeed_or_throw(Wexogps::CreateGPSDriver(connection, &driver));
  auto wrapper = std::make_unique<CGPSDriverWrp>(std::move(driver), std::move(control));
  // Registers the wrapper as the driver's listener while the unique_ptr still owns it, so an
  // exception here destroys the wrapper instead of leaking it.
  wrapper->SetCallbacks(callbacks);
  return wrapper.release();
}

const std::vector<Wexogps::SGPSSatellite>& satellites_of(Wexogps::GPSSatellitesState* state,
                                                         Wexogps::GPSTalkerClass talker)
{
  require(state != nullptr);
  return state->Satellites(talker);
}

bool satellite_at(Wexogps::GPSSatellitesState* state, Wexogps::GPSTalkerClass talker, int index,
                  Wexogps::SGPSSatellite* satellite)
{
  const auto& satellites = satellites_of(state, talker);
  // The sign is tested before the cast to an unsigned type. With three satellites the indexes 0 to
  // 2 pass, while 3 and -1 are refused.
  require(satellite != nullptr && index >= 0 && static_cast<std::size_t>(index) < satellites.size());
  *satellite = satellites[static_cast<std::size_t>(index)];
  return true;
}

} // namespace

bool CheckGPSPortInfo(GpsPortInfo* port, bool* isGpsPort)
{
  require(port != nullptr && isGpsPort != nullptr);
  return guarded([&] {
    bool answered = false;
    const bool probed = Wexogps::IsGPSPort(*port, &answered);
    // The return value tells whether the probe could be made, the output whether a receiver
    // answered. When the probe fails, the caller's variable is left untouched.
    if (probed)
      *isGpsPort = answered;
    return probed;
  });
}

GpsPortInfo* DetectGPSPortInfo(int maxPorts)
{
  require(maxPorts >= 1);
  return guarded([&]() -> GpsPortInfo* {
    auto port = std::make_unique<GpsPortInfo>();
    bool found = false;
    succeed_or_throw(Wexogps::DetectGPSPort(port.get(), &found, maxPorts));
    // Finding no receiver is not an error and gives null, whereas a failed search throws. A port
    // that is returned belongs to the caller, who frees it with DeletePortInfo.
    return found ? port.release() : nullptr;
  });
}

GpsPortInfo* CreatePortInfo(const char* name, const GPSPortParameters& parameters)
{
  require(name != nullptr);
  // A bad setting here is reported as unsupported, unlike the setter.
  succeed_or_throw(are_allowed_settings(parameters));
  return guarded([&] {
    return new GpsPortInfo(name, parameters.baudRate, Wexogps::ParityFromSystem(parameters.parity),
                           static_cast<std::uint8_t>(parameters.dataBits),
                           Wexogps::StopBitsFromSystem(parameters.stopBits));
  });
}

const char* GetPortInfoName(GpsPortInfo* port)
{
  require(port != nullptr);
  // No copy is made: the caller gets the port's own name.
  return port->name;
}

bool CopyPortInfoName(char* destination, const char* name)
{
  require(destination != nullptr && name != nullptr);
  // The caller passes no buffer size, so the copy works with the fixed limit of 20, and the
  // destination has to be made for that.
  Wexogps::SafeStrCopy(destination, name, 20);
  return true;
}

bool GetPortInfoParameters(GpsPortInfo* port, GPSPortParameters* parameters)
{
  // The rate is checked on reading too, because a port filled in by the library has not passed
  // through are_allowed_settings. A refused port leaves the output unwritten.
  require(port != nullptr && parameters != nullptr && is_allowed_baud_rate(port->baudRate));
  parameters->baudRate = port->baudRate;
  parameters->parity = Wexogps::ParityToSystem(port->parity);
  parameters->stopBits = Wexogps::StopBitsToSystem(port->stopBits);
  parameters->dataBits = port->dataBits;
  return true;
}

bool SetPortInfoParameters(GpsPortInfo* port, const GPSPortParameters& parameters)
{
  // All checks come before the first assignment, so refused settings leave the port as it was.
  require(port != nullptr && are_allowed_settings(parameters));
  port->baudRate = parameters.baudRate;
  port->dataBits = static_cast<std::uint8_t>(parameters.dataBits);
  port->parity = Wexogps::ParityFromSystem(parameters.parity);
  port->stopBits = Wexogps::StopBitsFromSystem(parameters.stopBits);
  return true;
}

// Frees a port from DetectGPSPortInfo, CreatePortInfo or GetPortInfoAt; null is accepted and does
// nothing.
void DeletePortInfo(GpsPortInfo* port) { delete port; }

GpsPortInfoList* CreatePortInfoList(int maxPorts)
{
  require(maxPorts > 0);
  return guarded([&] {
    std::unique_ptr<Wexogps::CCOMPortCollectionI> list;
    succeed_or_throw(Wexogps::EnumerateCOMPorts(&list, maxPorts));
    // Ownership passes to the caller, who gives the list back through DeletePortInfoList.
    return list.release();
  });
}

int GetPortInfoCount(GpsPortInfoList* list)
{
  require(list != nullptr);
  return static_cast<int>(list->GetCount());
}

GpsPortInfo* GetPortInfoAt(GpsPortInfoList* list, int index, bool* inUse)
{
  require(list != nullptr && inUse != nullptr && index >= 0 && static_cast<std::uint32_t>(index) < list->GetCount());
  return guarded([&] {
    // Each call fills a new port object, which the caller frees separately from the list. If the
    // library refuses, the unique_ptr frees it before the code reaches the caller.
    auto port = std::make_unique<GpsPortInfo>();
    succeed_or_throw(list->GetPortInfo(static_cast<std::uint32_t>(index), port.get(), inUse));
    return port.release();
  });
}

void DeletePortInfoList(GpsPortInfoList* list) { delete list; }

// The wrapper keeps the callbacks as a bare pointer and does not free them, so they have to
// outlive the driver, up to DeleteGPSDriver. The same holds for the file driver.
CGPSDriverWrp* CreateSerialGPSDriver(GpsPortInfo* port, GpsCallbacksInterface* callbacks)
{
  require(port != nullptr && callbacks != nullptr);
  return guarded([&] {
    // A serial port has no playback to pause. The stub answers true to both calls, so the wrapper
    // can start and stop serial and file drivers by the same path.
    auto control = std::make_unique<CStreamControlStub>();
    // A receiver just plugged in or just released by a probe needs a
    // moment before its port opens again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::unique_ptr<Wexogps::CCharStreamI> connection;
    succeed_or_throw(Wexogps::CreateComConnection(*port, &connection));
    return build_driver(connection, std::move(control), callbacks);
  });
}

CGPSDriverWrp* CreateFileGPSDriver(const char* filePath, int playbackInterval, bool loop,
                                   GpsCallbacksInterface* callbacks)
{
  require(filePath != nullptr && callbacks != nullptr && playbackInterval > 0);
  return guarded([&] {
    std::FILE* file = std::fopen(filePath, "r");
    // A file that cannot be opened is reported as gps_not_supported, not as a bad argument.
    succeed_or_throw(file != nullptr);
    std::unique_ptr<Wexogps::CCharStreamI> connection;
    std::unique_ptr<Wexogps::CStreamControlI> control;
    if (!Wexogps::CreateFileGPSConnection(file, static_cast<std::uint32_t>(playbackInterval), loop, &connection,
                                          &control)) {
      // Not taken over: the file is still ours to close.
      std::fclose(file);
      throw static_cast<int>(gps_not_supported);
    }
    return build_driver(connection, std::move(control), callbacks);
  });
}

int GetGPSDriverStatus(CGPSDriverWrp* driver)
{
  require(driver != nullptr);
  return guarded([&] { return static_cast<int>(driver->GetStatus()); });
}

bool GetGPSDriverLocation(CGPSDriverWrp* driver, Wexogps::GPSLocationInfo* location)
{
  require(driver != nullptr && location != nullptr);
  return guarded([&] {
    succeed_or_throw(driver->GetLocation(location));
    return true;
  });
}

int* GetGPSDriverSatellitesIDs(CGPSDriverWrp* driver, int* count)
{
  require(driver != nullptr && count != nullptr);
  return guarded([&]() -> int* {
    std::vector<std::int32_t> ids;
    // Here a refusal by the driver is reported as gps_out_of_memory, unlike in the neighbouring
    // functions.
    if (!driver->GetSatellitesIDs(&ids))
      throw static_cast<int>(gps_out_of_memory);
    *count = static_cast<int>(ids.size());
    // No satellites means a null result with the count set to 0, so a caller must not take null
    // for a failure.
    if (ids.empty())
      return nullptr;
    // Allocated with new[], so it has to go back through FreeGPSSatellitesIDs, which uses the
    // matching delete[].
    int* copy = new int[ids.size()];
    std::copy(ids.begin(), ids.end(), copy);
    return copy;
  });
}

void FreeGPSSatellitesIDs(int* ids) { delete[] ids; }

Wexogps::GPSSatellitesState* GetGPSDriverSatellitesState(CGPSDriverWrp* driver)
{
  require(driver != nullptr);
  return guarded([&]() -> Wexogps::GPSSatellitesState* {
    auto state = std::make_unique<Wexogps::GPSSatellitesState>();
    // A refusal by the driver gives null here instead of a thrown code. The state returned is the
    // caller's, to be read with the satellite functions below and then freed with
    // FreeGPSSatellitesState.
    return driver->GetSatellitesState(state.get()) ? state.release() : nullptr;
  });
}

bool StartGPSDriver(CGPSDriverWrp* driver)
{
  require(driver != nullptr);
  return guarded([&] {
    // The wrapper resumes the playback before it starts the driver, and pauses it again if the
    // driver will not start. Either failure arrives here as false and becomes gps_not_supported.
    succeed_or_throw(driver->Start());
    return true;
  });
}

bool StopGPSDriver(CGPSDriverWrp* driver)
{
  require(driver != nullptr);
  return guarded([&] { return driver->Stop(); });
}

int GetGPSDriverTimeout(CGPSDriverWrp* driver)
{
  require(driver != nullptr);
  return guarded([&] { return static_cast<int>(driver->GetTimeout()); });
}

bool SetGPSDriverTimeout(CGPSDriverWrp* driver, int milliseconds)
{
  // Zero is accepted. A negative number is refused because the cast below would turn it into a
  // huge timeout.
  require(driver != nullptr && milliseconds >= 0);
  return guarded([&] {
    succeed_or_throw(driver->SetTimeout(static_cast<std::uint32_t>(milliseconds)));
    return true;
  });
}

// The wrapper's destructor stops a driver still running and removes its listener, so no call to
// StopGPSDriver is needed first.
void DeleteGPSDriver(CGPSDriverWrp* driver) { delete driver; }

int GetSatelliteCount(Wexogps::GPSSatellitesState* state)
{
  // Counts the class Other only; Glonass satellites have their own pair of functions. GetSatellite
  // reads the same class, so its valid indexes run from 0 to this count less one.
  return static_cast<int>(satellites_of(state, Wexogps::GPSTalkerClass::Other).size());
}

bool GetSatellite(Wexogps::GPSSatellitesState* state, int index, Wexogps::SGPSSatellite* satellite)
{
  return satellite_at(state, Wexogps::GPSTalkerClass::Other, index, satellite);
}

int GetGlonassSatelliteCount(Wexogps::GPSSatellitesState* state)
{
  return static_cast<int>(satellites_of(state, Wexogps::GPSTalkerClass::Glonass).size());
}

bool GetGlonassSatellite(Wexogps::GPSSatellitesState* state, int index, Wexogps::SGPSSatellite* satellite)
{
  return satellite_at(state, Wexogps::GPSTalkerClass::Glonass, index, satellite);
}

bool GetSatellitesTime(Wexogps::GPSSatellitesState* state, std::int64_t* time)
{
  require(state != nullptr && time != nullptr);
  *time = state->time;
  return true;
}

int GetSatellitesTimeType(Wexogps::GPSSatellitesState* state)
{
  require(state != nullptr);
  return state->timeType;
}

void FreeGPSSatellitesState(Wexogps::GPSSatellitesState* state) { delete state; }

} // namespace Gavlin
