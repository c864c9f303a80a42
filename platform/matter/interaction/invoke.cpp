#include "platform/matter/core/logging.h"
#include "platform/matter/core/versions.h"
#include "platform/matter/interaction/actions.h"

namespace chip::app {
namespace {

constexpr TLV::Tag kCommandsTag = 2;
constexpr TLV::Tag kResponsesTag = 1;
enum CommandField : TLV::Tag {
    kPath,
    kFields
};
enum ResponseField : TLV::Tag {
    kCommand,
    kStatus
};

/// Where a cluster writes its response. The message is begun only afterwards, since a command that
/// removes a fabric sends reports on its way.
constinit std::array<uint8_t, kMaxPayloadSize> sResponse = {};

Status Run(const ClusterInstance& cluster, Invocation& call, bool timed) {
    const std::span commands = cluster.info->acceptedCommands;
    const auto info = std::ranges::find(commands, call.command, &CommandInfo::id);
    if(info == commands.end()) return Status::kUnsupportedCommand;
    if(!cluster.Allows(call.subject, info->privilege)) return Status::kUnsupportedAccess;
    if(info->Has(CommandInfo::kTimed) && !timed) return Status::kNeedsTimedInteraction;
    if(info->Has(CommandInfo::kFabricScoped) && call.subject.fabricIndex == kUndefinedFabricIndex) {
        return Status::kUnsupportedAccess;
    }
    if(call.fields && !call.fields.Is(TLV::Type::kStruct)) return Status::kInvalidCommand;
    return cluster.server->Invoke(call);
}

void RunForGroup(const PathPattern& path, TLV::Element fields, const Subject& subject) {
    for(const ClusterInstance& cluster : Model().Clusters()) {
        if(!IsAddressed(cluster, path, subject)) continue;
        TLV::Writer unsent(sResponse);
        Invocation call(*path.item, fields, subject, nullptr, unsent);
        Run(cluster, call, false);
    }
}

void RunAndAnswer(Exchange& exchange, const PathPattern& path, TLV::Element fields, bool timed,
                  bool suppressStatus) {
    TLV::Writer responseFields = TLV::Writer(sResponse).StartStruct();
    Invocation call(*path.item, fields, exchange.GetSubject(), &exchange.GetSession(),
                    responseFields);
    const ClusterInstance* cluster = Model().Find(*path.endpoint, *path.cluster);
    Status status = cluster ? Run(*cluster, call, timed)
                            : Model().WhyNotFound(*path.endpoint, *path.cluster, Status::kFailure);
    if(!responseFields.End().Ok()) status = Status::kResourceExhausted;
    LogDetail(LogModule::kInteractionModel, "Command %lx of cluster %lx gave status 0x%02x",
              *path.item, *path.cluster, static_cast<unsigned>(status));

    TLV::Writer message = StartMessage();
    message.PutBool(kSuppressResponseFlag, false).StartArray(kResponsesTag).StartStruct();
    if(status == Status::kSuccess && call.ResponseId()) {
        PutPath(message.StartStruct(kCommand), kPath, PathKind::kCommand,
                {path.endpoint, path.cluster, call.ResponseId()});
        message.PutElement(kFields, TLV::Element::Parse(responseFields.Encoded())).End();
    } else if(suppressStatus) {
        return;
    } else {
        PutPathStatus(message, kStatus, PathKind::kCommand, path, status, call.ClusterStatus());
    }
    Send(exchange, Opcode::kInvokeResponse, message.End().End());
}

} // namespace

Status HandleInvoke(Exchange& exchange, TLV::Element request, bool timed) {
    static_assert(kMaxPathsPerInvoke == 1);
    const TLV::Element commands = request[kCommandsTag];
    if(commands.Count() != 1) return Status::kInvalidAction;

    const TLV::Element command = *commands.begin();
    const std::optional path = PathPattern::Read(PathKind::kCommand, command[kPath]);
    if(!IsActionPath(path, exchange.GetSubject())) return Status::kInvalidAction;

    if(exchange.GetSession().IsGroup()) {
        RunForGroup(*path, command[kFields], exchange.GetSubject());
    } else {
        RunAndAnswer(exchange, *path, command[kFields], timed,
                     request[kSuppressResponseFlag].Bool() == true);
    }
    return Status::kSuccess;
}

} // namespace chip::app
