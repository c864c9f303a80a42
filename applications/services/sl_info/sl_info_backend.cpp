#include "applications/services/sl_info/sl_info_backend.h"

#include <string_view>

#include "applications/services/intercom/intercom.h"
#include "applications/services/sl_info/sl_info_common_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "targets/k71/kova_hal/kova_hal_info.h"

namespace {

constexpr char TAG[] = "SlInfo";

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

} // namespace

void sl_info_on_system_start() {
    const kova::Record<Intercom> intercom{RECORD_INTERCOM};
    sl_info_send_data(intercom_channel_open(intercom, IntercomChannelIdSlInfo, nullptr, nullptr));
}
