/// The frames of the Matter channel, as they travel on the link. docs/link.md describes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "applications/services/matter/matter_common.h"

enum MatterIntercomFrameType : uint16_t {
    MatterIntercomFrameTypeBase = 256,
    MatterIntercomFrameTypeInitialization,
    MatterIntercomFrameTypeBackendReady,
    MatterIntercomFrameTypeSwitchState,
    MatterIntercomFrameTypeSwitchStartupMode,
    MatterIntercomFrameTypeReset,
    MatterIntercomFrameTypeCommission,
    MatterIntercomFrameTypePairingCodes,
    MatterIntercomFrameTypeCommissionStatus,
    MatterIntercomFrameTypeFabricCountUpdate,
};

/// The longest manual pairing code, with its hyphens and its terminator.
inline constexpr size_t kMatterManualCodeSize = 27;

struct [[gnu::packed]] MatterIntercomInitializationFrame {
    uint8_t hardware_version_num;
    char hardware_version_str[20];
    uint16_t cd_certificate_length;
    uint8_t cd_certificate[512]; ///< The certification declaration.
};

struct MatterIntercomBackendReadyFrame {};

struct MatterIntercomSwitchStateFrame {
    uint8_t value; ///< Any but 0 is on.
};

struct MatterIntercomStartupModeFrame {
    uint8_t mode; ///< 0 off, 1 on, 2 toggle. Any other keeps the last state.
};

struct MatterIntercomResetFrame {};

struct MatterIntercomCommissionFrame {};

struct MatterIntercomPairingCodesFrame {
    char qr_code[256];
    char manual_code[kMatterManualCodeSize];
};

struct MatterIntercomCommissionStatusFrame {
    MatterCommissioningStatus status;
};

struct MatterIntercomFabricCountUpdateFrame {
    uint8_t fabric_count;
};

struct MatterIntercomFrame {
    MatterIntercomFrameType type;
    union {
        /// It comes first so that a frame starts out as zeros, whichever member is then filled in.
        uint8_t frame_of_any_type[sizeof(MatterIntercomInitializationFrame)];
        MatterIntercomInitializationFrame initialization;
        MatterIntercomBackendReadyFrame backend_ready;
        MatterIntercomSwitchStateFrame switch_state;
        MatterIntercomStartupModeFrame startup;
        MatterIntercomResetFrame reset;
        MatterIntercomCommissionFrame commission;
        MatterIntercomPairingCodesFrame codes;
        MatterIntercomCommissionStatusFrame commission_status;
        MatterIntercomFabricCountUpdateFrame fabric_count;
    };
    uint8_t pad;
};
static_assert(sizeof(MatterIntercomFrame) == 538);

/// Splits a code of 11 or 21 digits, in place, into groups of 4, 3, 4, 3 and so on. An empty code
/// stays empty. Another length, or a buffer under `kMatterManualCodeSize`, stops the system.
void matter_hyphenate_manual_code(char* buffer, size_t size);
