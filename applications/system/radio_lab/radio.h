/// The radio processor, as a laboratory command holds it.
#pragma once

#include <cstdint>
#include <optional>

#include "lib/cli/shell/cli_shell.h"
#include "platform/radio/sl_wifi_device.h"

namespace lab {

/// The radio runs one boot at a time, and the Wi-Fi service keeps the one that it makes at start.
/// So a command shuts down only a boot of its own, and leaves the service a radio that it finds up.
class Radio {
public:
    Radio() = default;
    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;
    ~Radio() { shut_down(); }

    /// Boots it for a Bluetooth test, which then has it alone: the BLE service no longer uses it.
    /// Notifies the shell of how that went, in the command's own words: the format of `failure`
    /// gets the status. Returns whether it went well.
    bool boot(CliShell* shell, const sl_wifi_device_configuration_t& configuration,
              const char* failure, const char* success);

    /// The same through the network manager's client interface, for a Wi-Fi test.
    bool boot_client(CliShell* shell, const sl_wifi_device_configuration_t& configuration,
                     const char* failure, const char* success);

    bool is_booted() const { return booted_ != Boot::None; }

    /// Shuts down a radio that this has booted, and returns how that went. Returns none otherwise.
    std::optional<sl_status_t> shut_down();

private:
    enum class Boot : uint8_t {
        None,
        Device,
        Client
    };

    bool booted(CliShell* shell, Boot boot, sl_status_t status, const char* failure,
                const char* success);

    Boot booted_ = Boot::None;
};

} // namespace lab
