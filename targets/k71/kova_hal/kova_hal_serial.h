/// The three serial ports, always with 8 data bits, no parity and 1 stop bit.
///
/// A handle comes from `kova_hal_serial_control_acquire`. There is no lock here: only the handle's
/// owner may use the port.
#pragma once

#include <cstddef>
#include <cstdint>

enum KovaHalSerialId : uint8_t {
    KovaHalSerialIdUsart0,  ///< The host link.
    KovaHalSerialIdUart1,   ///< Spare.
    KovaHalSerialIdUlpuart, ///< The log. It has no DMA channels.
    KovaHalSerialIdMax,
};

struct KovaHalSerialHandle {
    KovaHalSerialId id;
    bool in_use;
};

enum KovaHalSerialDirection : uint8_t {
    KovaHalSerialDirectionNone = 0,
    KovaHalSerialDirectionTx = 1 << 0,
    KovaHalSerialDirectionRx = 1 << 1,
    KovaHalSerialDirectionTxRx = KovaHalSerialDirectionTx | KovaHalSerialDirectionRx,
};

enum KovaHalSerialHwFlowControl : uint8_t {
    KovaHalSerialHwFlowControlNone,
    KovaHalSerialHwFlowControlRtsCts,
};

/// A set of bits.
enum KovaHalSerialRxEvent : uint8_t {
    KovaHalSerialRxEventData = 1 << 0,
    KovaHalSerialRxEventIdle = 1 << 1,
    KovaHalSerialRxEventBreak = 1 << 2,
    KovaHalSerialRxEventFrameError = 1 << 3,
    KovaHalSerialRxEventNoiseError = 1 << 4,
    KovaHalSerialRxEventOverrunError = 1 << 5,
};

enum KovaHalSerialTxEvent : uint8_t {
    KovaHalSerialTxEventComplete = 1 << 0,
};

/// Both callbacks run in an interrupt, where only the interrupt-safe kernel calls are allowed.
using KovaHalSerialRxCallback = void (*)(KovaHalSerialHandle* handle, KovaHalSerialRxEvent event,
                                         void* context);
using KovaHalSerialTxCallback = void (*)(KovaHalSerialHandle* handle, KovaHalSerialTxEvent event,
                                         void* context);

/// Opens a closed port: clocks, pins and baud rate, with empty FIFOs and no flow control.
void kova_hal_serial_init(KovaHalSerialHandle* handle, uint32_t baud);

/// Closes the port. Its pins, flow control and callbacks stay as they are.
void kova_hal_serial_deinit(KovaHalSerialHandle* handle);

/// True from 9,600 to 11,250,000 baud.
bool kova_hal_serial_is_baud_rate_supported(KovaHalSerialHandle* handle, uint32_t baud);

/// The rate must be a supported one.
void kova_hal_serial_set_baud_rate(KovaHalSerialHandle* handle, uint32_t baud);

/// Every port takes the setting, but only USART0 has pins for it.
void kova_hal_serial_set_hw_flow_control(KovaHalSerialHandle* handle,
                                         KovaHalSerialHwFlowControl mode);

/// Either callback may be null.
void kova_hal_serial_set_callback(KovaHalSerialHandle* handle, KovaHalSerialTxCallback tx_callback,
                                  KovaHalSerialRxCallback rx_callback, void* context);

/// Writes at least one byte into the transmit FIFO, spinning while it is full, and returns how many
/// went in before the time ran out. The time-out covers the whole call; it is `KovaWaitForever` or
/// short enough for the cycle counter, about 23 s.
[[nodiscard]] size_t kova_hal_serial_tx(KovaHalSerialHandle* handle, const uint8_t* buffer,
                                        size_t size, uint32_t timeout_ms);

/// Spins until the transmit FIFO is empty, and returns false if the time ran out first.
/// `KovaWaitForever` is not allowed.
[[nodiscard]] bool kova_hal_serial_tx_wait_complete(KovaHalSerialHandle* handle,
                                                    uint32_t timeout_ms);

/// True while the receive FIFO holds a byte.
bool kova_hal_serial_rx_available(KovaHalSerialHandle* handle);

/// Takes the next byte from the receive FIFO, without waiting for one.
uint8_t kova_hal_serial_rx(KovaHalSerialHandle* handle);

/// Starts to send 1 to 1024 bytes. The buffer must stay valid until the transmit callback reports
/// Complete, which means that the last byte is in the FIFO, though perhaps not yet on the wire.
void kova_hal_serial_dma_tx(KovaHalSerialHandle* handle, const uint8_t* buffer, size_t size);

/// Starts to receive 1 to 1024 bytes. The receive callback reports Data once all have arrived.
void kova_hal_serial_dma_rx_start(KovaHalSerialHandle* handle, uint8_t* buffer, size_t size);

/// Abandons the reception, without a callback.
void kova_hal_serial_dma_rx_stop(KovaHalSerialHandle* handle);

/// Discards what the FIFOs of the given directions hold.
void kova_hal_serial_clear(KovaHalSerialHandle* handle, KovaHalSerialDirection direction);
