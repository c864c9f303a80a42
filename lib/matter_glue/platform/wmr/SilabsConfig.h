#pragma once

#include <concepts>

#include "platform/matter/core/span.h"

struct Nvm;

namespace chip::DeviceLayer::Internal {

inline constexpr uint32_t kMatterFactory_KeyBase = 2;
inline constexpr uint32_t kMatterConfig_KeyBase = 3;
inline constexpr uint32_t kMatterCounter_KeyBase = 4;
inline constexpr uint32_t kMatterKvs_KeyBase = 5;
inline constexpr uint32_t kMatterKvs_ExtendedRange = 6;

constexpr uint32_t FirstKeyOf(uint32_t base) {
    return 0x87000 | base << 8;
}

/// To the stack, a key of ours that is absent is a value that was not found.
constexpr CHIP_ERROR AsValueError(CHIP_ERROR error) {
    return error == Error::kConfigNotFound ? Error::kValueNotFound : error;
}

/// Typed values under numbered keys of the storage wrapper.
///
/// Reading a key that is absent or not valid gives kConfigNotFound, and a failure of the storage
/// kInternal. The numbers of the keys are in the flash of every device, so they never change.
class SilabsConfig {
    static constexpr uint32_t kFactory = FirstKeyOf(kMatterFactory_KeyBase);
    static constexpr uint32_t kConfig = FirstKeyOf(kMatterConfig_KeyBase);
    static constexpr uint32_t kCounter = FirstKeyOf(kMatterCounter_KeyBase);
    static constexpr uint32_t kKvs = FirstKeyOf(kMatterKvs_KeyBase);

public:
    using Key = uint32_t;

    // A factory reset erases the configuration and the key-value store, and keeps the other two.
    static constexpr Key kMinConfigKey_MatterFactory = kFactory;
    static constexpr Key kMaxConfigKey_MatterFactory = kFactory + 0x30;
    static constexpr Key kMinConfigKey_MatterConfig = kConfig;
    static constexpr Key kMaxConfigKey_MatterConfig = kConfig + 0x22;
    static constexpr Key kMinConfigKey_MatterCounter = kCounter;
    static constexpr Key kMaxConfigKey_MatterCounter = kCounter + 0x1F;
    static constexpr Key kMinConfigKey_MatterKvs = kKvs;
    static constexpr Key kMaxConfigKey_MatterKvs = FirstKeyOf(kMatterKvs_ExtendedRange) + 0xFF;

    static constexpr Key kConfigKey_SerialNum = kFactory + 0x00;
    static constexpr Key kConfigKey_MfrDeviceId = kFactory + 0x01;
    static constexpr Key kConfigKey_MfrDeviceCert = kFactory + 0x02;
    static constexpr Key kConfigKey_MfrDevicePrivateKey = kFactory + 0x03;
    static constexpr Key kConfigKey_ManufacturingDate = kFactory + 0x04;
    static constexpr Key kConfigKey_SetupPayloadBitSet = kFactory + 0x05;
    static constexpr Key kConfigKey_MfrDeviceICACerts = kFactory + 0x06;
    static constexpr Key kConfigKey_SetupDiscriminator = kFactory + 0x07;
    static constexpr Key kConfigKey_Spake2pIterationCount = kFactory + 0x08;
    static constexpr Key kConfigKey_Spake2pSalt = kFactory + 0x09;
    static constexpr Key kConfigKey_Spake2pVerifier = kFactory + 0x0A;
    static constexpr Key kConfigKey_ProductId = kFactory + 0x0B;
    static constexpr Key kConfigKey_VendorId = kFactory + 0x0C;
    static constexpr Key kConfigKey_VendorName = kFactory + 0x0D;
    static constexpr Key kConfigKey_ProductName = kFactory + 0x0E;
    static constexpr Key kConfigKey_HardwareVersionString = kFactory + 0x0F;
    static constexpr Key KConfigKey_ProductLabel = kFactory + 0x10;
    static constexpr Key kConfigKey_ProductURL = kFactory + 0x11;
    static constexpr Key kConfigKey_PartNumber = kFactory + 0x12;
    static constexpr Key kConfigKey_CACerts = kFactory + 0x13;
    static constexpr Key kConfigKey_DeviceCerts = kFactory + 0x14;
    static constexpr Key kConfigKey_hostname = kFactory + 0x15;
    static constexpr Key kConfigKey_clientid = kFactory + 0x16;
    static constexpr Key kConfigKey_Test_Event_Trigger_Key = kFactory + 0x17;
    static constexpr Key kConfigKey_HardwareVersion = kFactory + 0x18;
    static constexpr Key kConfigKey_SoftwareVersionString = kFactory + 0x19;
    static constexpr Key kConfigKey_PersistentUniqueId = kFactory + 0x1F;
    static constexpr Key kConfigKey_Creds_KeyId = kFactory + 0x20;
    static constexpr Key kConfigKey_Creds_Base_Addr = kFactory + 0x21;
    static constexpr Key kConfigKey_Creds_DAC_Offset = kFactory + 0x22;
    static constexpr Key kConfigKey_Creds_DAC_Size = kFactory + 0x23;
    static constexpr Key kConfigKey_Creds_PAI_Offset = kFactory + 0x24;
    static constexpr Key kConfigKey_Creds_PAI_Size = kFactory + 0x25;
    static constexpr Key kConfigKey_Creds_CD_Offset = kFactory + 0x26;
    static constexpr Key kConfigKey_Creds_CD_Size = kFactory + 0x27;
    static constexpr Key kConfigKey_Provision_Request = kFactory + 0x28;
    static constexpr Key kConfigKey_Provision_Version = kFactory + 0x29;
    static constexpr Key kOtaTlvEncryption_KeyId = kFactory + 0x30;

    static constexpr Key kConfigKey_ServiceConfig = kConfig + 0x01;
    static constexpr Key kConfigKey_PairedAccountId = kConfig + 0x02;
    static constexpr Key kConfigKey_ServiceId = kConfig + 0x03;
    static constexpr Key kConfigKey_LastUsedEpochKeyId = kConfig + 0x05;
    static constexpr Key kConfigKey_FailSafeArmed = kConfig + 0x06;
    static constexpr Key kConfigKey_GroupKey = kConfig + 0x07;
    static constexpr Key kConfigKey_RegulatoryLocation = kConfig + 0x09;
    static constexpr Key kConfigKey_CountryCode = kConfig + 0x0A;
    static constexpr Key kConfigKey_WiFiSSID = kConfig + 0x0C;
    static constexpr Key kConfigKey_WiFiPSK = kConfig + 0x0D;
    static constexpr Key kConfigKey_WiFiSEC = kConfig + 0x0E;
    static constexpr Key kConfigKey_GroupKeyBase = kConfig + 0x0F;
    static constexpr Key kConfigKey_LockUser = kConfig + 0x10;
    static constexpr Key kConfigKey_Credential = kConfig + 0x11;
    static constexpr Key kConfigKey_LockUserName = kConfig + 0x12;
    static constexpr Key kConfigKey_CredentialData = kConfig + 0x13;
    static constexpr Key kConfigKey_UserCredentials = kConfig + 0x14;
    static constexpr Key kConfigKey_WeekDaySchedules = kConfig + 0x15;
    static constexpr Key kConfigKey_YearDaySchedules = kConfig + 0x16;
    static constexpr Key kConfigKey_HolidaySchedules = kConfig + 0x17;
    static constexpr Key kConfigKey_UniqueId = kConfig + 0x18;
    static constexpr Key kConfigKey_GroupKeyMax = kConfig + 0x1E;
    static constexpr Key kConfigKey_OpKeyMap = kConfig + 0x20;
    static constexpr Key kConfigKey_BootCount = kConfig + 0x21;
    static constexpr Key kConfigKey_TotalOperationalHours = kConfig + 0x22;

    static constexpr Key kConfigKey_LifeTimeCounter = kCounter + 0x02;
    static constexpr Key kConfigKey_MigrationCounter = kCounter + 0x03;

    static constexpr Key kConfigKey_KvsStringKeyMap = kKvs + 0x00;
    static constexpr Key kConfigKey_KvsFirstKeySlot = kKvs + 0x01;
    static constexpr Key kConfigKey_KvsLastKeySlot = kKvs + 0xFF;

    /// Waits until the storage wrapper is there.
    static CHIP_ERROR Init();

    /// For bool and the unsigned types. A stored value of another size gives kInvalidArgument.
    template <std::unsigned_integral T>
    static CHIP_ERROR ReadConfigValue(Key key, T& value) {
        uint64_t number = 0;
        CHIP_TRY(ReadExactly(key, MutableBytesOf(number).first(sizeof(T))));
        value = static_cast<T>(number);
        return Error::kNone;
    }

    /// Unlike the other operations, this answers an invalid key with kInvalidArgument.
    template <std::unsigned_integral T>
    static CHIP_ERROR WriteConfigValue(Key key, T value) {
        if(!ValidConfigKey(key)) return Error::kInvalidArgument;
        return WriteConfigValueBin(key, BytesOf(value).data(), sizeof(T));
    }

    /// `buffer` needs room for a terminator. Without a buffer, only the length is found.
    static CHIP_ERROR ReadConfigValueStr(Key key, char* buffer, size_t size, size_t& length);

    /// A `length` of 0 means that the text is terminated. A null text writes nothing.
    static CHIP_ERROR WriteConfigValueStr(Key key, const char* text, size_t length = 0);

    /// Reads from `offset` on; one beyond the end gives kInvalidArgument. If more is there than
    /// fits, the buffer is filled and the result is kBufferTooSmall. Without a buffer, only the
    /// key's existence is tested.
    static CHIP_ERROR ReadConfigValueBin(Key key, uint8_t* buffer, size_t size, size_t& length,
                                         size_t offset = 0);
    static CHIP_ERROR WriteConfigValueBin(Key key, const uint8_t* data, size_t length);

    static CHIP_ERROR ReadConfigValueCounter(uint8_t index, uint32_t& value);
    static CHIP_ERROR WriteConfigValueCounter(uint8_t index, uint32_t value);

    /// Succeeds if the key is absent afterwards.
    static CHIP_ERROR ClearConfigValue(Key key);

    static bool ConfigValueExists(Key key);
    static bool ConfigValueExists(Key key, size_t& length);

    /// Clears the configuration range, as far as the first failure.
    static CHIP_ERROR FactoryResetConfig();

    static bool ValidConfigKey(Key key);

private:
    /// Gives the stored length of a key that is valid and exists.
    static CHIP_ERROR Find(Key key, size_t& length);

    static CHIP_ERROR ReadExactly(Key key, MutableByteSpan value);

    static inline constinit Nvm* mNvmInstance = nullptr;
};

} // namespace chip::DeviceLayer::Internal
