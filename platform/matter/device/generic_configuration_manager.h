/*
 * Maps named settings onto the numbered keys of `Config` and onto a small set of typed reads and
 * writes that the derived class supplies. Small integers travel as uint32_t, and texts pass
 * through ReadText and WriteText. The unique id is made on demand: both Init and GetUniqueId go
 * through EnsureUniqueId, which leaves a stored id alone. Nothing is cached here, so each call
 * goes to the store.
 */
#pragma once

#include <array>
#include <cstdio>

#include "platform/matter/crypto/primitives.h"
#include "platform/matter/device/configuration_manager.h"

namespace chip::DeviceLayer {

/// The settings that are the same on every platform. `Config` numbers them, and the firmware's
/// class stores them.
template <typename Config>
class GenericConfigurationManagerImpl : public ConfigurationManager {
public:
    CHIP_ERROR Init() override { return EnsureUniqueId(); }

    CHIP_ERROR GetUniqueId(MutableCharSpan id) override {
        // A factory reset erases it, and the node may find a new owner before the next start.
        CHIP_TRY(EnsureUniqueId());
        return ReadText(Config::kConfigKey_UniqueId, id);
    }

    CHIP_ERROR GetFailSafeArmed(bool& armed) override {
        return ReadConfigValue(Config::kConfigKey_FailSafeArmed, armed);
    }

    CHIP_ERROR SetFailSafeArmed(bool armed) override {
        return WriteConfigValue(Config::kConfigKey_FailSafeArmed, armed);
    }

    CHIP_ERROR GetRegulatoryLocation(uint8_t& location) override {
        // The read overloads take references, so the local must be exactly a uint32_t, the type
        // that StoreRegulatoryLocation writes.
        uint32_t stored = 0;
        CHIP_TRY(ReadConfigValue(Config::kConfigKey_RegulatoryLocation, stored));
        // Without this check a stored 0x101 would be cut to 1 and pass for a real location. On
        // failure `location` keeps its old value.
        if(stored > UINT8_MAX) return Error::kInvalidIntegerValue;
        location = static_cast<uint8_t>(stored);
        return Error::kNone;
    }

    CHIP_ERROR StoreRegulatoryLocation(uint8_t location) override {
        // The braces choose the uint32_t overload. A bare uint8_t would convert equally well to
        // bool, uint32_t or uint64_t, and the call would be ambiguous.
        return WriteConfigValue(Config::kConfigKey_RegulatoryLocation, uint32_t{location});
    }

    CHIP_ERROR GetCountryCode(MutableCharSpan code) override {
        return ReadText(Config::kConfigKey_CountryCode, code);
    }

    CHIP_ERROR StoreCountryCode(CharSpan code) override {
        return WriteText(Config::kConfigKey_CountryCode, code);
    }

    CHIP_ERROR StoreSerialNumber(CharSpan serialNumber) override {
        return WriteText(Config::kConfigKey_SerialNum, serialNumber);
    }

    CHIP_ERROR StoreManufacturingDate(CharSpan date) override {
        return WriteText(Config::kConfigKey_ManufacturingDate, date);
    }

    CHIP_ERROR StoreHardwareVersion(uint16_t version) override {
        return WriteConfigValue(Config::kConfigKey_HardwareVersion, uint32_t{version});
    }

protected:
    using Key = typename Config::Key;

    ~GenericConfigurationManagerImpl() = default;

    // The type of the value selects the overload, so a setting must be read with the same type it
    // was written with.
    virtual CHIP_ERROR ReadConfigValue(Key key, bool& value) = 0;
    virtual CHIP_ERROR ReadConfigValue(Key key, uint32_t& value) = 0;
    virtual CHIP_ERROR ReadConfigValue(Key key, uint64_t& value) = 0;
    virtual CHIP_ERROR ReadConfigValueStr(Key key, char* buffer, size_t size, size_t& length) = 0;
    virtual CHIP_ERROR ReadConfigValueBin(Key key, uint8_t* buffer, size_t size,
                                          size_t& length) = 0;
    virtual CHIP_ERROR WriteConfigValue(Key key, bool value) = 0;
    virtual CHIP_ERROR WriteConfigValue(Key key, uint32_t value) = 0;
    virtual CHIP_ERROR WriteConfigValue(Key key, uint64_t value) = 0;
    virtual CHIP_ERROR WriteConfigValueStr(Key key, const char* text) = 0;
    virtual CHIP_ERROR WriteConfigValueStr(Key key, const char* text, size_t length) = 0;
    virtual CHIP_ERROR WriteConfigValueBin(Key key, const uint8_t* data, size_t length) = 0;

private:
    // Keeps an id that exists, so the id changes only after its key has been erased. If no random
    // bytes can be had, nothing is written and the next call tries again.
    CHIP_ERROR EnsureUniqueId() {
        if(Config::ConfigValueExists(Config::kConfigKey_UniqueId)) return Error::kNone;
        std::array<uint32_t, 2> random{};
        CHIP_TRY(Crypto::DRBG_get_bytes(MutableBytesOf(random)));
        std::array<char, kMaxUniqueIdLength + 1> id{};
        // Two 32-bit numbers give 16 hex digits, padded with zeros: 0x1A and 0xBEEF become
        // "0000001A0000BEEF". That and the terminator fit well within the buffer.
        snprintf(id.data(), id.size(), "%08lX%08lX", random[0], random[1]);
        return WriteConfigValueStr(Config::kConfigKey_UniqueId, id.data());
    }

    CHIP_ERROR ReadText(Key key, MutableCharSpan text) {
        size_t length = 0;
        // The length is dropped, as callers find the end by the terminator. A country code of two
        // letters thus needs a buffer of three.
        return ReadConfigValueStr(key, text.data(), text.size(), length);
    }

    CHIP_ERROR WriteText(Key key, CharSpan text) {
        // To the store a length of zero means a terminated text, which an empty span is not.
        return WriteConfigValueStr(key, text.empty() ? "" : text.data(), text.size());
    }
};

} // namespace chip::DeviceLayer
