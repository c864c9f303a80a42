#include <map>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/memmgr_trace_i.h"

namespace {

struct ThreadTrace {
    KovaThreadId id;
    std::map<void*, size_t> blocks{};
    rtos::ListNode<ThreadTrace> node{};
};

constinit rtos::List<ThreadTrace, &ThreadTrace::node> traces;
unsigned memmgr_heap_thread_trace_depth = 0;

/// The accounts live on the heap too. This keeps their own blocks out of them.
class [[nodiscard]] Untraced {
public:
    Untraced() { ++memmgr_heap_thread_trace_depth; }
    ~Untraced() { --memmgr_heap_thread_trace_depth; }
};

bool is_tracing() {
    return !traces.empty() && memmgr_heap_thread_trace_depth == 0;
}

ThreadTrace* find_trace(KovaThreadId id) {
    for(ThreadTrace& trace : traces) {
        if(trace.id == id) return &trace;
    }
    return nullptr;
}

} // namespace

void memmgr_heap_init_trace() {
    traces = {};
}

void traceMALLOC(void* memory, size_t size) {
    if(!is_tracing()) return;
    const Untraced untraced;
    if(ThreadTrace* trace = find_trace(rtos::current_task())) trace->blocks[memory] = size;
}

void traceFREE(void* memory) {
    if(!is_tracing()) return;
    const Untraced untraced;

    // One thread may free what another allocated.
    for(ThreadTrace& trace : traces) {
        trace.blocks.erase(memory);
    }
}

void memmgr_heap_enable_thread_trace(KovaThreadId id) {
    const kova::SchedulerLock lock;
    const Untraced untraced;
    kova_check(!find_trace(id));
    traces.push_back(*new ThreadTrace{id});
}

void memmgr_heap_disable_thread_trace(KovaThreadId id) {
    const kova::SchedulerLock lock;
    const Untraced untraced;
    ThreadTrace* const trace = find_trace(id);
    kova_check(trace);
    traces.remove(*trace);
    delete trace;
}

size_t memmgr_heap_get_thread_memory(KovaThreadId id) {
    const kova::SchedulerLock lock;
    const ThreadTrace* const trace = find_trace(id);
    if(!trace) return kHeapNotTraced;

    size_t total = 0;
    for(const auto& [memory, size] : trace->blocks) {
        total += size;
    }
    return total;
}
