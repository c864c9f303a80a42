// The M4 board's start-up and its clock.

#include "sim/board.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "sim/clock.h"
#include "sim/console.h"
#include "sim/m4/semihosting.h"
#include "sim/world.h"

using Constructor = void (*)();

// From the linker script, from startup.S and from the C library.
extern "C" {
extern uint32_t __ram_code_load[], __ram_code_start[], __ram_code_end[];
extern uint32_t __data_load[], __data_start[], __data_end[], __bss_start[], __bss_end[];
extern uint32_t __sim_data_load[], __sim_data_start[], __sim_data_end[];
extern uint32_t __sim_bss_start[], __sim_bss_end[];
extern uint32_t __main_stack_bottom[], __main_stack_top[];
extern std::byte __sim_heap_start[], __sim_heap_end[], __stack_guard_start[], board_vectors[];
extern Constructor __init_array_start[], __init_array_end[];

void board_enter_world(void (*function)(void*), void* argument);
void board_switch_stack(void** save, void* resume);

// Names with __real_ follow the linker's --wrap option: they reach the C library's own allocator
// even where calls to the plain names are redirected.
void* __real__malloc_r(_reent* state, size_t size);
void __real__free_r(_reent* state, void* block);
}

namespace sim {
namespace {

volatile uint32_t& reg(uintptr_t address) {
    return *reinterpret_cast<volatile uint32_t*>(address);
}

constexpr uintptr_t kVtor = 0xE000ED08;
constexpr uintptr_t kNvicEnable = 0xE000E100;
constexpr uintptr_t kNvicClearPending = 0xE000E280;
constexpr uintptr_t kMpuControl = 0xE000ED94;
constexpr uintptr_t kMpuBase = 0xE000ED9C;
constexpr uintptr_t kMpuAttributes = 0xE000EDA0;

// The board's timer counts down while the processor runs. It measures how long that was, and
// interrupts when the world's next event is due.
constexpr uintptr_t kTimerControl = 0x40000000;
constexpr uintptr_t kTimerValue = 0x40000004;
constexpr uintptr_t kTimerReload = 0x40000008;
constexpr uintptr_t kTimerClear = 0x4000000C;
constexpr uint32_t kTimerRunAndInterrupt = 0b1001;
constexpr uint32_t kTimerLine = 1U << 8;
constexpr uint32_t kCountMask = 0x7FFFFFFF;
constexpr uint32_t kNanosecondsPerCount = 40;

/// Long enough to outlast board_leave_world, which would otherwise clear the interrupt.
constexpr Duration kShortestTurn{4 * kNanosecondsPerCount};
constexpr Duration kLongestTurn = std::chrono::seconds(1);

constexpr uint32_t kUnusedStack = 0xA5A5A5A5;

bool world_is_running = true;
// The count that the timer was last given. board_visit() subtracts the current count from it to
// learn how long the processor ran.
uint32_t loaded_count = 0;
void* console_stack = nullptr;
void* processor_stack = nullptr;

// Until this has run, global variables don't hold their initial values, so it has to come before
// anything that uses them.
void prepare_memory() {
    std::copy_n(__ram_code_load, __ram_code_end - +__ram_code_start, __ram_code_start);
    std::copy_n(__data_load, __data_end - +__data_start, __data_start);
    std::copy_n(__sim_data_load, __sim_data_end - +__sim_data_start, __sim_data_start);
    std::fill(__bss_start, __bss_end, 0);
    std::fill(__sim_bss_start, __sim_bss_end, 0);
    // Overwrites the main stack from end to end, so the caller must be running on another one. The
    // pattern lets main_stack() find how deep the stack has been.
    std::fill(__main_stack_bottom, __main_stack_top, kUnusedStack);
}

void forbid(uint32_t region, uintptr_t start, uint32_t log2_size) {
    constexpr uint32_t kSelectRegion = 1U << 4;
    constexpr uint32_t kEnable = 1;
    reg(kMpuBase) = start | kSelectRegion | region;
    // The size field holds the logarithm less one: 20 is stored as 19 and means 1 MB. The access
    // bits stay zero, which forbids every access. The start must be a multiple of the size.
    reg(kMpuAttributes) = (log2_size - 1) << 1 | kEnable;
}

/// Makes a null pointer, and an overflow of the main stack, fault.
void protect_memory() {
    // Besides switching the unit on, this keeps the default memory map for privileged code.
    // Without it, every address outside the two forbidden regions would fault as well.
    constexpr uint32_t kEnableOverDefaultMap = 0b101;
    forbid(0, 0, 20);
    forbid(1, reinterpret_cast<uintptr_t>(__stack_guard_start), 16);
    reg(kMpuControl) = kEnableOverDefaultMap;
    asm volatile("dsb\n isb" : : : "memory");
}

Reply main_stack(Arguments& arguments) {
    if(!arguments.done()) return Reply::usage();
    const uint32_t* used = std::find_if(__main_stack_bottom, __main_stack_top,
                                        [](uint32_t word) { return word != kUnusedStack; });
    // The stack grows down, so the first changed word from the bottom marks its deepest use. The
    // answer is the number of bytes never touched, not of those used: 100 intact words give 400.
    return Reply::ok(to_decimal((used - __main_stack_bottom) * 4));
}

const Command kMainStack("mainstack", main_stack);

} // namespace

extern "C" [[noreturn]] void board_start() {
    prepare_memory();
    reg(kVtor) = reinterpret_cast<uintptr_t>(board_vectors);
    protect_memory();
    reg(kTimerReload) = kCountMask;
    reg(kTimerControl) = kTimerRunAndInterrupt;
    reg(kNvicEnable) = kTimerLine;
    // The constructors must come after prepare_memory(), which would wipe what they register, and
    // before serve(), which looks commands up.
    for(const Constructor construct : std::span(__init_array_start, __init_array_end)) {
        construct();
    }
    serve();
    semihosting::exit(true);
}

// Loading the timer anew each time keeps the world's own instructions, whose number depends on how
// the input arrives, out of device time, even out of its rounding.
extern "C" void board_leave_world() {
    const auto turn = static_cast<uint32_t>(
        std::clamp(time_to_next_event(), kShortestTurn, kLongestTurn).count());
    // Rounds up, so that the timer does not fire before the event is due: 170 ns become 5 counts,
    // or 200 ns, where 4 counts would end after 160 ns. The clamp to one second keeps the value
    // well inside the timer's range.
    loaded_count = (turn + kNanosecondsPerCount - 1) / kNanosecondsPerCount;
    world_is_running = false;
    reg(kTimerValue) = loaded_count;
    // Drops an interrupt that the timer raised while the world ran. The timer is cleared before
    // the interrupt controller, because a request line that is still raised would make the
    // interrupt pending again.
    reg(kTimerClear) = 1;
    reg(kNvicClearPending) = kTimerLine;
}

extern "C" void board_visit(void (*function)(void*), void* argument) {
    // Read before anything else, so that the world's own work is not charged to the processor.
    const uint32_t count = reg(kTimerValue);
    world_is_running = true;
    // The mask keeps the difference right when the timer has passed zero and gone on from
    // kCountMask. Loaded with 5 and now at 0x7FFFFFFE, it has made 7 steps, which is 280 ns.
    advance(((loaded_count - count) & kCountMask) * Duration(kNanosecondsPerCount));
    function(argument);
    board_leave_world();
}

extern "C" void board_dispatch() {
    processor::dispatch();
}

extern "C" void* _sbrk(ptrdiff_t increment) {
    static std::byte* end = __sim_heap_start;
    if(increment > __sim_heap_end - end) board::fail("the world is out of memory");
    // Returns the old end, which is where the new piece starts. A negative increment gives memory
    // back.
    return std::exchange(end, end + increment);
}

void enter_world(void (*function)(void*), void* argument) {
    // A nested call must not become a visit: board_visit() would charge the world's own work as
    // device time, then mark the world as left while the outer call is still in it.
    if(world_is_running) return function(argument);
    board_enter_world(function, argument);
}

bool in_world() {
    return world_is_running;
}

namespace board {

void resume_processor() {
    // Each side saves its stack in its own variable and continues on the other's, so the two
    // functions must remain mirror images.
    board_switch_stack(&console_stack, processor_stack);
}

void pause_processor() {
    board_switch_stack(&processor_stack, console_stack);
}

void* allocate(size_t size) {
    return std::memset(__real__malloc_r(_REENT, size), 0, size);
}

void release(void* block) {
    __real__free_r(_REENT, block);
}

} // namespace board
} // namespace sim
