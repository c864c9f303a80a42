/*
 * Checks the mailboxes and the nested protection that lwIP gets from the kernel, with a second
 * thread only where a fetch has to wait for a post.
 */
#include "lib/kova/core/kernel.h"
#include "lwip/sys.h"
#include "tests/unit/harness/harness.h"

namespace {

TEST(LwipGlue, AFullMailboxRefusesAndKeepsItsOrder) {
    int messages[3];
    sys_mbox_t mailbox = {};
    ASSERT_EQ(sys_mbox_new(&mailbox, 2), ERR_OK);
    EXPECT_EQ(sys_mbox_trypost(&mailbox, &messages[0]), ERR_OK);
    sys_mbox_post(&mailbox, &messages[1]);
    EXPECT_EQ(sys_mbox_trypost(&mailbox, &messages[2]), ERR_MEM);

    void* taken = nullptr;
    // A null destination takes the oldest message off and drops it, so the next fetch must give
    // messages[1].
    EXPECT_EQ(sys_arch_mbox_fetch(&mailbox, nullptr, 5), 1U);
    EXPECT_EQ(sys_arch_mbox_fetch(&mailbox, &taken, 5), 1U);
    EXPECT_EQ(taken, &messages[1]);

    const uint32_t start = sys_now();
    EXPECT_EQ(sys_arch_mbox_fetch(&mailbox, &taken, 5), SYS_ARCH_TIMEOUT);
    EXPECT_EQ(sys_now() - start, 5U);
    // The timeout overwrites the pointer left by the fetch before.
    EXPECT_EQ(taken, nullptr);
}

TEST(LwipGlue, AFetchWithoutTimeOutWaitsForThePost) {
    sys_mbox_t mailbox = {};
    sys_mbox_new(&mailbox, 1);
    const harness::Thread poster{[&] {
        kova_delay_ms(100);
        sys_mbox_post(&mailbox, &mailbox);
    }};

    void* taken = nullptr;
    EXPECT_EQ(sys_arch_mbox_fetch(&mailbox, &taken, 0), 1U);
    EXPECT_EQ(taken, &mailbox);
}

TEST(LwipGlue, ProtectionNestsAndIsSetUpOnce) {
    sys_init();
    const sys_prot_t outer = sys_arch_protect();
    sys_arch_unprotect(sys_arch_protect());
    sys_arch_unprotect(outer);

    // The outermost level is already released, so one more release has nothing to match it.
    EXPECT_CRASH(sys_arch_unprotect(outer), "kova_check failed");
    EXPECT_CRASH(sys_init(), "kova_check failed");
}

} // namespace
