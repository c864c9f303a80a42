#include "applications/services/intercom/intercom_sync.h"

#include "lib/kova/core/kernel.h"

namespace {

constexpr uint32_t kRequestPulseUs = 10;
constexpr uint32_t kPhaseLimitMs = 1000;
constexpr uint32_t kWriteLimitMs = 1000;

/// One phase of the handshake: we send the leader, and the host sends it back.
struct IntercomSyncSequence {
    uint8_t leader;
    uint32_t interval; ///< Milliseconds between looks at what has arrived.
    bool repeat_leader;
};

constexpr IntercomSyncSequence intercom_sync_sequences[] = {
    {.leader = 0x55, .interval = 5, .repeat_leader = true},
    {.leader = 0xAA, .interval = 1, .repeat_leader = false},
};

bool send_leader(KovaHalSerialHandle* serial, uint8_t leader) {
    return kova_hal_serial_tx(serial, &leader, 1, kWriteLimitMs) == 1 &&
           kova_hal_serial_tx_wait_complete(serial, kWriteLimitMs);
}

bool intercom_sync_sequence(KovaHalSerialHandle* serial, const IntercomSyncSequence& phase) {
    const uint32_t start = kova_get_tick();
    bool leader_is_due = true;
    while(kova_get_tick() - start < kova_ms_to_ticks(kPhaseLimitMs)) {
        if(leader_is_due && !send_leader(serial, phase.leader)) return false;
        leader_is_due = phase.repeat_leader;

        if(kova_hal_serial_rx_available(serial) && kova_hal_serial_rx(serial) == phase.leader) {
            return true;
        }
        kova_delay_tick(kova_ms_to_ticks(phase.interval));
    }
    return false;
}

} // namespace

void intercom_sync_request(const GpioPin* line) {
    kova_hal_gpio_init_simple(line, GpioModeOutputOpenDrain);
    kova_hal_gpio_write_open_drain(line, false);
    kova_delay_us(kRequestPulseUs);
    kova_hal_gpio_write_open_drain(line, true);
    kova_hal_gpio_init_simple(line, GpioModeInput);
}

bool intercom_sync_serial(KovaHalSerialHandle* serial) {
    for(const IntercomSyncSequence& phase : intercom_sync_sequences) {
        if(!intercom_sync_sequence(serial, phase)) return false;
    }
    return true;
}
