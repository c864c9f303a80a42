#include "lib/matter_glue/platform/wmr/DiagnosticDataProviderImpl.h"

#include <utility>

#include "platform/matter/core/logging.h"
#include "platform/matter/core/memory.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/inet/interfaces.h"

namespace chip::DeviceLayer {
namespace {

template <typename T>
CHIP_ERROR Narrow(uint32_t value, T& narrowed) {
    if(!std::in_range<T>(value)) return Error::kInvalidIntegerValue;
    narrowed = static_cast<T>(value);
    return Error::kNone;
}

void DeleteList(auto* list) {
    while(list != nullptr) {
        delete std::exchange(list, list->next);
    }
}

void Describe(const Inet::InterfaceIterator& interface, NetworkInterface& record) {
    if(!Failed(interface.GetName(record.nameBuffer))) record.name = record.nameBuffer.data();
    record.isOperational = true;
    // The IP stack does not know the kind of an interface, but its only one is the station's.
    record.type = InterfaceType::kWiFi;

    MutableByteSpan hardwareAddress(record.hardwareAddressBuffer);
    if(Failed(interface.GetHardwareAddress(hardwareAddress))) {
        LogError(LogModule::kDeviceLayer, "Failed to get network hardware address");
    } else {
        record.hardwareAddress = hardwareAddress;
    }

    Inet::AddressIterator addresses(interface.GetId());
    size_t count = 0;
    for(Inet::IpAddress address; count < record.ipv6Buffers.size() && addresses.Next(address);) {
        record.ipv6Buffers[count++] = address.bytes;
    }
    record.ipv6Addresses = std::span(record.ipv6Buffers).first(count);
}

} // namespace

DiagnosticDataProviderImpl& DiagnosticDataProviderImpl::GetDefaultInstance() {
    static constinit DiagnosticDataProviderImpl sInstance;
    return sInstance;
}

DiagnosticDataProvider& GetDiagnosticDataProviderImpl() {
    return DiagnosticDataProviderImpl::GetDefaultInstance();
}

CHIP_ERROR DiagnosticDataProviderImpl::GetThreadMetrics(ThreadMetrics*& list) {
    list = nullptr;
    return Error::kNone;
}

void DiagnosticDataProviderImpl::ReleaseThreadMetrics(ThreadMetrics* list) {
    DeleteList(list);
}

CHIP_ERROR DiagnosticDataProviderImpl::GetRebootCount(uint16_t& count) {
    uint32_t stored = 0;
    CHIP_TRY(ConfigurationMgr().GetRebootCount(stored));
    return Narrow(stored, count);
}

CHIP_ERROR DiagnosticDataProviderImpl::GetBootReason(uint8_t& reason) {
    uint32_t stored = 0;
    CHIP_TRY(ConfigurationMgr().GetBootReason(stored));
    return Narrow(stored, reason);
}

CHIP_ERROR DiagnosticDataProviderImpl::GetTotalOperationalHours(uint32_t& hours) {
    return ConfigurationMgr().GetTotalOperationalHours(hours);
}

CHIP_ERROR DiagnosticDataProviderImpl::None(MutableByteSpan& faults) {
    faults = {};
    return Error::kNone;
}

CHIP_ERROR DiagnosticDataProviderImpl::GetNetworkInterfaces(NetworkInterface*& list) {
    list = nullptr;
    NetworkInterface** end = &list;
    for(Inet::InterfaceIterator interface; interface.Next(); end = &(*end)->next) {
        *end = Platform::New<NetworkInterface>();
        Describe(interface, **end);
    }
    return Error::kNone;
}

void DiagnosticDataProviderImpl::ReleaseNetworkInterfaces(NetworkInterface* list) {
    DeleteList(list);
}

} // namespace chip::DeviceLayer
