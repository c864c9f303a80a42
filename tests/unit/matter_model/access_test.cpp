/*
 * Tests access rules on two sides: which requests a rule grants, and which rules survive being
 * encoded and decoded. `Rule` builds entries on fabric 1, and `RoundTrip` sends them through the
 * storage format, so the decoder's refusals come back as error codes. Failures name the index of
 * the case in its table.
 */
#include <gtest/gtest.h>

#include "platform/matter/access/entry.h"

namespace chip::Access {
namespace {

using enum Privilege;
using enum AuthMode;

// The upper half marks a subject as a tag rather than a node. Of the lower half, the high 16 bits
// identify the tag and the low 16 are its version.
constexpr NodeId kTag = 0xFFFF'FFFD'0000'0000;
constexpr Resource kLight = {.cluster = 6, .endpoint = 1, .deviceType = 0x100};

Entry Rule(Privilege privilege, AuthMode mode, std::vector<NodeId> subjects = {},
           std::vector<Target> targets = {}) {
    Entry entry = {1, privilege, mode, {}, {}};
    entry.subjects.Assign(subjects);
    entry.targets.Assign(targets);
    return entry;
}

// An error from the decoder is returned as it is, and an entry that decodes but differs gives
// kInternal, so callers can tell the two apart. The fabric is handed over directly, not through
// the encoding.
CHIP_ERROR RoundTrip(const Entry& entry) {
    std::array<uint8_t, 100> buffer;
    TLV::Writer out(buffer);
    entry.Encode(out.StartStruct());
    Entry decoded;
    decoded.fabric = entry.fabric;
    CHIP_TRY(decoded.Decode(TLV::Element::Parse(out.End().Encoded())));
    return Require(decoded == entry, Error::kInternal);
}

TEST(AccessEntry, GrantsOnlyWhatItNames) {
    // The node carries tag 1 in version 2. A rule for version 1 therefore covers it, and one for
    // version 3 or for another tag does not.
    const Subject node = {kCase, 1, 0, 7, {0x0001'0002}};
    const Subject group = {kGroup, 1, 9, 7};
    const struct {
        Entry entry;
        Subject subject;
        bool granted;
    } cases[] = {
        {Rule(kOperate, kCase), node, true},
        {Rule(kAdminister, kCase, {5, 7}), node, true},
        {Rule(kView, kCase), node, false},
        {Rule(kProxyView, kCase), node, false},
        {Rule(kOperate, kCase, {5}), node, false},
        {Rule(kOperate, kCase), {kCase, 2, 0, 7}, false},
        {Rule(kOperate, kCase, {kTag | 0x0001'0001}), node, true},
        {Rule(kOperate, kCase, {kTag | 0x0001'0003}), node, false},
        {Rule(kOperate, kCase, {kTag | 0x0000'0001}), node, false},
        {Rule(kOperate, kGroup, {9}), group, true},
        {Rule(kOperate, kGroup, {7}), group, false},
        {Rule(kOperate, kGroup), node, false},
        {Rule(kOperate, kCase), group, false},
        {Rule(kOperate, kCase, {}, {{3, 1, {}}, {6, 1, {}}}), node, true},
        {Rule(kOperate, kCase, {}, {{{}, {}, 0x100}}), node, true},
        {Rule(kOperate, kCase, {}, {{6, 0, {}}, {3, {}, {}}, {6, {}, 0x16}}), node, false},
    };
    for(const auto& item : cases) {
        EXPECT_EQ(item.entry.Grants(item.subject, kLight, kOperate), item.granted)
            << "case " << &item - cases;
    }
}

TEST(AccessEntry, TheLargestRuleFitsItsPlaceInStorage) {
    // Large numbers take the most bytes when encoded: four for the cluster and four for the device
    // type, and eight for each subject. The endpoint stays empty because a target may not name it
    // together with a device type.
    const Target widest = {0xFFF1'FC00, {}, 0xFFF1'0001};
    EXPECT_EQ(RoundTrip(Rule(kAdminister, kCase, std::vector<NodeId>(4, kTag | 1),
                             std::vector(3, widest))),
              Error::kNone);
}

TEST(AccessEntry, RefusesRulesThatMakeNoSense) {
    // Each rule breaks one constraint, among them a group as administrator, an undefined
    // privilege, node 0, a tag of version 0, a group number over 16 bits and a target that names
    // nothing.
    const Entry cases[] = {
        Rule(kAdminister, kGroup),
        Rule(kView, kPase),
        Rule(static_cast<Privilege>(6), kCase),
        Rule(kView, kCase, {0}),
        Rule(kView, kCase, {kTag | 0x0001'0000}),
        Rule(kView, kGroup, {0x10000}),
        Rule(kView, kCase, {}, {Target{}}),
        Rule(kView, kCase, {}, {{{}, 1, 0x100}}),
        Rule(kView, kCase, {}, {{0x8000, {}, {}}}),
    };
    for(const Entry& entry : cases) {
        EXPECT_EQ(RoundTrip(entry), Error::kInvalidArgument) << "case " << &entry - cases;
    }

    // A subject that is not in a list must not turn the rule into one for everybody.
    const uint8_t bare[] = {0x15, 0x24, 1, 5, 0x24, 2, 2, 0x24, 3, 7, 0x34, 4, 0x18};
    EXPECT_EQ(Entry().Decode(TLV::Element::Parse(bare)), Error::kInvalidArgument);
}

} // namespace
} // namespace chip::Access
