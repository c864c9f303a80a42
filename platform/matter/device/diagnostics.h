#pragma once

#include <array>
#include <optional>

#include "platform/matter/core/span.h"

namespace chip::DeviceLayer {

enum class InterfaceType : uint8_t {
    kUnspecified,
    kWiFi,
    kEthernet,
    kCellular,
    kThread,
};

/// A record of GetNetworkInterfaces. Its spans point into the record itself.
struct NetworkInterface {
    static constexpr size_t kMaxIpv6Addresses = 8;

    CharSpan name;
    bool isOperational = false;
    std::optional<bool> offPremiseServicesReachableIPv4;
    std::optional<bool> offPremiseServicesReachableIPv6;
    ByteSpan hardwareAddress;
    std::span<const std::array<uint8_t, 4>> ipv4Addresses;
    std::span<const std::array<uint8_t, 16>> ipv6Addresses;
    InterfaceType type = InterfaceType::kUnspecified;
    NetworkInterface* next = nullptr;

    std::array<char, 13> nameBuffer{};
    std::array<uint8_t, 8> hardwareAddressBuffer{};
    std::array<std::array<uint8_t, 16>, kMaxIpv6Addresses> ipv6Buffers{};
};

/// A record of GetThreadMetrics.
struct ThreadMetrics {
    uint64_t id = 0;
    ThreadMetrics* next = nullptr;
};

/// What the node reports about its own health. A list goes back through its Release operation.
class DiagnosticDataProvider {
public:
    virtual bool SupportsWatermarks() = 0;
    virtual CHIP_ERROR GetCurrentHeapFree(uint64_t& bytes) = 0;
    virtual CHIP_ERROR GetCurrentHeapUsed(uint64_t& bytes) = 0;
    virtual CHIP_ERROR GetCurrentHeapHighWatermark(uint64_t& bytes) = 0;
    virtual CHIP_ERROR ResetWatermarks() = 0;
    virtual CHIP_ERROR GetThreadMetrics(ThreadMetrics*& list) = 0;
    virtual void ReleaseThreadMetrics(ThreadMetrics* list) = 0;
    virtual CHIP_ERROR GetRebootCount(uint16_t& count) = 0;
    virtual CHIP_ERROR GetBootReason(uint8_t& reason) = 0;
    virtual CHIP_ERROR GetUpTime(uint64_t& seconds) = 0;
    virtual CHIP_ERROR GetTotalOperationalHours(uint32_t& hours) = 0;

    /// Each of these writes a byte for each fault.
    virtual CHIP_ERROR GetActiveHardwareFaults(MutableByteSpan& faults) = 0;
    virtual CHIP_ERROR GetActiveRadioFaults(MutableByteSpan& faults) = 0;
    virtual CHIP_ERROR GetActiveNetworkFaults(MutableByteSpan& faults) = 0;

    virtual CHIP_ERROR GetNetworkInterfaces(NetworkInterface*& list) = 0;
    virtual void ReleaseNetworkInterfaces(NetworkInterface* list) = 0;

protected:
    ~DiagnosticDataProvider() = default;
};

/// The firmware defines it.
DiagnosticDataProvider& GetDiagnosticDataProviderImpl();

} // namespace chip::DeviceLayer
