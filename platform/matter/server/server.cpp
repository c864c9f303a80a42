/*
 * Brings the node up in one fixed order and wipes it on a factory reset. Init keeps the storage
 * pointer, then starts fabrics, group data, clusters, the fail-safe, the commissioning window and
 * finally the network, so that requests arrive only once the layers behind them are set up. From
 * then on two callbacks refresh the group addresses, one when groups change and one when an
 * interface address changes. A reset is queued for the event loop instead of running in its
 * caller.
 */
#include "platform/matter/server/server.h"

#include "platform/matter/clusters/node.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/credentials/group_store.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/matter/secure_channel/responder.h"
#include "platform/matter/server/clusters.h"
#include "platform/matter/server/fail_safe.h"
#include "platform/matter/transport/multicast.h"
#include "platform/matter/transport/port.h"

namespace chip {
namespace {

using namespace DeviceLayer;

void OnGroupsChanged() {
    UpdateGroupAddresses();
    app::ReportGroupsChanged();
}

void OnDeviceEvent(const ChipDeviceEvent* event, intptr_t) {
    if(event->type == DeviceEventType::kInterfaceIpAddressChanged) UpdateGroupAddresses();
}

CHIP_ERROR StartClusters() {
    app::Model().Add(app::GeneralCommissioning());
    app::Model().Add(app::AdministratorCommissioning());
    app::Model().Add(app::OperationalCredentials());
    app::Model().Add(app::GroupKeyManagement());
    return app::StartDataModel();
}

CHIP_ERROR StartNetwork(uint16_t port) {
    // Static, so that the responder outlives this call.
    static SecureChannel::Responder secureChannel;
    secureChannel.Start(CommissioningWindow().GetPaseResponder());
    CHIP_TRY(Port::Open(port));
    CHIP_TRY(PlatformMgr().AddEventHandler(OnDeviceEvent));
    // The handler hears only of later address changes, so the addresses that exist already are
    // handled here.
    UpdateGroupAddresses();
    return Dnssd::StartAdvertising(port);
}

void FactoryReset(intptr_t) {
    // Nothing restarts after the reset, so memory too must be rid of the last owner.
    CommissioningWindow().Close();
    GetFailSafe().Expire();
    Fabrics().DeleteAllFabrics();
    app::Model().ForgetSettings();
    PlatformMgr().HandleServerShuttingDown();
    // A work callback returns nothing, so a failed erase can only be logged.
    LogFailure(LogModule::kServer, "Factory reset", ConfigurationMgr().InitiateFactoryReset());
}

} // namespace

CHIP_ERROR CommonCaseDeviceServerInitParams::InitializeStaticResourcesBeforeServerInit() {
    persistentStorageDelegate = &PersistedStorage::KeyValueStoreMgr();
    return Error::kNone;
}

Server& Server::GetInstance() {
    static constinit Server server;
    return server;
}

CHIP_ERROR Server::Init(const CommonCaseDeviceServerInitParams& params) {
    CHIP_TRY(Require(params.persistentStorageDelegate, Error::kInvalidArgument));
    // A set mStorage marks the server as started. It is set before the steps that can fail, so a
    // second Init gets kIncorrectState even if the first one stopped halfway.
    CHIP_TRY(Require(!mStorage, Error::kIncorrectState));
    mStorage = params.persistentStorageDelegate;

    CHIP_TRY(Fabrics().Init());
    CHIP_TRY(Credentials::GroupData().Init(OnGroupsChanged));
    CHIP_TRY(StartClusters());
    CHIP_TRY(GetFailSafe().Init());
    CHIP_TRY(CommissioningWindow().Init());
    CHIP_TRY(StartNetwork(params.operationalServicePort));
    Fabrics().DiscardUnfinished();

    PlatformMgr().HandleServerStarted();
    LogProgress(LogModule::kServer, "Serving %u fabrics on port %u", Fabrics().FabricCount(),
                params.operationalServicePort);
    return Error::kNone;
}

void Server::ScheduleFactoryReset() {
    // The platform manager logs work that it cannot queue.
    static_cast<void>(PlatformMgr().ScheduleWork(FactoryReset));
}

} // namespace chip
