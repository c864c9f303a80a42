/// The core of the radio processor: whether and how it has been booted, and its way of getting the
/// driver's attention. Wi-Fi, Bluetooth, crypto, flash and the test modes are built around it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace sim::radio {

/// The processor's answer to a command. It reaches the firmware unchanged.
using Status = uint32_t;
inline constexpr Status kOk = 0;
/// The command makes no sense in this boot mode, or at this moment.
inline constexpr Status kWrongState = 0x10021;
inline constexpr Status kBadParameter = 0x10022;

using Address = std::array<uint8_t, 6>;

/// The chip's own addresses, most significant byte first.
inline constexpr Address kWifiAddress = {0x02, 0x51, 0x45, 0x4C, 0x4F, 0x10};
inline constexpr Address kBluetoothAddress = {0xC2, 0x51, 0x45, 0x4C, 0x4F, 0x12};

/// What the boot configuration has switched on.
struct Mode {
    /// The Wi-Fi side can scan and join.
    bool station;
    /// The Wi-Fi side serves test transmissions, receive statistics and calibration.
    bool transmit_test;
    bool bluetooth;
};

/// The mode of the running boot. While the processor is down, nothing is switched on.
Mode mode();

bool is_up();

/// Takes the Wi-Fi side out of the running mode.
void switch_wifi_off();

/// Tells a part of the processor of each boot and shutdown. Define one at namespace scope; either
/// function may be null. `mode()` is the new mode in both.
class PowerHook {
public:
    PowerHook(void (*on_boot)(), void (*on_shutdown)());

private:
    friend void boot(Mode mode);
    friend void shut_down();

    void (*on_boot_)();
    void (*on_shutdown_)();
    const PowerHook* next_;
};

/// Who sent an event, and so which listener of the driver gets it.
enum class Source : uint8_t {
    Wifi,
    Bluetooth,
};
inline constexpr size_t kSourceCount = 2;

inline constexpr size_t kMaxEventSize = 512;

/// In the code of a Wi-Fi event, marks a failure. The data is then a Status.
inline constexpr uint32_t kFailureMark = 1U << 31;

/// Queues an event for the driver's event thread. Events arrive in order, and are dropped while
/// the processor is down. The code of a Wi-Fi event is the value that its callback will see.
void post_event(Source source, uint32_t code, std::span<const uint8_t> data = {});

/// Posts an event whose data is a plain record.
template <typename Record>
requires std::is_trivially_copyable_v<Record>
void post_record(Source source, uint32_t code, const Record& record) {
    static_assert(sizeof(Record) <= kMaxEventSize);
    post_event(source, code, {reinterpret_cast<const uint8_t*>(&record), sizeof(record)});
}

} // namespace sim::radio
