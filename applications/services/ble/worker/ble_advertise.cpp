#include "applications/services/ble/worker/ble_advertise.h"

#include <algorithm>
#include <optional>

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/mutex.h"
#include "lib/toolbox_k71/wire.h"
#include "platform/radio/rsi_ble_gap.h"

namespace {

constexpr char TAG[] = "BleAdvertise";

constexpr size_t kMaxNameLength = 14;
constexpr std::string_view kEllipsis = "...";

enum class ElementType : uint8_t {
    Flags = 0x01,
    SomeServiceUuids = 0x02,
    CompleteLocalName = 0x09,
    Appearance = 0x19,
    ManufacturerData = 0xFF,
};

struct BleAdvertiseHeader {
    uint8_t length; ///< Counts the type and the data.
    ElementType type;
};

struct BleAdvertiseByteData {
    BleAdvertiseHeader header;
    uint8_t data;
};

struct [[gnu::packed]] BleAdvertiseWordData {
    BleAdvertiseHeader header;
    uint16_t data;
};

using BleAdvertiseServiceClassUUID = BleAdvertiseWordData;

struct BleAdvertiseLocalName {
    BleAdvertiseHeader header;
    std::array<char, kMaxNameLength> data;
};

struct BleAdvertiseConfig {
    BleAdvertiseByteData flags;
    BleAdvertiseWordData appearance;
    BleAdvertiseWordData manufacturer;
    BleAdvertiseServiceClassUUID service_class;
    BleAdvertiseLocalName local_name;
};
static_assert(sizeof(BleAdvertiseConfig) == kRsiBleMaxAdvertiseData);

constexpr size_t kSizeWithoutName = sizeof(BleAdvertiseConfig) - kMaxNameLength;

constexpr uint8_t kGeneralDiscoverableLeOnly = 0x06;
/// The identifier that Bluetooth keeps for those who have not been assigned one.
constexpr uint16_t kCompanyId = 0xFFFF;

constexpr BleAdvertiseConfig advertise_config_template = {
    .flags = {{2, ElementType::Flags}, kGeneralDiscoverableLeOnly},
    .appearance = {{3, ElementType::Appearance}, 0x0880},
    .manufacturer = {{3, ElementType::ManufacturerData}, kCompanyId},
    .service_class = {{3, ElementType::SomeServiceUuids}, 0x308A},
    .local_name = {{0, ElementType::CompleteLocalName}},
};

} // namespace

struct BleAdvertiseContext {
    KovaMutex* lock = kova_mutex_alloc(KovaMutexTypeNormal);
    size_t actual_size = kSizeWithoutName;
    BleAdvertiseConfig advertise_config = advertise_config_template;

    int name_length() const { return static_cast<int>(actual_size - kSizeWithoutName); }
};

namespace {

/// Built with the worker, it lives until the power goes.
constinit std::optional<BleAdvertiseContext> context_storage;

} // namespace

BleAdvertiseContext* ble_advertise_alloc() {
    kova_check(!context_storage);
    return &context_storage.emplace();
}

void ble_advertise_set_name(BleAdvertiseContext* context, std::string_view name) {
    kova_assert(context);
    const kova::LockGuard lock{context->lock};

    auto& [header, text] = context->advertise_config.local_name;
    text = {};
    const size_t length = name.copy(text.data(), text.size());
    if(length < name.size()) std::ranges::copy(kEllipsis, text.end() - kEllipsis.size());

    header.length = static_cast<uint8_t>(sizeof(header.type) + length);
    context->actual_size = kSizeWithoutName + length;
    KOVA_LOG_I(TAG, "New device name: %.*s, size: %d", context->name_length(), text.data(),
               context->name_length());
}

void ble_advertise_refresh_data(BleAdvertiseContext* context) {
    const kova::LockGuard lock{context->lock};
    const std::span data = wire::bytes_of(context->advertise_config).first(context->actual_size);
    if(rsi_ble_set_advertise_data(data) != kSlStatusOk) {
        KOVA_LOG_W(TAG, "Failed to set advertise data");
    }
}

void ble_advertise_print_data(BleAdvertiseContext* context) {
    const kova::LockGuard lock{context->lock};
    const BleAdvertiseConfig& config = context->advertise_config;
    KOVA_LOG_I(TAG, "Flags: %d", config.flags.data);
    KOVA_LOG_I(TAG, "Appearance: %04X", config.appearance.data);
    KOVA_LOG_I(TAG, "Manufacturer: %04X", config.manufacturer.data);
    KOVA_LOG_I(TAG, "Local name: %.*s, size: %d", context->name_length(),
               config.local_name.data.data(), config.local_name.header.length);
}
