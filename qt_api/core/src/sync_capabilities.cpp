// A feature service's replica synchronisation capabilities.
#include "qt_api/sync_capabilities.h"

#include "flag_record.h"

namespace Gavlin {

namespace {

enum Flag { async, registering, direction_control, per_replica, per_layer, flag_count };
constexpr std::array<const char*, flag_count> keys = {"supportsAsync", "supportsRegisteringExistingData",
                                                      "supportsSyncDirectionControl", "supportsPerReplicaSync",
                                                      "supportsPerLayerSync"};

} // namespace

struct Sync_capabilities_impl : Flag_record<flag_count> {};

SyncCapabilities::SyncCapabilities() = default;
SyncCapabilities::SyncCapabilities(const SyncCapabilities& other) = default;
SyncCapabilities::SyncCapabilities(SyncCapabilities&& other) noexcept = default;
SyncCapabilities& SyncCapabilities::operator=(const SyncCapabilities& other) = default;
SyncCapabilities& SyncCapabilities::operator=(SyncCapabilities&& other) noexcept = default;
SyncCapabilities::~SyncCapabilities() = default;

void SyncCapabilities::fromJson(const QString& json) { impl_.write().from_json(json, keys); }
bool SyncCapabilities::isEmpty() const { return !impl_.read().read; }
void SyncCapabilities::clear() { impl_.write() = Sync_capabilities_impl(); }

bool SyncCapabilities::supportsAsync() const { return impl_.read().flags[async]; }
bool SyncCapabilities::supportsRegisteringExistingData() const { return impl_.read().flags[registering]; }
bool SyncCapabilities::supportsSyncDirectionControl() const { return impl_.read().flags[direction_control]; }
bool SyncCapabilities::supportsPerGeodatabaseSync() const { return impl_.read().flags[per_replica]; }
bool SyncCapabilities::supportsPerLayerSync() const { return impl_.read().flags[per_layer]; }

} // namespace Gavlin
