#pragma once

#include "platform/matter/device/diagnostics.h"

namespace chip::DeviceLayer {

/// Counts from the configuration manager and interfaces from the IP stack. The device reports
/// neither its heap nor its threads over Matter, and knows of no faults.
class DiagnosticDataProviderImpl final : public DiagnosticDataProvider {
public:
    static DiagnosticDataProviderImpl& GetDefaultInstance();

    bool SupportsWatermarks() override { return true; }
    CHIP_ERROR GetCurrentHeapFree(uint64_t&) override { return Error::kNotSupported; }
    CHIP_ERROR GetCurrentHeapUsed(uint64_t&) override { return Error::kNotSupported; }
    CHIP_ERROR GetCurrentHeapHighWatermark(uint64_t&) override { return Error::kNotSupported; }
    CHIP_ERROR ResetWatermarks() override { return Error::kNotSupported; }
    CHIP_ERROR GetThreadMetrics(ThreadMetrics*& list) override;
    void ReleaseThreadMetrics(ThreadMetrics* list) override;
    CHIP_ERROR GetRebootCount(uint16_t& count) override;
    CHIP_ERROR GetBootReason(uint8_t& reason) override;

    /// The cluster takes the server's time since its start instead.
    CHIP_ERROR GetUpTime(uint64_t&) override { return Error::kInvalidTime; }

    CHIP_ERROR GetTotalOperationalHours(uint32_t& hours) override;
    CHIP_ERROR GetActiveHardwareFaults(MutableByteSpan& faults) override { return None(faults); }
    CHIP_ERROR GetActiveRadioFaults(MutableByteSpan& faults) override { return None(faults); }
    CHIP_ERROR GetActiveNetworkFaults(MutableByteSpan& faults) override { return None(faults); }
    CHIP_ERROR GetNetworkInterfaces(NetworkInterface*& list) override;
    void ReleaseNetworkInterfaces(NetworkInterface* list) override;

private:
    static CHIP_ERROR None(MutableByteSpan& faults);
};

} // namespace chip::DeviceLayer
