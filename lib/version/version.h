/// Which firmware this is. The build fixes every value.
#pragma once

#include <cstdint>

struct Version;

const Version* version_get();

/// Each getter takes null for this build's own record. The texts are constants.
const char* version_get_githash(const Version* record);
const char* version_get_gitbranch(const Version* record);

/// As YYYY-MM-DD.
const char* version_get_builddate(const Version* record);

/// The release text.
const char* version_get_version(const Version* record);

/// The hardware target number.
uint8_t version_get_target(const Version* record);

/// True if the sources had uncommitted changes.
bool version_get_dirty_flag(const Version* record);

/// Who built the firmware.
const char* version_get_firmware_origin(const Version* record);

/// The address of the source repository.
const char* version_get_git_origin(const Version* record);
