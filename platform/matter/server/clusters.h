/// The root endpoint's clusters through which the node is commissioned and given its keys.
#pragma once

#include "platform/matter/model/data_model.h"

namespace chip::app {

inline constexpr ClusterId kGeneralCommissioningId = 0x0030;
inline constexpr ClusterId kAdministratorCommissioningId = 0x003C;
inline constexpr ClusterId kOperationalCredentialsId = 0x003E;
inline constexpr ClusterId kGroupKeyManagementId = 0x003F;

Cluster& GeneralCommissioning();
Cluster& AdministratorCommissioning();
Cluster& OperationalCredentials();
Cluster& GroupKeyManagement();

// The end of the fail-safe changes these.
inline constexpr AttributePath kBreadcrumb = {kRootEndpointId, kGeneralCommissioningId, 0x0000};
inline constexpr AttributePath kTrustedRoots = {kRootEndpointId, kOperationalCredentialsId, 0x0004};

/// These report to subscribers what has changed underneath a cluster.
void ReportWindowChanged();
void ReportGroupsChanged();

} // namespace chip::app
