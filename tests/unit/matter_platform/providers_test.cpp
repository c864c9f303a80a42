/*
 * Checks the providers that give the Matter stack its setup data, device details, attestation key
 * and labels. Most tests first write values into the crypto storage with provision, under a type
 * and an id, and then read them back through a provider. The label tests go through the key-value
 * store instead and hold the stack lock throughout. Many cases concern sizes: values or buffers
 * that are one byte too long or too short.
 */
#include "applications/services/matter/matter_common_i.h"
#include "lib/matter_glue/platform/wmr/DeviceInfoProviderImpl.h"
#include "lib/matter_glue/platform/wmr/WMRCommissionableDataProvider.h"
#include "lib/matter_glue/platform/wmr/WMRDeviceAttestationCredsProvider.h"
#include "lib/matter_glue/platform/wmr/WMRDeviceInstanceInfoProvider.h"
#include "platform/matter/crypto/p256.h"
#include "platform/matter/device/diagnostics.h"
#include "targets/k71/config/wifi_config.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"
#include "tests/unit/matter_platform/stack_fixture.h"

namespace chip::DeviceLayer {
namespace {

using std::string;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto kAttestation = KovaHalCryptoKeyTypeMatterAttestation;
constexpr auto kSetup = KovaHalCryptoKeyTypeMatterSetup;
constexpr auto kDeviceInfo = KovaHalCryptoKeyTypeMatterDeviceInfo;

class MatterProviders : public StackFixture {
protected:
    MatterProviders() {
        EXPECT_EQ(sl_wifi_init(&wifi_config_client, nullptr, sl_wifi_default_event_handler), 0u);
    }

    // Writes a key of the given type and id to the main partition, where the providers look for
    // it. The data is copied into the key as it is, with no terminator or padding.
    static void provision(KovaHalCryptoKeyType type, uint32_t id, ByteSpan data,
                          uint32_t flags = 0) {
        const kova::CryptoKey key = kova::make_crypto_key(KovaHalCryptoPartitionMain);
        key->header.type = type;
        key->header.id = id;
        key->header.flags = flags;
        key->header.size = static_cast<uint16_t>(data.size());
        std::ranges::copy(data, +key->data);
        ASSERT_EQ(kova_hal_crypto_storage_write(key.get()), KovaHalCryptoStatusOk);
    }

    CommissionableDataProviderImpl& setup_ = *WMR::GetCommissionableDataProvider();
    WMR::DeviceInstanceInfoProviderImpl& instance_ = *WMR::GetDeviceInstanceInfoProvider();
    Credentials::WMR::WMRDACProvider& attestation_ =
        *Credentials::WMR::GetDeviceAttestationCredentialsProvider();
};

TEST_F(MatterProviders, AShortNumberIsExtendedAndALongOneRefused) {
    // Three bytes, lowest first, are extended with a zero to 0x00030201. The five bytes of the
    // passcode do not fit into 32 bits and are refused.
    provision(kSetup, 2, AsBytes("\1\2\3"));
    provision(kSetup, 4, AsBytes("\1\2\3\4\5"));
    uint32_t value = 0xFFFFFFFF;
    EXPECT_EQ(setup_.GetSetupPasscode(value), Error::kBufferTooSmall);
    // A failed read must not have touched the caller's variable.
    EXPECT_EQ(value, 0xFFFFFFFF);
    ASSERT_OK(setup_.GetSpake2pIterationCount(value));
    EXPECT_EQ(value, 0x030201u);

    uint16_t year = 0;
    uint8_t month = 0, day = 0;
    EXPECT_EQ(instance_.GetManufacturingDate(year, month, day), Error::kValueNotFound);
    // The year comes first with its low byte in front, 0x07E9 = 2025, and then the month 0x0C and
    // the day 0x1F.
    provision(kDeviceInfo, 8, AsBytes("\xE9\x07\x0C\x1F"));
    ASSERT_OK(instance_.GetManufacturingDate(year, month, day));
    EXPECT_EQ(std::tuple(year, month, day), std::tuple(2025, 12, 31));
}

TEST_F(MatterProviders, TextsAreTerminatedOrRefused) {
    uint16_t version = 0;
    EXPECT_EQ(instance_.GetHardwareVersion(version), Error::kIncorrectState);

    const string text = "nineteen characters";
    provision(kDeviceInfo, 2, AsBytes(text));
    // The array ends right after the 19th character, so the setter has to stop by its own limit
    // and cannot rely on finding a terminator.
    const std::vector<char> unterminated(text.begin(), text.end());
    ASSERT_OK(instance_.SetHardwareVersion(5, unterminated.data()));
    ASSERT_OK(instance_.GetHardwareVersion(version));
    EXPECT_EQ(version, 5);

    using Provider = DeviceInstanceInfoProvider;
    // One text comes from the crypto storage and the other from the setter, and both getters must
    // follow the same rule: 19 characters need 20 bytes.
    for(const auto getter : {&Provider::GetVendorName, &Provider::GetHardwareVersionString}) {
        // Filled with question marks so that a missing terminator would show in the comparison.
        std::vector<char> buffer(20, '?');
        EXPECT_EQ((instance_.*getter)({}), Error::kBufferTooSmall);
        EXPECT_EQ((instance_.*getter)(std::span(buffer).first(19)), Error::kBufferTooSmall);
        ASSERT_OK((instance_.*getter)(buffer));
        EXPECT_EQ(buffer.data(), text);
    }
}

TEST_F(MatterProviders, TheDeclarationComesWholeOrNotAtAll) {
    const std::vector<uint8_t> declaration(300, 0xCD);
    std::vector<uint8_t> buffer(800);
    // `tight` is one byte shorter than the declaration and lies in the same buffer.
    MutableByteSpan roomy(buffer), tight = roomy.first(299);
    EXPECT_EQ(attestation_.GetCertificationDeclaration(roomy), Error::kCertificateNotFound);

    attestation_.SetCertificationDeclaration(declaration.data(), declaration.size());
    EXPECT_EQ(attestation_.GetCertificationDeclaration(tight), Error::kBufferTooSmall);
    // On success the span shrinks from 800 bytes to the 300 of the declaration, or the comparison
    // below would fail.
    ASSERT_OK(attestation_.GetCertificationDeclaration(roomy));
    EXPECT_TRUE(Equal(roomy, declaration));
}

class MatterAttestation : public MatterProviders, public testing::WithParamInterface<bool> {};

TEST_P(MatterAttestation, SignsWithTheStoredKey) {
    const bool wrapped = GetParam();
    init_stack();
    Crypto::P256Keypair keypair;
    std::array<uint8_t, Crypto::kP256SerializedKeypairSize> serialized;
    ASSERT_OK(keypair.Initialize());
    ASSERT_OK(keypair.Serialize(serialized));
    // Only the private key, the last 32 bytes, is stored. The parameter becomes the flags of the
    // key: 1 for a wrapped key and 0 for a plain one.
    provision(kAttestation, 0, ByteSpan(serialized).last(32), wrapped);

    std::vector<uint8_t> buffer(72);
    MutableByteSpan signature(buffer);
    ASSERT_OK(attestation_.SignWithDeviceAttestationKey(AsBytes("nonce"), signature));
    EXPECT_OK(keypair.Pubkey().ECDSA_validate_msg_signature(AsBytes("nonce"), signature));
    // Both sides are booleans: the message has to be absent for a wrapped key and present for a
    // plain one.
    EXPECT_EQ(harness::take_log().find("Using unwrapped private key") == string::npos, wrapped);

    // The failure has to come back as an error with a line in the log, whichever kind of key is
    // stored.
    harness::command("fail sl_si91x_ecdsa 1");
    EXPECT_EQ(attestation_.SignWithDeviceAttestationKey(AsBytes("nonce"), signature),
              Error::kInternal);
    EXPECT_THAT(harness::take_log(), HasSubstr("Failed to sign message"));
}

INSTANTIATE_TEST_SUITE_P(WrappedOrNot, MatterAttestation, testing::Bool());

class MatterLabels : public StackFixture {
protected:
    MatterLabels() {
        start_stack();
        PlatformMgr().LockChipStack();
        info_.SetStorageDelegate(&store_);
    }

    // Takes all items and then releases the iterator, which must not be used afterwards. Each item
    // is converted before the next is fetched, and the converters here return strings that own
    // their text, so nothing refers to the iterator's memory later.
    template <typename T>
    static auto drain(DeviceInfoProvider::Iterator<T>* iterator, auto convert) {
        std::vector<decltype(convert(T{}))> items;
        for(T item{}; iterator->Next(item);) {
            items.push_back(convert(item));
        }
        iterator->Release();
        return items;
    }

    static string text_of(const Label& item) {
        return string(item.label) + "=" + string(item.value);
    }

    DeviceInfoProvider& info_ = *WMR::GetDeviceInfoProvider();
    PersistedStorage::KeyValueStoreManager& store_ = PersistedStorage::KeyValueStoreMgr();
};

TEST_F(MatterLabels, AreKeptPerEndpointAndEndAtOneThatIsUnreadable) {
    const string full(16, 'f');
    ASSERT_OK(info_.SetUserLabelAt(0x1A, 0, {full, full}));
    // The 20 characters of this label are cut to the 16 that are kept, so it reads back as `full`.
    ASSERT_OK(info_.SetUserLabelAt(0x1A, 1, {full + "cut!", "room"}));
    // A structure with field 1 but no second field, so the label is incomplete. The key has the
    // endpoint in hexadecimal and then the index.
    ASSERT_OK(store_.Put("g/userlbl/1a/2", AsBytes("\x15\x2C\x01\x01x\x18")));
    ASSERT_OK(info_.SetUserLabelAt(0x1A, 3, {"never", "reached"}));
    // A label of 32 characters is refused outright, unlike the one of 20 above, which was
    // shortened.
    EXPECT_EQ(info_.SetUserLabelAt(0x1A, 4, {full + full, full}), Error::kBufferTooSmall);
    // The list claims four entries, but reading stops at the broken one with index 2, so the
    // intact one with index 3 is not returned.
    ASSERT_OK(info_.SetUserLabelLength(0x1A, 4));

    EXPECT_THAT(drain(info_.IterateUserLabel(0x1A), text_of),
                ElementsAre(full + "=" + full, full + "=room"));
    EXPECT_THAT(drain(info_.IterateUserLabel(1), text_of), ElementsAre());
    // The deleted entry leaves a gap at index 1, where reading now ends, so only the first label
    // remains.
    ASSERT_OK(info_.DeleteUserLabelAt(0x1A, 1));
    EXPECT_EQ(drain(info_.IterateUserLabel(0x1A), text_of).size(), 1u);

    EXPECT_THAT(
        drain(info_.IterateSupportedLocales(), [](CharSpan locale) { return string(locale); }),
        ElementsAre("en-US", "zh-CN", "ru-RU"));
}

using MatterDiagnostics = StackFixture;

TEST_F(MatterDiagnostics, ABootCountThatDoesNotFitIsAnError) {
    uint16_t count = 0;
    // The count is stored in 32 bits and reported in 16. 65535 is the largest that fits, and 65536
    // must give an error and not wrap round to 0.
    ASSERT_OK(Config::WriteConfigValue(Config::kConfigKey_BootCount, uint32_t{65535}));
    ASSERT_OK(GetDiagnosticDataProviderImpl().GetRebootCount(count));
    EXPECT_EQ(count, 65535);
    ASSERT_OK(Config::WriteConfigValue(Config::kConfigKey_BootCount, uint32_t{65536}));
    EXPECT_EQ(GetDiagnosticDataProviderImpl().GetRebootCount(count), Error::kInvalidIntegerValue);
}

TEST(MatterManualCode, IsSplitIntoGroupsOfFourAndThree) {
    const auto hyphenated = [](string code) {
        // The code is padded with zeros to the full size, which leaves room for the hyphens and a
        // terminator: 21 digits become 26 characters.
        code.resize(kMatterManualCodeSize);
        std::vector<char> buffer(code.begin(), code.end());
        matter_hyphenate_manual_code(buffer.data(), buffer.size());
        return string(buffer.data());
    };
    EXPECT_EQ(hyphenated(""), "");
    EXPECT_EQ(hyphenated("12345678901"), "1234-567-8901");
    EXPECT_EQ(hyphenated("123456789012345678901"), "1234-567-8901-234-5678-901");
    // Twelve digits are neither a short code of 11 nor a long one of 21, and the function stops
    // the program for them.
    EXPECT_CRASH(hyphenated("123456789012"), "kova_check failed");
}

} // namespace
} // namespace chip::DeviceLayer
