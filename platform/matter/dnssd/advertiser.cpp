#include "platform/matter/dnssd/advertiser.h"

#include <cstdarg>
#include <cstdio>

#include "platform/matter/crypto/primitives.h"
#include "platform/matter/device/identity.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/matter/dnssd/responder.h"
#include "platform/matter/transport/session.h"

namespace chip::Dnssd {
namespace {

constexpr CharSpan kCommissionableType = "_matterc._udp";
constexpr CharSpan kOperationalType = "_matter._tcp";

constinit Responder sResponder;

/// Adds a subtype or an entry of the text record.
template <typename Text, uint16_t N>
[[gnu::format(printf, 2, 3)]] void Add(BoundedList<Text, N>& list, const char* format, ...) {
    Text text = {};
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    list.Add(text);
}

Service::Text<16> Hex(uint64_t number) {
    Service::Text<16> text;
    snprintf(text.data(), text.size(), "%08X%08X", static_cast<unsigned>(number >> 32),
             static_cast<unsigned>(number));
    return text;
}

Service NewService(CharSpan type) {
    Service service;
    service.type = type;
    Add(service.entries, "SII=%lu", kDefaultIntervals.idle);
    Add(service.entries, "SAI=%lu", kDefaultIntervals.active);
    return service;
}

Service OperationalService(const Fabric& fabric) {
    const auto fabricName = Hex(ByteReader(fabric.compressedId).ReadBigEndian<uint64_t>());
    Service service = NewService(kOperationalType);
    snprintf(service.instance.data(), service.instance.size(), "%s-%s", fabricName.data(),
             Hex(fabric.nodeId).data());
    Add(service.subtypes, "_I%s", fabricName.data());
    return service;
}

Service CommissionableService(CommissioningMode mode, uint16_t discriminator) {
    Service service = NewService(kCommissionableType);
    std::ranges::copy(Hex(Crypto::Random<uint64_t>()), service.instance.begin());
    Add(service.subtypes, "_L%u", discriminator);
    Add(service.subtypes, "_S%u", discriminator >> 8);
    Add(service.subtypes, "_CM");
    Add(service.entries, "D=%u", discriminator);
    Add(service.entries, "CM=%u", static_cast<unsigned>(mode));

    DeviceLayer::DeviceInstanceInfoProvider& identity =
        *DeviceLayer::GetDeviceInstanceInfoProvider();
    uint16_t vendor = 0;
    uint16_t product = 0;
    if(!Failed(identity.GetVendorId(vendor)) && !Failed(identity.GetProductId(product))) {
        Add(service.subtypes, "_V%u", vendor);
        Add(service.entries, "VP=%u+%u", vendor, product);
    }
    return service;
}

bool IsOfPastFabric(const Service& service) {
    for(const Fabric& fabric : Fabrics().All()) {
        if(service.HasNameOf(OperationalService(fabric))) return false;
    }
    return service.type == kOperationalType;
}

void RefreshFabrics() {
    sResponder.WithdrawIf(IsOfPastFabric);
    for(const Fabric& fabric : Fabrics().All()) {
        sResponder.Publish(OperationalService(fabric));
    }
}

void OnDeviceEvent(const DeviceLayer::ChipDeviceEvent* event, intptr_t) {
    if(event->type == DeviceLayer::DeviceEventType::kDnssdRestartNeeded) sResponder.Restart();
}

class FabricWatcher final : public FabricTable::Delegate {
    void OnFabricAdded(const FabricTable&, FabricIndex) override { RefreshFabrics(); }
    void OnFabricUpdated(const FabricTable&, FabricIndex) override { RefreshFabrics(); }
    void OnFabricRemoved(const FabricTable&, FabricIndex) override { RefreshFabrics(); }
};

constinit FabricWatcher sFabricWatcher;

} // namespace

CHIP_ERROR StartAdvertising(uint16_t port) {
    CHIP_TRY(sResponder.Start(port));
    CHIP_TRY(DeviceLayer::PlatformMgr().AddEventHandler(OnDeviceEvent));
    RefreshFabrics();
    return Fabrics().AddFabricDelegate(&sFabricWatcher);
}

void SetCommissioningMode(CommissioningMode mode, uint16_t discriminator) {
    sResponder.WithdrawIf(
        [](const Service& service) { return service.type == kCommissionableType; });
    if(mode != CommissioningMode::kClosed) {
        sResponder.Publish(CommissionableService(mode, discriminator));
    }
}

} // namespace chip::Dnssd
