/*
 * Answers descriptor reads for the root and the light endpoint straight from the data model's
 * records, so no attribute is stored here. One class serves both endpoints, told apart by the id
 * given to the constructor.
 */
#include "platform/matter/clusters/servers.h"
#include "platform/matter/model/data_model.h"

namespace chip::app::Clusters {
namespace {

constexpr ClusterId kId = 0x001D;
enum : AttributeId {
    kDeviceTypeList,
    kServerList,
    kClientList,
    kPartsList
};

class Descriptor final : public Cluster {
public:
    constexpr explicit Descriptor(EndpointId endpoint) : Cluster(endpoint, kId) {}

private:
    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        const EndpointInfo& endpoint = *Model().Find(Endpoint(), kId)->endpoint;
        out.StartArray();
        if(request.attribute == kDeviceTypeList) {
            out.StartStruct()
                .PutUnsigned(0, endpoint.deviceType)
                .PutUnsigned(1, endpoint.deviceTypeRevision)
                .End();
        } else if(request.attribute == kServerList) {
            for(const ClusterInfo& cluster : endpoint.clusters) {
                out.PutUnsigned(TLV::kAnonymous, cluster.id);
            }
        } else if(request.attribute == kPartsList && endpoint.id == kRootEndpointId) {
            // Skips the first entry, which relies on the root standing first in Endpoints().
            for(const EndpointInfo& part : Endpoints().subspan(1)) {
                out.PutUnsigned(TLV::kAnonymous, part.id);
            }
        }
        // Closes the array for each attribute, with or without items. The client list, and the
        // parts list of the light, thus read as empty arrays.
        out.End();
        return Status::kSuccess;
    }
};

constinit Descriptor sRoot(kRootEndpointId);
constinit Descriptor sLight(kLightEndpointId);

} // namespace

Cluster& RootDescriptorServer() {
    return sRoot;
}

Cluster& LightDescriptorServer() {
    return sLight;
}

} // namespace chip::app::Clusters
