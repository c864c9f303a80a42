/*
 * Moves the process's one thread between stacks and keeps AddressSanitizer informed of each move.
 * switch_to() notes the fiber it leaves in `previous` and the one it enters in `running`. The code
 * that wakes on the other stack, start() or the end of an earlier switch_to(), relies on both to
 * complete the switch.
 */
#include "sim/linux/fiber.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include "sim/board.h"

namespace sim {
namespace {

constexpr size_t kGuardSize = 64 * 1024;
constexpr size_t kStackSize = 1024 * 1024;

Fiber* running = nullptr;
Fiber* previous = nullptr;

} // namespace

Fiber::Fiber(std::function<void()> body) : body_(std::move(body)), stack_size_(kStackSize) {
    void* const mapping = mmap(nullptr, kGuardSize + kStackSize, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if(mapping == MAP_FAILED) board::fail("no memory for a thread's stack");
    // The stack grows down towards this end, so an overflow faults instead of overwriting other
    // memory.
    mprotect(mapping, kGuardSize, PROT_NONE);
    mapping_ = static_cast<std::byte*>(mapping);
    stack_ = mapping_ + kGuardSize;

    getcontext(&context_);
    context_.uc_stack = {.ss_sp = mapping_ + kGuardSize, .ss_flags = 0, .ss_size = kStackSize};
    makecontext(&context_, start, 0);
}

Fiber::~Fiber() {
    if(!mapping_) return;
    ASAN_UNPOISON_MEMORY_REGION(stack_, stack_size_);
    munmap(mapping_, kGuardSize + kStackSize);
}

Fiber& Fiber::current() {
    static Fiber process;
    return running ? *running : process;
}

void Fiber::switch_to() {
    previous = &current();
    running = this;

    // Not swapcontext, whose sanitizer wrapper forgets the red zones of the whole stack.
    void* fake_stack = nullptr;
    volatile bool switched = false;
    getcontext(&previous->context_);
    // getcontext() returns a second time when another fiber resumes this one. The flag is true by
    // then, and volatile so that it is read from memory, not from a restored register.
    if(!switched) {
        switched = true;
        __sanitizer_start_switch_fiber(&fake_stack, running->stack_, running->stack_size_);
        setcontext(&running->context_);
    }
    finish_switch(fake_stack);
}

void Fiber::finish_switch(void* fake_stack) {
    // This is also how the process's own fiber, which starts without bounds, learns them when it
    // is first left.
    __sanitizer_finish_switch_fiber(fake_stack, &previous->stack_, &previous->stack_size_);
}

void Fiber::start() {
    finish_switch(nullptr);
    running->body_();
    board::fail("a fiber returned");
}

} // namespace sim
