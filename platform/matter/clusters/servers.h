#pragma once

#include "platform/matter/access/access_control.h"
#include "platform/matter/model/cluster.h"

/// The servers that nobody outside this folder needs to name.
namespace chip::app::Clusters {

inline constexpr EndpointId kLightEndpointId = 1;

Cluster& AccessControlServer();
Cluster& BasicInformationServer();
Cluster& GeneralDiagnosticsServer();
Cluster& GroupsServer();
Cluster& RootDescriptorServer();
Cluster& LightDescriptorServer();

/// Reports a change of an access control list in the cluster's attribute and event.
void OnAccessEntryChanged(const Access::Entry& entry, Access::Change change, const Subject& author);

/// Writes the number that a provider's getter yields, as in `PutNumberFrom(out, config, &Get)`.
template <typename Provider, typename T>
Status PutNumberFrom(TLV::Writer& out, Provider& provider, CHIP_ERROR (Provider::*get)(T&)) {
    T value = 0;
    if(Failed((provider.*get)(value))) return Status::kFailure;
    out.PutUnsigned(TLV::kAnonymous, value);
    return Status::kSuccess;
}

inline Status PutNumber(TLV::Writer& out, uint64_t value) {
    out.PutUnsigned(TLV::kAnonymous, value);
    return Status::kSuccess;
}

} // namespace chip::app::Clusters
