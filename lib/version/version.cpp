/*
 * Holds one constant record that describes this build, and reads fields from it or from another
 * record of the same layout. Each getter goes through or_own(), so a null argument selects the
 * built-in record and any other pointer is followed as it is.
 */
#include "lib/version/version.h"

#include "version_values.h"

// A tool reads this from the raw image, so the order and types of the fields are part of the
// format.
struct Version {
    // These three identify the record's format to a tool that looks for it in an image.
    uint16_t magic;
    uint8_t major;
    uint8_t minor;

    const char* git_hash;
    const char* git_branch;
    const char* build_date;
    const char* version;
    uint8_t target;
    bool build_is_dirty;
    const char* firmware_origin;
    const char* git_origin;
};

namespace {

constexpr Version version{
    .magic = 0xBE40,
    .major = 1,
    .minor = 1,
    .git_hash = build::kGitHash,
    .git_branch = build::kGitBranch,
    .build_date = build::kDate,
    .version = build::kRelease,
    .target = build::kTarget,
    .build_is_dirty = build::kIsDirty,
    .firmware_origin = build::kFirmwareOrigin,
    .git_origin = build::kGitOrigin,
};

// Both branches name an existing object of the same type, so the result refers to the caller's
// record or to `version`, and nothing is copied.
const Version& or_own(const Version* record) {
    return record ? *record : version;
}

} // namespace

const Version* version_get() {
    return &version;
}

const char* version_get_githash(const Version* record) {
    return or_own(record).git_hash;
}

const char* version_get_gitbranch(const Version* record) {
    return or_own(record).git_branch;
}

const char* version_get_builddate(const Version* record) {
    return or_own(record).build_date;
}

const char* version_get_version(const Version* record) {
    return or_own(record).version;
}

uint8_t version_get_target(const Version* record) {
    return or_own(record).target;
}

bool version_get_dirty_flag(const Version* record) {
    return or_own(record).build_is_dirty;
}

const char* version_get_firmware_origin(const Version* record) {
    return or_own(record).firmware_origin;
}

const char* version_get_git_origin(const Version* record) {
    return or_own(record).git_origin;
}
