/// How the chip's registers are named and reached.
///
/// This folder is the chip's data sheet: the drivers program these registers, and the simulated
/// peripherals answer to them. The addresses are those of the simulated chip.
#pragma once

#include <cstdint>

namespace soc {

/// The peripherals. Each has a block of registers.
enum class Block : uint8_t {
    Clock,
    Usart0,
    Uart1,
    UlpUart,
    Dma,
    HpGpio,
    UlpGpio,
    UulpGpio,
    Pwm,
    Qei,
    Rng,
};

constexpr uint32_t bit(unsigned number) {
    return uint32_t{1} << number;
}

/// Some adjacent bits of a register.
struct Field {
    uint8_t shift;
    uint8_t width;

    constexpr uint32_t max() const { return bit(width) - 1; }
    constexpr uint32_t mask() const { return max() << shift; }
    /// The value, cut to the field's width and moved into its place.
    constexpr uint32_t operator()(uint32_t value) const { return (value & max()) << shift; }
    /// The field's value in a register's content.
    constexpr uint32_t of(uint32_t word) const { return (word >> shift) & max(); }
};

/// One access on the peripheral bus. A peripheral whose clock is off reads as zero and ignores
/// writes. A value is as wide as a pointer because some registers hold one. Like a load or a store
/// on the chip, an access reaches nothing in flash, so code that runs while the flash has no clock
/// may make one.
uint32_t bus_read(uint32_t address);
void bus_write(uint32_t address, uintptr_t value);

/// A register, or the first of a row of like registers.
class Register {
public:
    constexpr Register(Block block, uint8_t id, unsigned index = 0)
        : address_(kBase | kBlock(static_cast<uint8_t>(block)) | kId(id) | kIndex(index)) {}
    constexpr explicit Register(uint32_t address) : address_(address) {}

    /// The same register of another peripheral of the same kind.
    constexpr Register in(Block other) const { return {other, id(), index()}; }
    /// One register of the row.
    constexpr Register operator[](unsigned index) const { return {block(), id(), index}; }

    constexpr uint32_t address() const { return address_; }
    constexpr Block block() const { return static_cast<Block>(kBlock.of(address_)); }
    constexpr uint8_t id() const { return static_cast<uint8_t>(kId.of(address_)); }
    constexpr unsigned index() const { return kIndex.of(address_); }

    // These are always inlined so that code which runs from RAM can use them.
    [[gnu::always_inline]] uint32_t read() const { return bus_read(address_); }
    [[gnu::always_inline]] void write(uintptr_t value) const { bus_write(address_, value); }
    [[gnu::always_inline]] bool any(uint32_t mask) const { return (read() & mask) != 0; }

    // These read, modify and write, which is not atomic.
    [[gnu::always_inline]] void modify(uint32_t mask, uint32_t bits) const {
        write((read() & ~mask) | bits);
    }
    [[gnu::always_inline]] void set(uint32_t mask) const { modify(mask, mask); }
    [[gnu::always_inline]] void clear(uint32_t mask) const { modify(mask, 0); }
    [[gnu::always_inline]] void write(Field field, uint32_t value) const {
        modify(field.mask(), field(value));
    }

private:
    static constexpr uint32_t kBase = 0x4400'0000;
    static constexpr Field kBlock{16, 8};
    static constexpr Field kId{10, 6};
    static constexpr Field kIndex{2, 8};

    uint32_t address_;
};

} // namespace soc
