#include <atomic>
#include <chrono>
#include <optional>
#include <tuple>

#include "applications/services/intercom/intercom.h"
#include "applications/services/matter/matter.h"
#include "applications/services/matter/matter_common_i.h"
#include "applications/services/status_lights/status_lights.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/thread.h"
#include "lib/matter_glue/platform/wmr/ConnectivityManagerImpl.h"
#include "lib/matter_glue/platform/wmr/DeviceInfoProviderImpl.h"
#include "lib/matter_glue/platform/wmr/PlatformManagerImpl.h"
#include "lib/matter_glue/platform/wmr/WMRCommissionableDataProvider.h"
#include "lib/matter_glue/platform/wmr/WMRDeviceAttestationCredsProvider.h"
#include "lib/matter_glue/platform/wmr/WMRDeviceInstanceInfoProvider.h"
#include "lib/toolbox_k71/wire.h"
#include "platform/matter/clusters/identify.h"
#include "platform/matter/clusters/on_off.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/core/memory.h"
#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/matter/inet/udp.h"
#include "platform/matter/model/data_model.h"
#include "platform/matter/onboarding/codes.h"
#include "platform/matter/secure_channel/responder.h"
#include "platform/matter/server/server.h"

namespace {

using namespace chip;
using namespace chip::app::Clusters;
using DeviceLayer::DeviceEventType;
using DeviceLayer::PlatformMgr;

constexpr char TAG[] = "MatterSrv";

constexpr EndpointId kLightEndpoint = 1;
constexpr uint32_t kInitializationWaitMs = 5000;
constexpr std::chrono::seconds kCommissioningWindow{900};
constexpr Color kIdentifyColor = {.b = 0x00, .g = 0xAA, .r = 0xFF, .a = 0xFF};

// What may wait in the event queue besides the host's requests, at worst all at once. A post that
// finds the queue full is lost, and some of these stop the system then.
constexpr size_t kDatagramEvents = Inet::kMaxEndPoints * Inet::kMaxWaitingDatagrams;
constexpr size_t kWifiChangeEvents = DeviceLayer::ConnectivityManagerImpl::kEventsPerChange;
/// The fail-safe's end, the report of each fabric's removal, and the erasure.
constexpr size_t kFactoryResetEvents = 1 + kMaxFabrics + 1;
/// Each responder announces the session that it sets up, and commissioning announces its end.
constexpr size_t kHandshakeEvents = SecureChannel::Responder::kCaseResponders + 1 + 1;

// The entries of the event queue that the host may not take.
constexpr size_t kReservedEvents =
    kDatagramEvents + kWifiChangeEvents + kFactoryResetEvents + kHandshakeEvents;
static_assert(kReservedEvents <= DeviceLayer::PlatformManagerImpl::kQueueLength / 2,
              "the host's requests need room as well");

void matter_start_blinking(Identify* identify);
void matter_stop_blinking(Identify* identify);

class WmrFabricTableDelegate final : public FabricTable::Delegate {
    void OnFabricRemoved(const FabricTable& table, FabricIndex index) override;
};

struct MatterSrv {
    CHIP_ERROR init();
    CHIP_ERROR start_server();

    IntercomChannel* m_intercom_ch = nullptr;
    kova::Record<StatusLights> m_status_lights{RECORD_STATUS_LIGHTS};
    kova::Owned<KovaSemaphore> m_initialization_received{kova_semaphore_alloc(1, 0)};
    CommonCaseDeviceServerInitParams m_server_init_params;
    WmrFabricTableDelegate m_fabric_delegate;
    Identify m_identify{kLightEndpoint, matter_start_blinking, matter_stop_blinking,
                        Identify::Type::kVisibleIndicator};

    bool m_initialization_taken = false; ///< For the link's receive thread alone.
    std::atomic<bool> m_running = false;
};

/// Built at the service's start, it lives until the power goes.
constinit std::optional<MatterSrv> matter_srv_storage;

/// For the callbacks of the stack that carry no context.
constinit MatterSrv* matter_global_srv = nullptr;

void matter_send_frame(MatterSrv& service, const MatterIntercomFrame& frame) {
    kova_check(intercom_tx(service.m_intercom_ch, &frame, sizeof(frame), KovaWaitForever) ==
               sizeof(frame));
}

void matter_send_state_update(MatterSrv& service, bool on) {
    MatterIntercomFrame frame{.type = MatterIntercomFrameTypeSwitchState};
    frame.switch_state.value = on;
    matter_send_frame(service, frame);
}

void matter_send_current_state(MatterSrv& service) {
    bool on = false;
    if(OnOffServer::Instance().getOnOffValue(kLightEndpoint, &on) == app::Status::kSuccess) {
        matter_send_state_update(service, on);
    }
}

void matter_send_fabric_count(MatterSrv& service, uint8_t count) {
    MatterIntercomFrame frame{.type = MatterIntercomFrameTypeFabricCountUpdate};
    frame.fabric_count.fabric_count = count;
    matter_send_frame(service, frame);
}

void matter_send_fabric_count_update(MatterSrv& service) {
    matter_send_fabric_count(service, Server::GetInstance().GetFabricTable().FabricCount());
}

void matter_send_commission_status(MatterSrv& service, MatterCommissioningStatus status) {
    MatterIntercomFrame frame{.type = MatterIntercomFrameTypeCommissionStatus};
    frame.commission_status.status = status;
    matter_send_frame(service, frame);
}

/// A code that cannot be made, as on a device that was never provisioned, goes out empty.
void matter_send_pairing_codes(MatterSrv& service) {
    MatterIntercomFrame frame{.type = MatterIntercomFrameTypePairingCodes};
    std::ignore = GetQRCode(frame.codes.qr_code, RendezvousFlags::kOnNetwork);
    std::ignore = GetManualPairingCode(frame.codes.manual_code, RendezvousFlags::kOnNetwork);
    matter_hyphenate_manual_code(frame.codes.manual_code, sizeof(frame.codes.manual_code));
    matter_send_frame(service, frame);
}

void matter_restart_dnssd() {
    PlatformMgr().PostEventOrDie({.type = DeviceEventType::kDnssdRestartNeeded});
}

void matter_device_event(const DeviceLayer::ChipDeviceEvent* event, intptr_t argument) {
    auto& service = *reinterpret_cast<MatterSrv*>(argument);
    switch(event->type) {
    case DeviceEventType::kSecureSessionEstablished:
        if(event->sessionType != DeviceLayer::SecureSessionType::kPase) break;
        KOVA_LOG_D(TAG, "PASE established");
        matter_send_commission_status(service, MatterCommissioningStatusStarted);
        break;
    case DeviceEventType::kFailSafeTimerExpired:
        KOVA_LOG_D(TAG, "Fail-safe expired");
        matter_send_commission_status(service, MatterCommissioningStatusFailed);
        break;
    case DeviceEventType::kCommissioningComplete:
        // The stack raises this only once the fabric would outlast a power cut.
        KOVA_LOG_D(TAG, "Commissioning complete");
        matter_restart_dnssd();
        matter_send_commission_status(service, MatterCommissioningStatusComplete);
        matter_send_fabric_count_update(service);
        break;
    default:
        break;
    }
}

/// Takes the count that the table had just after the removal, so that a factory reset reports
/// each of its steps.
void matter_report_removal(intptr_t fabric_count) {
    matter_restart_dnssd();
    matter_send_fabric_count(*matter_global_srv, static_cast<uint8_t>(fabric_count));
}

// The report waits its turn in the event queue, behind what the stack has already announced: when
// the fail-safe reverts a fabric, the host hears that commissioning failed before the count.
void WmrFabricTableDelegate::OnFabricRemoved(const FabricTable& table, FabricIndex) {
    PlatformMgr().PostEventOrDie({.type = DeviceEventType::kCallWorkFunct,
                                  .work = {matter_report_removal, table.FabricCount()}});
}

void matter_start_blinking(Identify* identify) {
    kova_assert(identify);
    status_lights_run_preset(matter_global_srv->m_status_lights, StatusLightsPresetBlink,
                             kIdentifyColor);
}

void matter_stop_blinking(Identify* identify) {
    kova_assert(identify);
    status_lights_run_preset(matter_global_srv->m_status_lights, StatusLightsPresetOff,
                             kIdentifyColor);
}

void matter_switch(intptr_t on) {
    std::ignore =
        OnOffServer::Instance().setOnOffValue(kLightEndpoint, on ? OnOff::kOn : OnOff::kOff);
}

void matter_set_startup_mode(intptr_t argument) {
    namespace StartUpOnOff = OnOff::Attributes::StartUpOnOff;
    const auto mode = static_cast<OnOff::StartUpOnOffEnum>(argument);
    std::ignore = mode <= OnOff::StartUpOnOffEnum::kToggle ? StartUpOnOff::Set(kLightEndpoint, mode)
                                                           : StartUpOnOff::SetNull(kLightEndpoint);
}

void matter_commission(intptr_t) {
    CommissioningWindowManager& window = Server::GetInstance().GetCommissioningWindowManager();
    LogFailure(LogModule::kServer, "Opening the commissioning window",
               window.OpenBasicCommissioningWindow(
                   kCommissioningWindow, CommissioningWindowAdvertisement::kAllSupported));
    matter_send_pairing_codes(*matter_global_srv);
}

/// Needs no lock: the stack reads these values only once the semaphore has been released.
void matter_take_initialization(MatterSrv& service,
                                const MatterIntercomInitializationFrame& frame) {
    KOVA_LOG_D(TAG, "Initialization frame");
    if(service.m_initialization_taken) {
        KOVA_LOG_W(TAG, "Ignoring a second initialization");
        return;
    }
    if(frame.cd_certificate_length > sizeof(frame.cd_certificate)) {
        KOVA_LOG_W(TAG, "Ignoring a declaration of %u bytes", frame.cd_certificate_length);
        return;
    }

    Credentials::WMR::GetDeviceAttestationCredentialsProvider()->SetCertificationDeclaration(
        frame.cd_certificate, frame.cd_certificate_length);
    std::ignore = DeviceLayer::WMR::GetDeviceInstanceInfoProvider()->SetHardwareVersion(
        frame.hardware_version_num, frame.hardware_version_str);
    service.m_initialization_taken = true;
    kova_check(kova_semaphore_release(service.m_initialization_received.get()) == KovaStatusOk);
}

/// Logs a request of the host, and tells whether the event loop can take it on.
bool matter_accept(const MatterSrv& service, const char* name) {
    KOVA_LOG_D(TAG, "%s", name);
    if(!service.m_running) {
        KOVA_LOG_W(TAG, "Ignoring it, since the node is not running");
        return false;
    }
    if(PlatformMgr().GetQueueSpace() <= kReservedEvents) {
        KOVA_LOG_W(TAG, "Ignoring it, since too many requests are waiting");
        return false;
    }
    return true;
}

void matter_schedule(const MatterSrv& service, const char* name, DeviceLayer::WorkFunction work,
                     uint8_t argument = 0) {
    if(matter_accept(service, name)) std::ignore = PlatformMgr().ScheduleWork(work, argument);
}

// Runs on the link's receive thread, inside the watchdog's window. It must never wait for the stack
// lock, which start-up holds for seconds, and the event loop for as long as peers keep it busy.
void matter_handle_frame(const void* data, size_t size, void* context) {
    kova_check(data != nullptr && context != nullptr);
    auto& service = *static_cast<MatterSrv*>(context);
    const std::optional frame = wire::read<MatterIntercomFrame>(data, size);
    if(!frame) {
        KOVA_LOG_W(TAG, "Ignoring a frame of %zu bytes", size);
        return;
    }

    switch(frame->type) {
    case MatterIntercomFrameTypeInitialization:
        return matter_take_initialization(service, frame->initialization);
    case MatterIntercomFrameTypeSwitchState:
        return matter_schedule(service, "SwitchState frame", matter_switch,
                               frame->switch_state.value);
    case MatterIntercomFrameTypeSwitchStartupMode:
        return matter_schedule(service, "SwitchStartupMode frame", matter_set_startup_mode,
                               frame->startup.mode);
    case MatterIntercomFrameTypeReset:
        if(matter_accept(service, "Reset frame")) Server::GetInstance().ScheduleFactoryReset();
        return;
    case MatterIntercomFrameTypeCommission:
        return matter_schedule(service, "Commission frame", matter_commission);
    default:
        KOVA_LOG_E(TAG, "Other side is using a different Intercom protocol version");
    }
}

void matter_install_providers() {
    DeviceLayer::SetDeviceInfoProvider(DeviceLayer::WMR::GetDeviceInfoProvider());
    DeviceLayer::SetDeviceInstanceInfoProvider(DeviceLayer::WMR::GetDeviceInstanceInfoProvider());
    DeviceLayer::SetCommissionableDataProvider(DeviceLayer::WMR::GetCommissionableDataProvider());
    Credentials::SetDeviceAttestationCredentialsProvider(
        Credentials::WMR::GetDeviceAttestationCredentialsProvider());
}

CHIP_ERROR MatterSrv::start_server() {
    // Not under the stack lock: the Wi-Fi thread takes it too, and must not wait for a host that is
    // slow to send the initialization, or never does.
    auto* intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    m_intercom_ch =
        intercom_channel_open(intercom, IntercomChannelIdMatter, matter_handle_frame, this);
    if(kova_semaphore_acquire(m_initialization_received.get(),
                              kova_ms_to_ticks(kInitializationWaitMs)) != KovaStatusOk) {
        return Error::kTimeout;
    }

    const DeviceLayer::StackLock lock;
    matter_install_providers();
    Server& server = Server::GetInstance();
    CHIP_TRY(m_server_init_params.InitializeStaticResourcesBeforeServerInit());
    CHIP_TRY(server.Init(m_server_init_params));
    DeviceLayer::GetDeviceInfoProvider()->SetStorageDelegate(&server.GetPersistentStorage());
    CHIP_TRY(PlatformMgr().AddEventHandler(matter_device_event, reinterpret_cast<intptr_t>(this)));
    CHIP_TRY(server.GetFabricTable().AddFabricDelegate(&m_fabric_delegate));
    return Error::kNone;
}

CHIP_ERROR MatterSrv::init() {
    CHIP_TRY(Platform::MemoryInit());
    CHIP_TRY(PlatformMgr().InitChipStack());
    CHIP_TRY(start_server());

    // Not under the stack lock: the Wi-Fi thread takes it too, and must not wait for a host that
    // has not opened this channel.
    kova_check(intercom_channel_await_peer_ready(m_intercom_ch, KovaWaitForever));
    const DeviceLayer::StackLock lock;
    // The host may answer these frames at once.
    m_running = true;
    matter_send_current_state(*this);
    matter_send_fabric_count_update(*this);
    matter_send_frame(*this, {.type = MatterIntercomFrameTypeBackendReady});
    return Error::kNone;
}

} // namespace

void MatterPostAttributeChangeCallback(const app::AttributePath& path, app::ValueType, uint16_t,
                                       const uint8_t* value) {
    const bool is_on_off = path.cluster == OnOff::kId && path.attribute == OnOff::kOnOff;
    // A change made at start-up goes to the host in the frames that end it.
    if(is_on_off && matter_global_srv != nullptr && matter_global_srv->m_running) {
        matter_send_state_update(*matter_global_srv, value[0] != 0);
    }
}

int32_t matter_srv(void*) {
    kova_check(!matter_srv_storage);
    matter_global_srv = &matter_srv_storage.emplace();
    if(const CHIP_ERROR result = matter_global_srv->init(); Failed(result)) {
        KOVA_LOG_E(TAG, "Failed to start: 0x%lx", Code(result));
        kova_thread_suspend(kova_thread_get_current_id());
    } else {
        PlatformMgr().RunEventLoop();
    }
    return 0;
}
