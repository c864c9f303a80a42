// The crash report. The processor's port has masked interrupts and saved the registers by now.

#include "lib/kova/core/check.h"

#include <iterator>

#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/thread.h"
#include "platform/rtos/hooks.h"
#include "targets/k71/kova_hal/kova_hal_cortex.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"

namespace {

// A crash inside the report gets a report of its own. If that crashes too, every later one would.
constexpr unsigned kMaxReports = 2;
unsigned reports_begun = 0;

const char* text_of(const char* message) {
    switch(kova::CrashCode{reinterpret_cast<uintptr_t>(message)}) {
    case kova::CrashCode::FatalError:
        return "Fatal Error";
    case kova::CrashCode::AssertFailed:
        return "kova_assert failed";
    case kova::CrashCode::CheckFailed:
        return "kova_check failed";
    }
    return message;
}

void print_figure(const char* label, size_t value) {
    kova_log_puts(label);
    kova_log_putu32(static_cast<uint32_t>(value));
}

void print_context() {
    if(const uint32_t exception = cpu::active_exception()) {
        kova_log_puts("[ISR ");
        if(const char* name = kova_hal_interrupt_get_name(static_cast<uint8_t>(exception))) {
            kova_log_puts(name);
        } else {
            kova_log_putu32(exception);
        }
        kova_log_puts("] ");
    } else if(const rtos::Task* task = rtos::current_task()) {
        kova_log_puts("[");
        kova_log_puts(task->name.data());
        kova_log_puts("] ");
    } else {
        kova_log_puts("[main] ");
    }
}

void print_registers() {
    constexpr size_t kLinkRegister = std::size(__kova_check_registers) - 1;
    for(size_t index = 0; index < kLinkRegister; ++index) {
        print_figure("\r\n\tr", index);
        kova_log_puts(" : ");
        kova_log_puthex32(__kova_check_registers[index]);
    }
    kova_log_puts("\r\n\tlr : ");
    kova_log_puthex32(__kova_check_registers[kLinkRegister]);
}

void print_memory() {
    if(KovaThreadId id = kova_thread_get_current_id(); id && !kova::in_interrupt()) {
        print_figure("\r\n\tstack watermark: ", kova_thread_get_stack_space(id));
    }
    print_figure("\r\n\t     heap total: ", memmgr_get_total_heap());
    print_figure("\r\n\t      heap free: ", memmgr_get_free_heap());
    print_figure("\r\n\t heap watermark: ", memmgr_get_minimum_free_heap());
    kova_log_puts("\r\n\n");
}

void print_report() {
    kova_log_enter_crash_mode();
    kova_log_puts("\r\n\033[0;31m[CRASH]");
    print_context();
    kova_log_puts(__kova_check_message);
    print_registers();
    print_memory();
    kova_crash_handler();
    kova_log_puts("\r\nSystem halted. Connect debugger for more info\r\n");
    kova_log_puts("\033[0m\r\n");
}

} // namespace

[[gnu::weak]] void kova_crash_handler() {
    kova_log_puts("No additional crash handler defined.\r\n");
}

void kova_crash_report() {
    __kova_check_message = text_of(__kova_check_message);
    if(reports_begun++ < kMaxReports) print_report();

    const bool for_debugger = cpu::debugger_attached();
    kova_hal_debug_enable();
    cpu::halt(for_debugger);
}

void rtos::assertion_failed() {
    kova_crash("FreeRTOS Assert");
}

void rtos::stack_overflowed() {
    kova_crash("Stack overflow");
}
