/*
 * Turns access rules into their TLV form and back, and decides whether a rule covers a request.
 * Decode() refuses rules that make no sense as a whole, so Grants() can compare subjects, targets
 * and privileges without checking them again. Null in TLV stands for an empty list in memory,
 * which matches everything, so the decoder has to tell null from a wrong type.
 */
#include "platform/matter/access/entry.h"

namespace chip::Access {
namespace {

// These tags are used in the stored lists as well as in what peers read and write, so existing
// numbers must stay.
enum EntryField : TLV::Tag {
    kPrivilege = 1,
    kAuthMode,
    kSubjects,
    kTargets
};
enum TargetField : TLV::Tag {
    kCluster,
    kEndpoint,
    kDeviceType
};

constexpr EndpointId kInvalidEndpoint = 0xFFFF;

/// A subject with this upper half is a CASE tag: an identifier, and then a version.
constexpr uint32_t kTagPrefix = 0xFFFF'FFFD;

bool IsTag(NodeId subject) {
    return subject >> 32 == kTagPrefix;
}

/// A node's tag satisfies a rule's if it has the same identifier and is not older.
bool TagSatisfies(uint32_t held, uint32_t required) {
    // The upper 16 bits are the identifier and the lower 16 the version. If 0x00010002 is
    // required, a held 0x00010003 passes, 0x00010001 is too old and 0x00020003 has another
    // identifier. Once the identifiers are equal, comparing the whole numbers compares the
    // versions.
    return held >> 16 == required >> 16 && held >= required;
}

bool Names(NodeId named, const Subject& subject) {
    // A group sender is matched by its group alone, so this comes before node ids and tags are
    // looked at.
    if(subject.authMode == AuthMode::kGroup) return named == subject.groupId;
    if(!IsTag(named)) return named == subject.nodeId;
    return std::ranges::any_of(subject.cats, [named](uint32_t held) {
        return TagSatisfies(held, static_cast<uint32_t>(named));
    });
}

bool Covers(const Target& target, const Resource& resource) {
    // An unset field takes the request's own value, so its comparison holds.
    return target.cluster.value_or(resource.cluster) == resource.cluster &&
           target.endpoint.value_or(resource.endpoint) == resource.endpoint &&
           target.deviceType.value_or(resource.deviceType) == resource.deviceType;
}

bool Includes(Privilege held, Privilege wanted) {
    // ProxyView is 2 and Operate is 3, so the plain comparison below would let Operate and Manage
    // include it.
    if(wanted == Privilege::kProxyView) return held == wanted || held == Privilege::kAdminister;
    return held >= wanted;
}

bool IsValidSubject(AuthMode mode, NodeId subject) {
    return mode == AuthMode::kCase ? IsValidCaseSubject(subject)
                                   : subject != 0 && subject <= UINT16_MAX;
}

/// A standard cluster is numbered up to 0x7FFF, a vendor's from 0xFC00 under the vendor's prefix.
bool IsValidCluster(ClusterId id) {
    const auto number = static_cast<uint16_t>(id);
    // So 0xFFF1FC00 is valid, while 0xFC00 lacks a prefix and 0xFFF10006 has a standard number
    // under one.
    return id <= 0x7FFF || (id > UINT16_MAX && number >= 0xFC00 && number != UINT16_MAX);
}

bool IsValidDeviceType(uint32_t id) {
    return static_cast<uint16_t>(id) <= 0xBFFF;
}

template <typename T>
bool DecodeNullable(TLV::Element field, std::optional<T>& value) {
    // An absent or null field succeeds and leaves the value unset. One that is present but gives
    // no `T` fails, since an unset value would widen the rule to match everything.
    value = field.Unsigned<T>();
    return value || !field || field.IsNull();
}

bool DecodeTarget(TLV::Element fields, Target& target) {
    // A target must set something, and may name an endpoint or a device type but not both. The
    // defaults of 0 let unset fields through, as 0 passes both range checks.
    return DecodeNullable(fields[kCluster], target.cluster) &&
           DecodeNullable(fields[kEndpoint], target.endpoint) &&
           DecodeNullable(fields[kDeviceType], target.deviceType) && target != Target{} &&
           !(target.endpoint && target.deviceType) && target.endpoint != kInvalidEndpoint &&
           IsValidCluster(target.cluster.value_or(0)) &&
           IsValidDeviceType(target.deviceType.value_or(0));
}

/// A mistyped list must not pass for an empty one, which would match everything.
bool IsNullableList(TLV::Element field) {
    return field.IsNull() || field.Is(TLV::Type::kArray);
}

} // namespace

bool IsValidCaseSubject(NodeId subject) {
    return IsOperationalNodeId(subject) || (IsTag(subject) && static_cast<uint16_t>(subject) != 0);
}

CHIP_ERROR Entry::Decode(TLV::Element fields) {
    // A missing privilege becomes 0, which is below kView and fails the check. Both fields are
    // assigned before that check, so after an error the entry is partly filled and must be
    // dropped.
    privilege = static_cast<Privilege>(fields[kPrivilege].Unsigned<uint8_t>().value_or(0));
    authMode = static_cast<AuthMode>(fields[kAuthMode].Unsigned<uint8_t>().value_or(0));
    const Privilege highest =
        authMode == AuthMode::kGroup ? Privilege::kManage : Privilege::kAdminister;
    CHIP_TRY(Require((authMode == AuthMode::kCase || authMode == AuthMode::kGroup) &&
                         privilege >= Privilege::kView && privilege <= highest &&
                         IsNullableList(fields[kSubjects]) && IsNullableList(fields[kTargets]),
                     Error::kInvalidArgument));

    subjects = {};
    for(const TLV::Element item : fields[kSubjects]) {
        const NodeId subject = item.Unsigned().value_or(kUndefinedNodeId);
        CHIP_TRY(Require(IsValidSubject(authMode, subject), Error::kInvalidArgument));
        CHIP_TRY(Require(subjects.Add(subject), Error::kNoMemory));
    }
    targets = {};
    for(const TLV::Element item : fields[kTargets]) {
        Target target;
        CHIP_TRY(Require(DecodeTarget(item, target), Error::kInvalidArgument));
        CHIP_TRY(Require(targets.Add(target), Error::kNoMemory));
    }
    return Error::kNone;
}

void Entry::Encode(TLV::Writer& out) const {
    out.PutUnsigned(kPrivilege, static_cast<uint8_t>(privilege));
    out.PutUnsigned(kAuthMode, static_cast<uint8_t>(authMode));
    if(subjects.empty()) {
        out.PutNull(kSubjects);
    } else {
        out.StartArray(kSubjects);
        for(const NodeId subject : subjects) {
            out.PutUnsigned(TLV::kAnonymous, subject);
        }
        out.End();
    }
    if(targets.empty()) {
        out.PutNull(kTargets);
    } else {
        out.StartArray(kTargets);
        for(const Target& target : targets) {
            out.StartStruct()
                .PutNullable(kCluster, target.cluster)
                .PutNullable(kEndpoint, target.endpoint)
                .PutNullable(kDeviceType, target.deviceType)
                .End();
        }
        out.End();
    }
}

bool Entry::Grants(const Subject& subject, const Resource& resource, Privilege wanted) const {
    const auto names = [&](NodeId named) { return Names(named, subject); };
    const auto covers = [&](const Target& target) { return Covers(target, resource); };
    return fabric == subject.fabricIndex && authMode == subject.authMode &&
           Includes(privilege, wanted) &&
           (subjects.empty() || std::ranges::any_of(subjects, names)) &&
           (targets.empty() || std::ranges::any_of(targets, covers));
}

// Order counts: the same subjects in another order make a different entry, which SetEntries() then
// reports as a change.
bool Entry::operator==(const Entry& other) const {
    return fabric == other.fabric && privilege == other.privilege && authMode == other.authMode &&
           std::ranges::equal(subjects, other.subjects) &&
           std::ranges::equal(targets, other.targets);
}

} // namespace chip::Access
