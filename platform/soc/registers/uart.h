/// The three serial ports: PC-style UARTs with a fractional divisor and automatic flow control.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/soc/registers/register.h"

namespace soc::uart {

inline constexpr size_t kFifoSize = 16;

/// Writing feeds the transmit FIFO and reading drains the receive FIFO.
inline constexpr Register kData{Block::Usart0, 0};

/// The baud rate is the port's clock / (16 * divisor). The three parts of the divisor can be
/// written only while the latch is open.
inline constexpr Register kDivisorLow{Block::Usart0, 1};
inline constexpr Register kDivisorHigh{Block::Usart0, 2};
inline constexpr Register kDivisorFraction{Block::Usart0, 3};
/// Where those parts lie in a divisor that is counted in 64ths.
inline constexpr Field kFractionPart{0, 6};
inline constexpr Field kLowPart{6, 8};
inline constexpr Field kHighPart{14, 8};

inline constexpr Register kLineControl{Block::Usart0, 4};
inline constexpr uint32_t kFraming8N1 = 0x03;
inline constexpr uint32_t kLatchOpen = bit(7);

/// It cannot be read. Turning the FIFOs off empties them.
inline constexpr Register kFifoControl{Block::Usart0, 5};
inline constexpr uint32_t kFifoEnable = bit(0);
inline constexpr uint32_t kFlushRx = bit(1);
inline constexpr uint32_t kFlushTx = bit(2);
inline constexpr uint32_t kDmaMode1 = bit(3);

inline constexpr Register kModemControl{Block::Usart0, 6};
inline constexpr uint32_t kRts = bit(1);
inline constexpr uint32_t kAutoFlowControl = bit(5);

inline constexpr Register kLineStatus{Block::Usart0, 7};
inline constexpr uint32_t kOverrun = bit(1);
inline constexpr uint32_t kFramingError = bit(3);
inline constexpr uint32_t kBreak = bit(4);

inline constexpr Register kFifoStatus{Block::Usart0, 8};
inline constexpr uint32_t kTxNotFull = bit(1);
inline constexpr uint32_t kTxEmpty = bit(2);
inline constexpr uint32_t kRxNotEmpty = bit(3);

inline constexpr Register kInterruptEnable{Block::Usart0, 9};
inline constexpr uint32_t kEnableRxData = bit(0);

/// The most urgent cause of the port's interrupt.
inline constexpr Register kInterruptIdentity{Block::Usart0, 10};
inline constexpr uint32_t kNothingPending = 0x1;
inline constexpr uint32_t kRxDataPending = 0x4;
inline constexpr uint32_t kLineStatusPending = 0x6;
inline constexpr uint32_t kCharacterTimeoutPending = 0xC;

} // namespace soc::uart
