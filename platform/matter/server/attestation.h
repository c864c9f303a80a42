#pragma once

#include "platform/matter/model/cluster.h"

/// The commands of Operational Credentials in which the device proves that it is genuine. What it
/// signs includes the session's challenge, so an answer is worthless in any other session.
namespace chip::app::Attestation {

Status OnAttestationRequest(Invocation& call);
Status OnCertificateChainRequest(Invocation& call);

/// Makes the key pair for the next operational certificate, which the fail-safe then holds.
Status OnCsrRequest(Invocation& call);

} // namespace chip::app::Attestation
