/// Who the node is, and how it proves that. The firmware installs a provider of each kind before it
/// starts the server, and asking for one earlier stops the system. What the factory did not store
/// gives kValueNotFound, and what does not fit kBufferTooSmall.
#pragma once

#include "platform/matter/core/span.h"

namespace chip::DeviceLayer {

class CommissionableDataProvider {
public:
    virtual CHIP_ERROR GetSetupDiscriminator(uint16_t& discriminator) = 0;
    virtual CHIP_ERROR SetSetupDiscriminator(uint16_t discriminator) = 0;
    virtual CHIP_ERROR GetSpake2pIterationCount(uint32_t& count) = 0;
    virtual CHIP_ERROR GetSpake2pSalt(MutableByteSpan& salt) = 0;
    virtual CHIP_ERROR GetSpake2pVerifier(MutableByteSpan& verifier, size_t& length) = 0;
    virtual CHIP_ERROR GetSetupPasscode(uint32_t& passcode) = 0;
    virtual CHIP_ERROR SetSetupPasscode(uint32_t passcode) = 0;

protected:
    ~CommissionableDataProvider() = default;
};

/// Texts come out with a terminator, for which there must be room.
class DeviceInstanceInfoProvider {
public:
    virtual CHIP_ERROR GetVendorName(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetVendorId(uint16_t& id) = 0;
    virtual CHIP_ERROR GetProductName(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetProductId(uint16_t& id) = 0;
    virtual CHIP_ERROR GetPartNumber(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetProductURL(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetProductLabel(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetSerialNumber(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetManufacturingDate(uint16_t& year, uint8_t& month, uint8_t& day) = 0;
    virtual CHIP_ERROR GetHardwareVersion(uint16_t& version) = 0;
    virtual CHIP_ERROR GetHardwareVersionString(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetRotatingDeviceIdUniqueId(MutableByteSpan& id) = 0;
    virtual CHIP_ERROR GetProductFinish(uint8_t&) { return Error::kNotImplemented; }
    virtual CHIP_ERROR GetProductPrimaryColor(uint8_t&) { return Error::kNotImplemented; }

protected:
    ~DeviceInstanceInfoProvider() = default;
};

CommissionableDataProvider* GetCommissionableDataProvider();
void SetCommissionableDataProvider(CommissionableDataProvider* provider);

DeviceInstanceInfoProvider* GetDeviceInstanceInfoProvider();
void SetDeviceInstanceInfoProvider(DeviceInstanceInfoProvider* provider);

} // namespace chip::DeviceLayer

namespace chip::Credentials {

class DeviceAttestationCredentialsProvider {
public:
    virtual CHIP_ERROR GetCertificationDeclaration(MutableByteSpan& declaration) = 0;
    virtual CHIP_ERROR GetFirmwareInformation(MutableByteSpan& information) = 0;
    virtual CHIP_ERROR GetDeviceAttestationCert(MutableByteSpan& der) = 0;
    virtual CHIP_ERROR GetProductAttestationIntermediateCert(MutableByteSpan& der) = 0;

    /// Signs the SHA-256 of `message`, and shrinks `signature` to the 64 bytes of r and s.
    virtual CHIP_ERROR SignWithDeviceAttestationKey(ByteSpan message,
                                                    MutableByteSpan& signature) = 0;

protected:
    ~DeviceAttestationCredentialsProvider() = default;
};

DeviceAttestationCredentialsProvider* GetDeviceAttestationCredentialsProvider();
void SetDeviceAttestationCredentialsProvider(DeviceAttestationCredentialsProvider* provider);

} // namespace chip::Credentials
