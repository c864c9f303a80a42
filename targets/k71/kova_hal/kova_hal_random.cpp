#include "targets/k71/kova_hal/kova_hal_random.h"

#include <algorithm>
#include <cstring>

#include "lib/kova/core/log.h"
#include "lib/kova/core/mutex.h"
#include "platform/soc/registers/rng.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"

using namespace soc::rng;

namespace {

constexpr const char* TAG = "RNG";

/// Without it, one caller could stop the generator while another is still reading.
KovaMutex* generator_mutex;

} // namespace

void kova_hal_random_init() {
    KOVA_LOG_D(TAG, "Initializing RNG");
    kova_hal_bus_enable(KovaHalBusHWRNG_PCLK);
    generator_mutex = kova_mutex_alloc(KovaMutexTypeNormal);
}

void kova_hal_random_fill_buf(uint8_t* buf, uint32_t len) {
    const kova::LockGuard lock{generator_mutex};

    kControl.write(kTrueRandom);
    for(uint32_t offset = 0; offset < len; offset += sizeof(uint32_t)) {
        const uint32_t word = kData.read();
        std::memcpy(buf + offset, &word, std::min<size_t>(sizeof(word), len - offset));
    }
    kControl.write(kStopped);
}
