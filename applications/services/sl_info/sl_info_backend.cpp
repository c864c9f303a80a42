#include "applications/services/sl_info/sl_info_backend.h"

#include <string_view>

#include "applications/services/intercom/intercom.h"
#include "applications/services/sl_info/sl_info_common_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/thread.h"
#include "targets/k71/kova_hal/kova_hal_info.h"

namespace {

constexpr char TAG[] = "SlInfo";
constexpr uint32_t kStackSize = 2048;

void sl_info_property_callback(const char* key, const char* value, bool last, void* context) {
    SlInfoIntercomFrame frame = {};
    std::string_view{key}.copy(frame.key.data(), frame.key.size() - 1);
    std::string_view{value}.copy(frame.value.data(), frame.value.size() - 1);
    frame.is_last = last;

    auto* channel = static_cast<IntercomChannel*>(context);
    kova_check(intercom_tx(channel, &frame, sizeof(frame), KovaWaitForever) == sizeof(frame));
}

void sl_info_send_data(IntercomChannel* channel) {
    KOVA_LOG_D(TAG, "Sending info ...");
    kova_hal_info_get(sl_info_property_callback, '_', channel);
    KOVA_LOG_D(TAG, "Info sent");
}

int32_t sl_info_thread(void*) {
    const kova::Record<Intercom> intercom{RECORD_INTERCOM};
    sl_info_send_data(intercom_channel_open(intercom, IntercomChannelIdSlInfo, nullptr, nullptr));
    return 0;
}

void free_when_stopped(KovaThread* thread, KovaThreadState state, void*) {
    if(state == KovaThreadStateStopped) kova_thread_free(thread);
}

} // namespace

// The host may announce the channel late, or never. "Init" clears away every finished thread once
// the start hooks are done, so the report waits in a thread of its own rather than in this hook.
void sl_info_on_system_start() {
    KovaThread* thread = kova_thread_alloc_ex(TAG, kStackSize, sl_info_thread, nullptr);
    kova_thread_set_state_callback(thread, free_when_stopped);
    kova_thread_start(thread);
}
