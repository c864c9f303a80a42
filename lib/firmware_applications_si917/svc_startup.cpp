#include "lib/firmware_applications_si917/svc_startup.h"

#include <span>

#include "lib/firmware_applications_si917/applications.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/thread.h"

namespace {

constexpr const char* TAG = "SvcStartup";

void start_service(const TarvelInternalApplication& service) {
    KOVA_LOG_D(TAG, "Starting service %s", service.name);
    KovaThread* thread =
        kova_thread_alloc_service(service.name, service.stack_size, service.app, nullptr);
    kova_thread_set_appid(thread, service.appid);
    kova_thread_start(thread);
}

} // namespace

void tarvel_init_services() {
    KOVA_LOG_I(TAG, "Starting %d services", static_cast<int>(TARVEL_SERVICES_COUNT));
    for(const TarvelInternalApplication& service :
        std::span(&TARVEL_SERVICES[0], TARVEL_SERVICES_COUNT)) {
        start_service(service);
    }

    KOVA_LOG_I(TAG, "Running %d startup hooks", static_cast<int>(TARVEL_ON_SYSTEM_START_COUNT));
    for(const TarvelInternalOnStartHook hook :
        std::span(&TARVEL_ON_SYSTEM_START[0], TARVEL_ON_SYSTEM_START_COUNT)) {
        hook();
    }
}
