/*
 * Checks the Matter TLV encoding in both directions against one 44-byte sample. WriteSample must
 * produce kSample through the Writer, and the parsing tests read the same constant through
 * Element, so a change to one of the two needs the same change in the other. Small hand-made
 * inputs cover overflow, skipped elements and malformed data.
 */
#include <gmock/gmock.h>

#include "platform/matter/tlv/writer.h"

namespace chip::TLV {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;
using testing::ElementsAreArray;

// clang-format off
const Bytes kSample = {
    0x15,
    0x24, 0, 0xFF,
    0x25, 1, 0x00, 0x01,
    0x26, 2, 0x00, 0x00, 0x01, 0x00,
    0x27, 3, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x29, 4,
    0x34, 5,
    0x2C, 6, 2, 'h', 'i',
    0x36, 7, 0x10, 1, 0x18, 0x17, 0x28, 9, 0x18, 0x18,
    0x18,
};
// clang-format on

void WriteSample(Writer& out) {
    out.StartStruct().PutUnsigned(0, 0xFF).PutUnsigned(1, 0x100).PutUnsigned(2, 0x10000);
    out.PutUnsigned(3, 0x100000000).PutBool(4, true).PutNull(5).PutString(6, "hi");
    // The byte string holds 0x18, the code that also ends a container, so a reader that ignored
    // lengths would close the array too early.
    out.StartArray(7).PutBytes(kAnonymous, Bytes{0x18}).StartList().PutBool(9, false);
    out.End().End().End();
}

TEST(Tlv, WritesTheShortestFormAndNeverBeyondTheBuffer) {
    for(size_t size = 0; size <= kSample.size(); size++) {
        Bytes buffer(size);
        Writer out(buffer);
        WriteSample(out);
        EXPECT_EQ(out.Ok(), size == kSample.size());
        EXPECT_THAT(out.Encoded(), ElementsAreArray(out.Ok() ? kSample : Bytes()));
    }
}

TEST(Tlv, ACopyTakesBackAnOverflowAndOpenContainersCanStillEnd) {
    Bytes buffer(8);
    Writer out(buffer);
    out.StartArray().Reserve(2).PutUnsigned(kAnonymous, 1);
    const Writer before = out;
    // Three bytes are in use and two are reserved. The structure takes one and its field three,
    // and 7 + 2 exceeds 8.
    EXPECT_FALSE(out.StartStruct().PutUnsigned(0, 2).Ok());

    out = before;
    out.PutUnsigned(kAnonymous, 3).Release(2).PutUnsigned(kAnonymous, 4).End();
    EXPECT_THAT(out.Encoded(), ElementsAre(0x16, 0x04, 1, 0x04, 3, 0x04, 4, 0x18));
}

TEST(Tlv, FindsFieldsAndRefusesTheWrongTypeOrSize) {
    const Element sample = Element::Parse(kSample);
    EXPECT_EQ(sample.Count(), 8u);
    EXPECT_EQ(sample[3].Unsigned(), 0x100000000u);
    EXPECT_EQ(sample[1].Unsigned<uint16_t>(), 0x100);
    EXPECT_EQ(sample[4].Bool(), true);
    EXPECT_TRUE(sample[5].IsNull());
    EXPECT_EQ(sample[6].String(), "hi");
    EXPECT_THAT(*(*sample[7].begin()).Bytes(), ElementsAre(0x18));
    EXPECT_EQ((*++sample[7].begin())[9].Bool(), false);

    EXPECT_FALSE(sample[1].Unsigned<uint8_t>());
    EXPECT_FALSE(sample[4].Unsigned());
    EXPECT_FALSE(sample[6].Bytes());
    EXPECT_FALSE(sample[9]) << "a nested field is not a member";
    EXPECT_FALSE(sample[8][0][0].String());
}

TEST(Tlv, PassesOverAndCopiesWhatItHasNoUseFor) {
    // A float and a signed number under profile tags, then a string with a four-byte length.
    const Bytes bytes = {0x15, 0x4A, 1, 0,    0,    0, 0, 0, 0xC0, 1, 2,   3,
                         4,    1,    0, 0xFF, 0x2E, 1, 1, 0, 0,    0, 'x', 0x18};
    // Both skipped elements also have tag number 1, but under a profile, so only the context tag
    // may match.
    EXPECT_EQ(Element::Parse(bytes)[1].String(), "x");

    Bytes buffer(16);
    // The tag is replaced, which turns 0x2E into 0x0E, while the four-byte length is kept as it
    // came.
    EXPECT_THAT(Writer(buffer).PutElement(kAnonymous, Element::Parse(bytes)[1]).Encoded(),
                ElementsAre(0x0E, 1, 0, 0, 0, 'x'));
}

TEST(Tlv, RefusesMalformedInput) {
    // In order: an end with nothing open, a reserved type, two top-level elements, an end with a
    // tag, a length of 2^64 - 1 that would overflow a sum, and nesting too deep for recursion.
    std::vector<Bytes> cases = {
        {0x18},
        {0x19},
        {0x14, 0x14},
        {0x15, 0x38, 0},
        {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0},
        Bytes(100000, 0x16),
    };
    // Each proper prefix is incomplete, the empty one included.
    for(size_t size = 0; size < kSample.size(); size++) {
        cases.emplace_back(kSample.begin(), kSample.begin() + static_cast<ptrdiff_t>(size));
    }
    for(const Bytes& bytes : cases) {
        EXPECT_FALSE(Element::Parse(bytes)) << testing::PrintToString(bytes);
    }
}

} // namespace
} // namespace chip::TLV
