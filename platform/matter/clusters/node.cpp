/*
 * Adds the servers to the data model, loads the access control lists, and starts the interaction
 * model last.
 */
#include "platform/matter/clusters/node.h"

#include "platform/matter/clusters/on_off.h"
#include "platform/matter/clusters/servers.h"
#include "platform/matter/interaction/engine.h"
#include "platform/matter/model/data_model.h"

namespace chip::app {

CHIP_ERROR StartDataModel() {
    using namespace Clusters;
    Model().Add(RootDescriptorServer());
    Model().Add(AccessControlServer());
    Model().Add(BasicInformationServer());
    Model().Add(GeneralDiagnosticsServer());
    Model().Add(LightDescriptorServer());
    Model().Add(GroupsServer());
    Model().Add(OnOffServer::Instance());

    // If this fails, the function returns before the node starts to serve.
    CHIP_TRY(Access::Init(OnAccessEntryChanged));
    return StartInteractionModel();
}

} // namespace chip::app
