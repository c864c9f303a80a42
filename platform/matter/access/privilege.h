#pragma once

#include <cstdint>

namespace chip::Access {

/// Each privilege includes the lower ones, except that only Administer includes ProxyView.
enum class Privilege : uint8_t {
    kView = 1,
    kProxyView = 2,
    kOperate = 3,
    kManage = 4,
    kAdminister = 5,
};

} // namespace chip::Access
