#include "platform/matter/dnssd/query.h"

namespace chip::Dnssd {
namespace {

/// The response bit, the operation and the response code, which are all zero in a standard query.
constexpr uint16_t kNotAQueryMask = 0xF80F;

void ReadQuestion(ByteReader& reader, ByteSpan message, const Records& records, Query& query) {
    const Name name = Name::Read(reader, message);
    const auto type = static_cast<RecordType>(reader.ReadBigEndian<uint16_t>());
    const auto classField = reader.ReadBigEndian<uint16_t>();
    const int recordClass = classField & ~kClassTopBit;
    if(recordClass != kInternetClass && recordClass != kAnyClass) return;

    const RecordSet answers = records.Answering(name, type);
    query.answers |= answers;
    if(answers != 0 && (classField & kClassTopBit) == 0) query.wantsUnicast = false;
}

void ReadKnownAnswer(ByteReader& reader, ByteSpan message, const Records& records, Query& query) {
    const Name name = Name::Read(reader, message);
    const auto type = static_cast<RecordType>(reader.ReadBigEndian<uint16_t>());
    reader.Take(sizeof(kInternetClass));
    const auto timeToLive = reader.ReadBigEndian<uint32_t>();
    ByteReader data(reader.Take(reader.ReadBigEndian<uint16_t>()));

    if(type == RecordType::kPointer && timeToLive >= kTimeToLive / 2) {
        query.answers &= static_cast<RecordSet>(~records.Pointing(name, Name::Read(data, message)));
    }
}

} // namespace

std::optional<Query> Query::Read(ByteSpan message, const Records& records) {
    ByteReader reader(message);
    Query query;
    query.echo.id = reader.ReadBigEndian<uint16_t>();
    const auto flags = reader.ReadBigEndian<uint16_t>();
    query.echo.questionCount = reader.ReadBigEndian<uint16_t>();
    const auto knownCount = reader.ReadBigEndian<uint16_t>();
    reader.Take(2 * sizeof(uint16_t)); // The counts of the two sections that do not matter here.
    if((flags & kNotAQueryMask) != 0) return std::nullopt;

    const ByteSpan body = reader.Rest();
    for(uint16_t i = 0; i < query.echo.questionCount && reader.Ok(); i++) {
        ReadQuestion(reader, message, records, query);
    }
    query.echo.questions = body.first(body.size() - reader.Rest().size());
    for(uint16_t i = 0; i < knownCount && query.answers != 0 && reader.Ok(); i++) {
        ReadKnownAnswer(reader, message, records, query);
    }
    return reader.Ok() ? std::optional(query) : std::nullopt;
}

} // namespace chip::Dnssd
