// Records, hubs and state cells: the three ways in which services share things.

#include <array>

#include "lib/kova/core/kernel.h"
#include "lib/kova/core/pubsub.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/state.h"
#include "tests/unit/harness/harness.h"

namespace {

TEST(Record, OneCreationReleasesEveryoneWhoWaitsForThatName) {
    int users = 0;
    // The temporary holds the record open just for this increment. Opening waits until someone
    // creates the name.
    const auto use = [] { ++*kova::Record<int>{"counter"}; };
    // High priority lets both threads run up to their wait before the creation below, and go on as
    // soon as it releases them, so the counts need no delay.
    const harness::Thread first(use, KovaThreadPriorityHigh);
    const harness::Thread second(use, KovaThreadPriorityHigh);

    kova_record_create("Counter", &users);
    EXPECT_EQ(users, 0);
    // A separate copy of the text shows that names match by content and not by address, while
    // "Counter" above shows that case matters.
    kova_record_create(std::string("counter").c_str(), &users);
    EXPECT_EQ(users, 2);
    use();
    EXPECT_EQ(users, 3);
}

TEST(Record, OnlyOneWithoutAnObjectMayBeCreatedAgain) {
    // A record without an object is a mere marker, so repeating it changes nothing. With an object
    // the repeat stops the system, even if the object is the same.
    kova_record_create("marker", nullptr);
    kova_record_create("marker", nullptr);
    EXPECT_EQ(kova_record_open("marker"), nullptr);

    int object = 0;
    kova_record_create("object", &object);
    EXPECT_CRASH(kova_record_create("object", &object), "kova_check failed");
    EXPECT_CRASH(kova_record_close("never mentioned"), "kova_check failed");
}

TEST(PubSub, SubscribersAreCalledNewestFirstUntilTheyLeave) {
    static std::string heard;
    const auto listen = [](const void* message, void* name) {
        heard += *static_cast<char*>(name);
        heard += static_cast<const char*>(message);
    };
    char a = 'a';
    char b = 'b';
    KovaPubSub* const hub = kova_pubsub_alloc();
    kova_pubsub_publish(hub, "0");

    kova_pubsub_subscribe(hub, listen, &a);
    kova_pubsub_subscribe(hub, listen, &b);
    // Same callback and context as the first subscription, yet a subscription of its own: message
    // 1 is heard as a, b, a, and removing the twin leaves b, a for message 2.
    KovaPubSubSubscription* const twin = kova_pubsub_subscribe(hub, listen, &a);
    kova_pubsub_publish(hub, "1");
    kova_pubsub_unsubscribe(hub, twin);
    kova_pubsub_publish(hub, "2");
    EXPECT_EQ(heard, "a1b1a1b2a2");
    EXPECT_CRASH(kova_pubsub_unsubscribe(hub, twin), "kova_check failed");
}

TEST(State, AReaderNeverSeesHalfAnUpdate) {
    using Item = std::array<uint64_t, 2>;
    KovaState* const state = kova_state_alloc(sizeof(Item));
    // Starts with nonzero values, so the comparison shows that a new cell really delivers zeros.
    Item copy{9, 9};
    kova_state_get(state, &copy);
    EXPECT_EQ(copy, Item{});

    Item& item = *static_cast<Item*>(kova_state_acquire(state));
    item[0] = 1;
    // The reader outranks the writer and tries at once, when the cell holds 1 and 0. It has to
    // wait for the release, and so copies 1 and 2.
    const harness::Thread reader([&] { kova_state_get(state, &copy); }, KovaThreadPriorityHigh);
    item[1] = 2;
    kova_state_release(state);
    EXPECT_EQ(copy, (Item{1, 2}));
}

TEST(State, ACellThatIsHeldTooLongOrNotAtAllStopsTheSystem) {
    KovaState* const state = kova_state_alloc(1);
    EXPECT_CRASH(kova_state_release(state), "kova_check failed");
    kova_state_acquire(state);
    // The second acquire comes from another thread while this one keeps the cell. The name in the
    // message shows that the waiting thread is the one that stops the system.
    EXPECT_CRASH(harness::Thread([=] { kova_state_acquire(state); }), "Helper] kova_check failed");
}

} // namespace
