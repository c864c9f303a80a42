#include "targets/k71/kova_hal/kova_hal_serial.h"

#include <array>

#include "lib/kova/core/base.h"
#include "lib/kova/core/check.h"
#include "platform/soc/clock.h"
#include "platform/soc/cpu/cpu.h"
#include "platform/soc/registers/uart.h"
#include "targets/k71/kova_hal/kova_hal_cortex.h"
#include "targets/k71/kova_hal/kova_hal_dma.h"
#include "targets/k71/kova_hal/kova_hal_interrupt_i.h"
#include "targets/k71/kova_hal/kova_hal_serial_i.h"

using namespace soc::uart;

namespace {

constexpr uint32_t kMinBaud = 9'600;
/// A divisor of exactly one at 180 MHz.
constexpr uint32_t kMaxBaud = 11'250'000;

constexpr uint32_t kFifosOn = kFifoEnable | kDmaMode1;

struct KovaHalSerial {
    KovaHalSerialHandle* handle; ///< Null while the port is closed.
    KovaHalSerialRxCallback rx_callback;
    KovaHalSerialTxCallback tx_callback;
    void* callback_context;
};

std::array<KovaHalSerial, KovaHalSerialIdMax> kova_hal_serial;

KovaHalSerialId id_of(const KovaHalSerialHandle* handle) {
    kova_check(handle && handle->id < KovaHalSerialIdMax);
    return handle->id;
}

const KovaHalSerialResources& resources_of(const KovaHalSerialHandle* handle) {
    return kova_hal_serial_resources[id_of(handle)];
}

soc::Register register_of(const KovaHalSerialHandle* handle, soc::Register which) {
    return which.in(resources_of(handle).periph);
}

/// For opening and closing, which have a message of their own for a bad id.
KovaHalSerial& port_of(const KovaHalSerialHandle* handle) {
    kova_check(handle);
    if(handle->id >= KovaHalSerialIdMax) kova_crash("Invalid serial id");
    return kova_hal_serial[handle->id];
}

void connect(std::span<const KovaHalSerialPin> pins) {
    for(const KovaHalSerialPin& pin : pins) {
        kova_hal_gpio_init_ex(pin.gpio, pin.mode, pin.pull, GpioSpeedHigh, pin.alt_fn);
    }
}

KovaHalCortexTimer deadline_in(uint32_t milliseconds) {
    kova_check(milliseconds <= UINT32_MAX / 1000);
    return kova_hal_cortex_timer_get(milliseconds * 1000);
}

KovaHalDmaChannel dma_channel(uint16_t number) {
    kova_check(number != kNoDmaChannel);
    return static_cast<KovaHalDmaChannel>(number);
}

/// The transfer of a buffer to (Tx) or from (Rx) the port's data register.
KovaHalDmaTransfer dma_transfer(const KovaHalSerialHandle* handle, KovaHalSerialDirection direction,
                                const uint8_t* buffer, size_t size) {
    kova_check(buffer && size > 0 && size <= kKovaHalDmaMaxCount);
    const auto memory = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t port = register_of(handle, kData).address();
    const bool sending = direction == KovaHalSerialDirectionTx;
    return {
        .src_address = sending ? memory : port,
        .dst_address = sending ? port : memory,
        .count = static_cast<uint32_t>(size),
        .type = KovaHalDmaTransferTypeSimple,
        .src_width = KovaHalDmaDataWidth8,
        .src_increment = sending ? KovaHalDmaAddressIncrement8 : KovaHalDmaAddressIncrementNone,
        .dst_width = KovaHalDmaDataWidth8,
        .dst_increment = sending ? KovaHalDmaAddressIncrementNone : KovaHalDmaAddressIncrement8,
    };
}

void on_dma_tx_complete(void* context) {
    auto* handle = static_cast<KovaHalSerialHandle*>(context);
    const KovaHalSerial& port = kova_hal_serial[handle->id];
    if(port.tx_callback)
        port.tx_callback(handle, KovaHalSerialTxEventComplete, port.callback_context);
}

void on_dma_rx_complete(void* context) {
    auto* handle = static_cast<KovaHalSerialHandle*>(context);
    const KovaHalSerial& port = kova_hal_serial[handle->id];
    if(port.rx_callback) port.rx_callback(handle, KovaHalSerialRxEventData, port.callback_context);
}

KovaHalSerialRxEvent line_errors(uint32_t line_status) {
    unsigned events = 0;
    if(line_status & kOverrun) events |= KovaHalSerialRxEventOverrunError;
    if(line_status & kFramingError) events |= KovaHalSerialRxEventFrameError;
    if(line_status & kBreak) events |= KovaHalSerialRxEventBreak;
    return static_cast<KovaHalSerialRxEvent>(events);
}

KovaHalSerialRxEvent event_for(uint32_t identity, soc::Block periph) {
    switch(identity) {
    case kRxDataPending:
        return KovaHalSerialRxEventData;
    case kCharacterTimeoutPending:
        return KovaHalSerialRxEventIdle;
    case kLineStatusPending:
        return line_errors(kLineStatus.in(periph).read());
    default:
        kova_crash();
    }
}

} // namespace

void kova_hal_serial_init(KovaHalSerialHandle* handle, uint32_t baud) {
    KovaHalSerial& port = port_of(handle);
    kova_check(!port.handle);
    port.handle = handle;

    const KovaHalSerialResources& resources = resources_of(handle);
    for(const KovaHalBus gate : resources.gates) {
        kova_hal_bus_enable(gate);
    }
    soc::select_clock(resources.clock_selector, resources.clock_source, 0);
    connect(resources.data_pins);
    for(const KovaHalSerialRoute& route : resources.routes) {
        kova_hal_gpio_enable_ulp_on_hp(route.ulp_gpio, route.alt_fn);
    }

    kova_hal_serial_set_baud_rate(handle, baud);
    kFifoControl.in(resources.periph).write(kFifosOn);
    kova_hal_serial_set_hw_flow_control(handle, KovaHalSerialHwFlowControlNone);
    kova_hal_serial_clear(handle, KovaHalSerialDirectionTxRx);
}

void kova_hal_serial_deinit(KovaHalSerialHandle* handle) {
    KovaHalSerial& port = port_of(handle);
    register_of(handle, kFifoControl).write(0);
    for(const KovaHalBus gate : resources_of(handle).gates) {
        kova_hal_bus_disable(gate);
    }
    port.handle = nullptr;
}

bool kova_hal_serial_is_baud_rate_supported(KovaHalSerialHandle* handle, uint32_t baud) {
    kova_check(handle);
    return baud >= kMinBaud && baud <= kMaxBaud;
}

void kova_hal_serial_set_baud_rate(KovaHalSerialHandle* handle, uint32_t baud) {
    const soc::Block periph = resources_of(handle).periph;
    // The clock divided by 16 times the baud rate, in 64ths.
    const uint32_t divisor = SystemCoreClock * 4 / baud;

    kLineControl.in(periph).write(kLatchOpen);
    kDivisorLow.in(periph).write(kLowPart.of(divisor));
    kDivisorHigh.in(periph).write(kHighPart.of(divisor));
    kDivisorFraction.in(periph).write(kFractionPart.of(divisor));
    kLineControl.in(periph).write(kFraming8N1);
}

void kova_hal_serial_set_hw_flow_control(KovaHalSerialHandle* handle,
                                         KovaHalSerialHwFlowControl mode) {
    kova_check(handle);
    if(handle->id >= KovaHalSerialIdMax) kova_crash();
    const KovaHalSerialResources& resources = resources_of(handle);

    switch(mode) {
    case KovaHalSerialHwFlowControlRtsCts:
        kModemControl.in(resources.periph).set(kAutoFlowControl | kRts);
        connect(resources.flow_control_pins);
        return;
    case KovaHalSerialHwFlowControlNone:
        kModemControl.in(resources.periph).clear(kAutoFlowControl | kRts);
        for(const KovaHalSerialPin& pin : resources.flow_control_pins) {
            kova_hal_gpio_init_simple(pin.gpio, GpioModeInput);
        }
        return;
    }
    kova_crash();
}

void kova_hal_serial_set_callback(KovaHalSerialHandle* handle, KovaHalSerialTxCallback tx_callback,
                                  KovaHalSerialRxCallback rx_callback, void* context) {
    KovaHalSerial& port = kova_hal_serial[id_of(handle)];
    port.tx_callback = tx_callback;
    port.rx_callback = rx_callback;
    port.callback_context = context;
}

size_t kova_hal_serial_tx(KovaHalSerialHandle* handle, const uint8_t* buffer, size_t size,
                          uint32_t timeout_ms) {
    kova_check(buffer && size > 0);
    const soc::Block periph = resources_of(handle).periph;
    const bool limited = timeout_ms != KovaWaitForever;
    const KovaHalCortexTimer deadline = limited ? deadline_in(timeout_ms) : KovaHalCortexTimer{};

    size_t written = 0;
    while(written < size && !(limited && kova_hal_cortex_timer_is_expired(deadline))) {
        if(kFifoStatus.in(periph).any(kTxNotFull)) kData.in(periph).write(buffer[written++]);
    }
    return written;
}

bool kova_hal_serial_tx_wait_complete(KovaHalSerialHandle* handle, uint32_t timeout_ms) {
    const soc::Register status = register_of(handle, kFifoStatus);
    const KovaHalCortexTimer deadline = deadline_in(timeout_ms);
    while(!status.any(kTxEmpty)) {
        if(kova_hal_cortex_timer_is_expired(deadline)) return false;
    }
    return true;
}

bool kova_hal_serial_rx_available(KovaHalSerialHandle* handle) {
    return register_of(handle, kFifoStatus).any(kRxNotEmpty);
}

uint8_t kova_hal_serial_rx(KovaHalSerialHandle* handle) {
    return static_cast<uint8_t>(register_of(handle, kData).read());
}

void kova_hal_serial_dma_tx(KovaHalSerialHandle* handle, const uint8_t* buffer, size_t size) {
    const KovaHalDmaChannel channel = dma_channel(resources_of(handle).dma_tx_channel);
    const KovaHalDmaTransfer transfer =
        dma_transfer(handle, KovaHalSerialDirectionTx, buffer, size);
    kova_hal_dma_set_callback(channel, on_dma_tx_complete, handle);
    kova_hal_dma_init_channel(channel, &transfer);
}

void kova_hal_serial_dma_rx_start(KovaHalSerialHandle* handle, uint8_t* buffer, size_t size) {
    const KovaHalDmaChannel channel = dma_channel(resources_of(handle).dma_rx_channel);
    const KovaHalDmaTransfer transfer =
        dma_transfer(handle, KovaHalSerialDirectionRx, buffer, size);
    kova_hal_dma_set_callback(channel, on_dma_rx_complete, handle);
    kova_hal_dma_init_channel(channel, &transfer);
}

void kova_hal_serial_dma_rx_stop(KovaHalSerialHandle* handle) {
    kova_hal_dma_deinit_channel(dma_channel(resources_of(handle).dma_rx_channel));
}

void kova_hal_serial_clear(KovaHalSerialHandle* handle, KovaHalSerialDirection direction) {
    const soc::Block periph = resources_of(handle).periph;
    if(direction & KovaHalSerialDirectionTx) {
        kFifoControl.in(periph).write(kFifosOn | kFlushTx);
        while(!kFifoStatus.in(periph).any(kTxEmpty)) {
        }
    }
    if(direction & KovaHalSerialDirectionRx) {
        // A byte that arrives just after a flush would stay for good, so waiting is not enough.
        do {
            kFifoControl.in(periph).write(kFifosOn | kFlushRx);
        } while(kFifoStatus.in(periph).any(kRxNotEmpty));
    }
}

void kova_hal_serial_handler(KovaHalSerialId id) {
    const KovaHalSerial& port = kova_hal_serial[id];
    const soc::Block periph = kova_hal_serial_resources[id].periph;
    const soc::Register identity = kInterruptIdentity.in(periph);

    for(uint32_t cause = identity.read(); cause != kNothingPending; cause = identity.read()) {
        const KovaHalSerialRxEvent event = event_for(cause, periph);
        kova_check(port.rx_callback);
        port.rx_callback(port.handle, event, port.callback_context);
    }
}
