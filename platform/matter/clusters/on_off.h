#pragma once

#include "platform/matter/model/cluster.h"

namespace chip::app::Clusters {

namespace OnOff {

inline constexpr ClusterId kId = 0x0006;
inline constexpr AttributeId kOnOff = 0x0000;

/// What the light does when the node starts. Null keeps the state that it had.
enum class StartUpOnOffEnum : uint8_t {
    kOff = 0,
    kOn = 1,
    kToggle = 2,
};

inline constexpr CommandId kOff = 0x00;
inline constexpr CommandId kOn = 0x01;
inline constexpr CommandId kToggle = 0x02;

namespace Attributes::StartUpOnOff {
Status Set(EndpointId endpoint, StartUpOnOffEnum value);
Status SetNull(EndpointId endpoint);
} // namespace Attributes::StartUpOnOff

} // namespace OnOff

/// The On/Off cluster of the light, with the lighting feature. Call with the stack lock held.
class OnOffServer final : public Cluster {
public:
    static OnOffServer& Instance();

    Status getOnOffValue(EndpointId endpoint, bool* value) const;

    /// Does what the command OnOff::kOff, kOn or kToggle does. A change of state reaches
    /// MatterPostAttributeChangeCallback.
    Status setOnOffValue(EndpointId endpoint, CommandId command);

private:
    using Cluster::Cluster;

    void Init() override;
    Status Invoke(Invocation& call) override;

    bool IsOn() const { return Stored(OnOff::kOnOff) != 0; }
    Status Switch(bool on);
    Status OnWithTimedOff(TLV::Element fields);
    void KeepCounting();
    void CountDown();
};

} // namespace chip::app::Clusters
