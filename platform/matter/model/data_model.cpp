#include "platform/matter/model/data_model.h"

#include <algorithm>

#include "platform/matter/access/access_control.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/primitives.h"
#include "platform/matter/device/key_value_store.h"
#include "platform/matter/model/stored_value.h"

namespace chip::app {
namespace {

using DeviceLayer::PersistedStorage::KeyValueStoreMgr;
using DeviceLayer::PersistedStorage::StorageKey;
using ValueBuffer = std::array<uint8_t, kMaxStoredValueSize>;

constexpr std::array<AttributeInfo, kGlobalListCount> kGlobalLists = {{
    {kGeneratedCommandList, ValueType::kList, 0, AttributeInfo::kExternal},
    {kAcceptedCommandList, ValueType::kList, 0, AttributeInfo::kExternal},
    {kAttributeList, ValueType::kList, 0, AttributeInfo::kExternal},
}};

constinit DataModel sModel;

StorageKey KeyOf(const AttributePath& path) {
    return StorageKey("g/a/%x/%lx/%lx", path.endpoint, path.cluster, path.attribute);
}

ByteSpan ValueAtStartOf(const AttributeInfo& info, ByteSpan bytes) {
    return bytes.first(info.type == ValueType::kString ? 1u + bytes[0] : info.StorageSize());
}

/// Compares with the flash, not with memory: after a factory reset the light may still be on.
CHIP_ERROR Save(const AttributePath& path, ByteSpan value) {
    const StorageKey key = KeyOf(path);
    ValueBuffer buffer;
    MutableByteSpan saved = buffer;
    if(!Failed(KeyValueStoreMgr().Get(key, saved)) && Equal(saved, value)) return Error::kNone;
    return KeyValueStoreMgr().Put(key, value);
}

void WriteGlobalList(const ClusterInfo& cluster, AttributeId list, TLV::Writer& out) {
    const auto putIds = [&out](const auto& rows) {
        for(const auto& row : rows) {
            out.PutUnsigned(TLV::kAnonymous, row.id);
        }
    };
    out.StartArray();
    if(list == kAttributeList) {
        putIds(cluster.attributes);
        putIds(kGlobalLists);
    } else if(list == kAcceptedCommandList) {
        putIds(cluster.acceptedCommands);
    } else {
        for(const uint8_t id : cluster.generatedCommands) {
            out.PutUnsigned(TLV::kAnonymous, id);
        }
    }
    out.End();
}

} // namespace

DataModel& Model() {
    return sModel;
}

bool ClusterInstance::Allows(const Subject& subject, Privilege privilege) const {
    return Access::Check(subject, {info->id, endpoint->id, endpoint->deviceType}, privilege);
}

void DataModel::Add(Cluster& server) {
    if(mClusterCount == 0) LayOut();
    for(ClusterInstance& cluster : std::span(mClusters).first(mClusterCount)) {
        if(&cluster == Find(server.Endpoint(), server.Id())) cluster.server = &server;
    }
}

void DataModel::LayOut() {
    uint8_t offset = 0;
    for(const EndpointInfo& endpoint : Endpoints()) {
        for(const ClusterInfo& info : endpoint.clusters) {
            ClusterInstance& cluster = mClusters[mClusterCount++];
            cluster = {&endpoint, &info};
            for(const AttributeInfo& attribute : info.attributes) {
                mAttributes[mAttributeCount++] = {&cluster, &attribute, offset};
                if(attribute.StorageSize() > 0) mStorage[offset] = attribute.initial;
                offset += static_cast<uint8_t>(attribute.StorageSize());
            }
            for(const AttributeInfo& attribute : kGlobalLists) {
                mAttributes[mAttributeCount++] = {&cluster, &attribute};
            }
            for(const EventInfo& event : info.events) {
                mEvents[mEventCount++] = {&cluster, &event};
            }
        }
    }
}

CHIP_ERROR DataModel::Init(Observer observer) {
    for(ClusterInstance& cluster : std::span(mClusters).first(mClusterCount)) {
        CHIP_TRY(Require(cluster.server != nullptr, Error::kUninitialized));
        cluster.dataVersion = Crypto::Random<uint32_t>();
    }
    for(const Attribute& attribute : Attributes()) {
        if(attribute.info->Has(AttributeInfo::kNonVolatile)) Restore(attribute);
    }
    mObserver = observer;
    for(const ClusterInstance& cluster : Clusters()) {
        cluster.server->Init();
    }
    return Error::kNone;
}

void DataModel::Restore(const Attribute& attribute) {
    ValueBuffer buffer;
    MutableByteSpan value = buffer;
    if(Failed(KeyValueStoreMgr().Get(KeyOf(attribute.Path()), value))) return;
    if(IsStoredForm(*attribute.info, value)) {
        std::ranges::copy(value, &mStorage[attribute.storageOffset]);
    }
}

void DataModel::ForgetSettings() {
    for(const Attribute& attribute : Attributes()) {
        const AttributeInfo& info = *attribute.info;
        if(!info.Has(AttributeInfo::kNonVolatile) || !info.Has(AttributeInfo::kWritable)) continue;
        const ValueBuffer buffer = {info.initial};
        const ByteSpan first = ValueAtStartOf(info, buffer);
        if(!Equal(first, StoredValue(attribute))) Store(attribute, first);
    }
}

const ClusterInstance* DataModel::Find(EndpointId endpoint, ClusterId id) const {
    for(const ClusterInstance& cluster : Clusters()) {
        if(cluster.endpoint->id == endpoint && cluster.info->id == id) return &cluster;
    }
    return nullptr;
}

const Attribute* DataModel::Find(const AttributePath& path) const {
    for(const Attribute& attribute : Attributes()) {
        if(attribute.Path() == path) return &attribute;
    }
    return nullptr;
}

Status DataModel::WhyNotFound(EndpointId endpoint, ClusterId cluster, Status unknownItem) const {
    if(Find(endpoint, cluster)) return unknownItem;
    return std::ranges::count(Endpoints(), endpoint, &EndpointInfo::id) > 0
               ? Status::kUnsupportedCluster
               : Status::kUnsupportedEndpoint;
}

Status DataModel::Read(const Attribute& attribute, const ReadRequest& request,
                       TLV::Writer& out) const {
    const AttributeInfo& info = *attribute.info;
    if(!info.Has(AttributeInfo::kExternal)) {
        FromStoredForm(info, StoredValue(attribute), out);
    } else if(info.id >= kFeatureMap) {
        out.PutUnsigned(TLV::kAnonymous, info.initial);
    } else if(info.id >= kGeneratedCommandList) {
        WriteGlobalList(*attribute.cluster->info, info.id, out);
    } else {
        return attribute.cluster->server->Read(request, out);
    }
    return Status::kSuccess;
}

Status DataModel::Write(const Attribute& attribute, const WriteRequest& request) {
    const AttributeInfo& info = *attribute.info;
    if(!request.append) {
        const Status status = CheckValue(info, request.value);
        if(status != Status::kSuccess) return status;
    } else if(info.type != ValueType::kList) {
        return Status::kInvalidAction;
    }

    if(info.Has(AttributeInfo::kExternal)) {
        const Status status = attribute.cluster->server->Write(request);
        if(status == Status::kSuccess) Changed(attribute);
        return status;
    }
    ValueBuffer buffer;
    ByteWriter value(buffer);
    ToStoredForm(info, request.value, value);
    return Store(attribute, value.Written());
}

void DataModel::Changed(const AttributePath& path) {
    if(const Attribute* attribute = Find(path)) Changed(*attribute);
}

void DataModel::Changed(const Attribute& attribute) {
    attribute.cluster->dataVersion++;
    if(mObserver) mObserver(static_cast<size_t>(&attribute - mAttributes.data()));
}

uint64_t DataModel::Stored(const AttributePath& path) const {
    const Attribute* attribute = Find(path);
    if(!attribute) return 0;
    const ByteSpan value = StoredValue(*attribute);
    return ByteReader(value).ReadNumber(value.size());
}

Status DataModel::Store(const AttributePath& path, uint64_t value) {
    const Attribute* attribute = Find(path);
    if(!attribute) return WhyNotFound(path.endpoint, path.cluster, Status::kUnsupportedAttribute);
    return Store(*attribute, BytesOf(value).first(attribute->info->size));
}

Status DataModel::Store(const Attribute& attribute, ByteSpan value) {
    const AttributePath path = attribute.Path();
    if(attribute.info->Has(AttributeInfo::kNonVolatile)) {
        // A light whose flash has worn out should still switch.
        LogFailure(LogModule::kDataModel, "Saving an attribute", Save(path, value));
    }
    if(Equal(value, StoredValue(attribute))) return Status::kSuccess;

    std::ranges::copy(value, &mStorage[attribute.storageOffset]);
    Changed(attribute);
    MatterPostAttributeChangeCallback(path, attribute.info->type,
                                      static_cast<uint16_t>(value.size()), value.data());
    if(Cluster* server = attribute.cluster->server) server->OnStoredChanged(path.attribute);
    return Status::kSuccess;
}

ByteSpan DataModel::StoredValue(const Attribute& attribute) const {
    return ValueAtStartOf(*attribute.info, ByteSpan(mStorage).subspan(attribute.storageOffset));
}

void Cluster::Changed(AttributeId attribute) const {
    Model().Changed({mEndpoint, mId, attribute});
}

uint64_t Cluster::Stored(AttributeId attribute) const {
    return Model().Stored({mEndpoint, mId, attribute});
}

Status Cluster::Store(AttributeId attribute, uint64_t value) const {
    return Model().Store({mEndpoint, mId, attribute}, value);
}

} // namespace chip::app
