#pragma once

#include "platform/matter/model/cluster.h"

namespace chip::app::Clusters {

/// The Identify cluster of one endpoint. The application makes one before the server starts and
/// keeps it for good; its callbacks run in the event loop.
class Identify final : public Cluster {
public:
    enum class Type : uint8_t {
        kVisibleIndicator = 2,
    };

    using Callback = void (*)(Identify* identify);

    Identify(EndpointId endpoint, Callback onStart, Callback onStop, Type type);

    /// Whether this endpoint is showing itself just now.
    static bool IsIdentifying(EndpointId endpoint);

private:
    void Init() override;
    Status Invoke(Invocation& call) override;
    void OnStoredChanged(AttributeId attribute) override;

    Callback mOnStart;
    Callback mOnStop;
    Type mType;
    bool mActive = false;
};

} // namespace chip::app::Clusters
