#include "lib/kova/core/event_flag.h"

#include "lib/kova/core/event_loop_link_i.h"
#include "lib/kova/core/kernel_i.h"
#include "platform/rtos/event_group.h"

struct KovaEventFlag {
    rtos::EventGroup container;
    KovaEventLoopLink event_loop_link;
};

namespace {

void check_arguments(const KovaEventFlag* group, uint32_t flags) {
    kova_check(group && flags <= rtos::EventGroup::kUsableBits);
}

} // namespace

KovaEventFlag* kova_event_flag_alloc() {
    kova_check(!kova::in_interrupt());
    return new KovaEventFlag;
}

void kova_event_flag_free(KovaEventFlag* group) {
    kova_check(group && !kova::in_interrupt());
    delete group;
}

uint32_t kova_event_flag_set(KovaEventFlag* group, uint32_t flags) {
    check_arguments(group, flags);
    const kova::CriticalSection critical;

    uint32_t result = flags;
    if(!kova::in_interrupt()) {
        result = group->container.set(flags);
    } else if(!group->container.set_from_isr(flags)) {
        return KovaFlagErrorResource;
    }
    if(result & flags) kova_event_loop_link_notify(&group->event_loop_link, KovaEventLoopEventIn);
    return result;
}

uint32_t kova_event_flag_clear(KovaEventFlag* group, uint32_t flags) {
    check_arguments(group, flags);
    const kova::CriticalSection critical;

    const uint32_t before = group->container.get();
    if(!kova::in_interrupt()) {
        group->container.clear(flags);
    } else if(!group->container.clear_from_isr(flags)) {
        return KovaFlagErrorResource;
    }
    if(before & flags) kova_event_loop_link_notify(&group->event_loop_link, KovaEventLoopEventOut);
    return before;
}

uint32_t kova_event_flag_wait(KovaEventFlag* group, uint32_t flags, uint32_t options,
                              KovaWait timeout) {
    check_arguments(group, flags);
    kova_check(!kova::in_interrupt());

    const rtos::EventGroup::Condition condition{
        .bits = flags,
        .all = (options & KovaFlagWaitAll) != 0,
        .clear_on_exit = (options & KovaFlagNoClear) == 0,
    };
    const uint32_t result = group->container.wait(condition, timeout);
    if(!condition.met_by(result)) return kova::flags_unavailable(timeout);
    kova_event_loop_link_notify(&group->event_loop_link, KovaEventLoopEventOut);
    return result;
}
