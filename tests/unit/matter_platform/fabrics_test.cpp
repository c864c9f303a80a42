// What the system tests cannot see: that a fabric which is gone has left nothing in the storage.

#include "lib/matter_glue/platform/wmr/WMRDeviceInstanceInfoProvider.h"
#include "platform/matter/access/access_control.h"
#include "platform/matter/clusters/identify.h"
#include "platform/matter/credentials/group_store.h"
#include "platform/matter/server/server.h"
#include "tests/unit/matter_platform/stack_fixture.h"

namespace chip {
namespace {

using app::Clusters::Identify;
using DeviceLayer::PersistedStorage::KeyValueStoreMgr;

class MatterFabrics : public StackFixture {
protected:
    MatterFabrics() {
        init_stack();
        DeviceLayer::SetDeviceInstanceInfoProvider(
            DeviceLayer::WMR::GetDeviceInstanceInfoProvider());
        // The lock is taken once and kept for the whole test, which calls the server's objects
        // directly.
        DeviceLayer::PlatformMgr().LockChipStack();
    }

    static void start_server() {
        CommonCaseDeviceServerInitParams params;
        ASSERT_OK(params.InitializeStaticResourcesBeforeServerInit());
        ASSERT_OK(Server::GetInstance().Init(params));
    }

    static void add_pending() {
        // AddPending fills in the index, under which the group data and the administrator's entry
        // are then stored.
        Fabric fabric;
        ASSERT_OK(Fabrics().AddPending(fabric));
        ASSERT_OK(Credentials::GroupData().Set(fabric.index, {}));
        ASSERT_OK(Access::AddAdministrator(fabric.index, 1, {AuthMode::kPase}));
    }

    /// For each stored value that belongs to a fabric, the digit of that fabric's index.
    static std::string owners() {
        std::string found;
        for(auto key = Config::kConfigKey_KvsFirstKeySlot; key <= Config::kConfigKey_KvsLastKeySlot;
            key++) {
            std::array<uint8_t, 3> start = {};
            size_t size = 0;
            // Only the first three bytes are wanted, so the status is ignored. A stored value
            // begins with its key, and "f/1/g" gives '1'. An empty slot leaves the zeros and is
            // skipped.
            std::ignore = Config::ReadConfigValueBin(key, start.data(), start.size(), size, 0);
            if(AsText(start).starts_with("f/")) found += static_cast<char>(start[2]);
        }
        return found;
    }

    Identify identify_{1, [](Identify*) {}, [](Identify*) {}, Identify::Type::kVisibleIndicator};
};

TEST_F(MatterFabrics, RevertingAndDeletingEraseAllThatWasStored) {
    start_server();
    add_pending();
    ASSERT_OK(Fabrics().Commit());
    add_pending();
    // The committed fabric owns three values and the pending one only two, since its own record is
    // not written before Commit.
    EXPECT_EQ(owners(), "11122");

    Fabrics().Revert();
    EXPECT_EQ(owners(), "111");
    ASSERT_OK(Fabrics().Delete(1));
    EXPECT_EQ(owners(), "");
}

TEST_F(MatterFabrics, TheStartErasesWhatAnUnfinishedFabricHasLeft) {
    // A table apart from the server's begins a fabric and never commits it, like a device that
    // loses power halfway. The keys below stand for what such a fabric may have stored by then.
    FabricTable before_the_cut;
    Fabric fabric;
    ASSERT_OK(before_the_cut.AddPending(fabric));
    for(const char* key : {"f/1/n", "f/1/g", "f/1/ac"}) {
        ASSERT_OK(KeyValueStoreMgr().Put(key, AsBytes("left over")));
    }

    start_server();
    // Start-up must undo the fabric and not complete it, so both the table and the storage end up
    // empty.
    EXPECT_EQ(Fabrics().FabricCount(), 0);
    EXPECT_EQ(owners(), "");
}

} // namespace
} // namespace chip
