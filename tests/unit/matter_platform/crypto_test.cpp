// Expected values are published vectors where one is named, and otherwise come from OpenSSL and
// Python's integers.

#include <fstream>

#include "platform/matter/crypto/spake2p.h"
#include "platform/matter/crypto/spake2p_group.h"
#include "platform/uecc/uecc.h"
#include "tests/unit/matter_platform/stack_fixture.h"

namespace chip::Crypto {
namespace {

using Bytes = std::vector<uint8_t>;
using Group = Spake2p_P256_SHA256_HKDF_HMAC;

// Each pair of digits becomes one byte, so "efd4" gives EF D4. The digits must be even in number,
// or the last one becomes a byte of its own.
Bytes hex(std::string_view digits) {
    Bytes bytes;
    for(size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(digits, i, 2), nullptr, 16)));
    }
    return bytes;
}

// The result owns its bytes, so it outlives the span's memory and can be compared and printed by
// the test macros.
Bytes bytes(ByteSpan span) {
    return {span.begin(), span.end()};
}

// Content shorter than the array leaves zeros behind it. It must not be longer, since the copy
// goes by the length of the content.
template <typename Array>
Array as(const Bytes& content) {
    Array array{};
    std::ranges::copy(content, array.begin());
    return array;
}

// RFC 6979, A.2.5: the key pair, and its signature of "sample".
constexpr char kKeypair[] = "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
                            "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299c9"
                            "afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
// The raw form, r and then s, each 32 bytes with no DER around them.
constexpr char kSignature[] = "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716f7"
                              "cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8";

constexpr char kPeerKey[] = "04d65a93977caa3d1b081852ff57a79e465f1660577304baead505dd3a48589cf3"
                            "50185e895372df6221ea3a137557e473fddb6755f05bd507c3c533fce9c91285";

// For the passcode 20202021, with the commissioner's scalar all 0x22 and the node's all 0x11.
constexpr char kSecrets[] = "aba297f48f8c032814021e9023d91475764de6f36a1becbd1bf24b4a174e4163a8"
                            "5e40bfd86b4ef681a88b71e9e2a853985a7def916ea30e01b8722fbf7d0e38856c"
                            "12cd64c225bb24ef21417e0e44e5";
// The 32 bytes of w0 followed by the 65 of the uncompressed point L, 97 in all.
// DerivesTheVerifierFromNumbersLargerThanTheOrder computes the same bytes from kSecrets.
constexpr char kVerifier[] = "b96170aae803346884724fe9a3b287c30330c2a660375d17bb205a8cf1aecb3504"
                             "57f8ab79ee253ab6a8e46bb09e543ae422736de501e3db37d441fe344920d09548"
                             "e4c18240630c4ff4913c53513839b7c07fcc0627a1b8573a149fcd1fa466cf";
constexpr char kPeerShare[] = "045de037ba607693e470e7b9cbc51f110460c1d255313a7e10b85290d26756fcc3"
                              "0fcbf38b7f90942a7faa85c2126c77e908680398d8490d7dfbf4ee17dda20650";

/// Ways to spoil a good point.
std::vector<Bytes> bad_points(const Bytes& good) {
    // The first two get the prefix of a compressed and of a hybrid point with the length left at
    // 65. The third has one bit of y flipped, which takes it off the curve. The last keeps 0x04
    // but has both coordinates zero, and (0, 0) does not satisfy the curve's equation.
    std::vector<Bytes> points(4, good);
    points[0][0] = 0x02;
    points[1][0] = 0x06;
    points[2].back() ^= 1;
    std::fill(points[3].begin() + 1, points[3].end(), 0);
    return points;
}

TEST(MatterCrypto, Sha256InOnePieceOrMany) {
    const Bytes abc = hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256Digest digest;
    ASSERT_OK(Hash_SHA256(AsBytes("abc"), digest));
    EXPECT_EQ(bytes(digest), abc);

    Hash_SHA256_stream stream;
    Bytes buffer(40);
    MutableByteSpan out(buffer);
    // Taken while `out` still has 40 bytes. GetDigest then shrinks `out` to the 32 of the digest,
    // which the comparison below relies on.
    MutableByteSpan too_short = out.first(31);
    ASSERT_OK(stream.Begin());
    ASSERT_OK(stream.AddData(AsBytes("a")));
    // A digest taken midway must not end the stream: "bc" is added afterwards and the final result
    // is that of "abc".
    ASSERT_OK(stream.GetDigest(out));
    ASSERT_OK(Hash_SHA256(AsBytes("a"), digest));
    EXPECT_EQ(bytes(out), bytes(digest));
    ASSERT_OK(stream.AddData(AsBytes("bc")));
    // The refusal must leave the state as it was, because the same stream is finished again with a
    // large enough buffer.
    EXPECT_EQ(stream.Finish(too_short), Error::kBufferTooSmall);
    ASSERT_OK(stream.Finish(out));
    EXPECT_EQ(bytes(out), abc);
}

TEST(MatterCrypto, KeyedHashes) {
    Bytes mac(32); // RFC 4231, case 2.
    ASSERT_OK(HMAC_sha::HMAC_SHA256(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"), mac));
    EXPECT_EQ(mac, hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));

    // 42 bytes take one whole 32-byte block of the expansion and ten bytes of a second, so the
    // chaining of blocks is covered too.
    Bytes key(42); // RFC 5869, case 1.
    ASSERT_OK(HKDF_sha::HKDF_SHA256(Bytes(22, 0x0B), hex("000102030405060708090a0b0c"),
                                    hex("f0f1f2f3f4f5f6f7f8f9"), key));
    EXPECT_EQ(key, hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34"
                       "007208d5b887185865"));
    // No salt at all stands for 32 zeros, as in case 3; the info is case 1's.
    ASSERT_OK(HKDF_sha::HKDF_SHA256(Bytes(22, 0x0B), {}, hex("f0f1f2f3f4f5f6f7f8f9"), key));
    EXPECT_EQ(key, hex("abbafb13f5c1bc489d4203135817956dd521b39e3bd61d1cc85cef884d1f8e2e2c"
                       "a9c19f23df620dd394"));

    Bytes secrets(80);
    // The passcode goes in as the four bytes of its integer, 25 42 34 01, and not as decimal
    // digits. The 80 bytes asked for are two halves of 40, which the verifier test splits again.
    ASSERT_OK(PBKDF2_sha256::pbkdf2_sha256(BytesOf(uint32_t{20202021}), AsBytes("SPAKE2P Key Salt"),
                                           1000, secrets));
    EXPECT_EQ(secrets, hex(kSecrets));
}

TEST(MatterCrypto, ArgumentsOutsideTheLimitsAreRefused) {
    const Bytes some(16, 1);
    Bytes out(32), short_out(31), tag(10);
    const SymmetricKey key;
    for(const CHIP_ERROR result : {
            // Among the bad arguments are an output of 31 bytes, an empty key, empty info, salts
            // one byte below 16 and one above 32, an empty nonce and a request for no random
            // bytes.
            HMAC_sha::HMAC_SHA256(some, some, short_out),
            HMAC_sha::HMAC_SHA256({}, some, out),
            HKDF_sha::HKDF_SHA256(some, some, {}, out),
            PBKDF2_sha256::pbkdf2_sha256(some, Bytes(15), 1, out),
            PBKDF2_sha256::pbkdf2_sha256(some, Bytes(33), 1, out),
            AES_CCM_encrypt(some, {}, key, Bytes(13), out, tag),
            AES_CCM_decrypt(Bytes(32), {}, some, key, Bytes(13), short_out),
            AES_CCM_decrypt(some, {}, some, key, {}, out),
            DRBG_get_bytes({}),
        }) {
        EXPECT_EQ(result, Error::kInvalidArgument);
    }
    // A salt of exactly 32 bytes passes, which shows that the 33 above were refused for their
    // length and not for the single iteration.
    EXPECT_OK(PBKDF2_sha256::pbkdf2_sha256(some, Bytes(32), 1, out));
}

TEST(MatterCrypto, CcmInPlace) {
    // RFC 3610, packet 1.
    const auto key = as<SymmetricKey>(hex("c0c1c2c3c4c5c6c7c8c9cacbcccdcecf"));
    const Bytes nonce = hex("00000003020100a0a1a2a3a4a5");
    const Bytes header = hex("0001020304050607");
    const Bytes plain = hex("08090a0b0c0d0e0f101112131415161718191a1b1c1d1e");
    const Bytes sealed = hex("588c979a61c663d2f066d0c2c0f989806d5f6b61dac38417e8d12cfdf926e0");

    Bytes packet = plain;
    packet.resize(sealed.size());
    // Both spans lie in `packet`: 23 bytes of text with the 8 of the tag right behind them. Input
    // and output are therefore the same memory, and one comparison with `sealed` checks both.
    const MutableByteSpan text = std::span(packet).first(plain.size());
    const MutableByteSpan tag = std::span(packet).last(8);
    ASSERT_OK(AES_CCM_encrypt(text, header, key, nonce, text, tag));
    EXPECT_EQ(packet, sealed);
    ASSERT_OK(AES_CCM_decrypt(text, header, tag, key, nonce, text));
    EXPECT_EQ(bytes(text), plain);

    // The decryption above has put the plain text back, so the sealed bytes are restored before
    // one bit of the tag is changed.
    std::ranges::copy(sealed, packet.begin());
    tag[7] ^= 1;
    EXPECT_EQ(AES_CCM_decrypt(text, header, tag, key, nonce, text), Error::kIntegrityCheckFailed);
    // After a failed check the output must be zeros, so that no unverified plain text stays in the
    // caller's buffer.
    EXPECT_EQ(bytes(text), Bytes(plain.size()));
    EXPECT_EQ(harness::take_log(), "");
}

TEST(MatterCrypto, DerSignaturesOfEveryShape) {
    // An r of 32 bytes FF has its top bit set, so DER puts a zero in front and it takes 33 bytes.
    // The s is the single byte 05, which has to be padded to 32. The buffer starts as 0xAA to show
    // that the padding is really written, and the span must shrink from 70 bytes to 64.
    const std::string high(64, 'f');
    Bytes buffer(70, 0xAA);
    MutableByteSpan raw(buffer);
    ASSERT_OK(EcdsaAsn1SignatureToRaw(hex("3026022100" + high + "020105"), raw));
    EXPECT_EQ(bytes(raw), hex(high + std::string(62, '0') + "05"));

    // In order: nothing at all, a length beyond the input, only one integer, a set in place of a
    // sequence, an integer without content, a byte left over at the end, and an r of 33
    // significant bytes.
    for(const std::string& der : std::vector<std::string>{
            "", "3006020105", "3003020105", "3106020105020105", "30050200020105",
            "300602010502010500", "3026022101" + high + "020105"}) {
        EXPECT_EQ(EcdsaAsn1SignatureToRaw(hex(der), raw), Error::kMalformed) << der;
    }
}

/// The stack's initialisation gives the curve library its random source.
class MatterCurve : public StackFixture {
protected:
    MatterCurve() { init_stack(); }
};

TEST_F(MatterCurve, VerifiesOnlyTheRightSignatureUnderAGoodKey) {
    // The vector made by hex() lives only to the end of this statement, so bytes() has to copy the
    // point out of it here.
    const Bytes point = bytes(ByteSpan(hex(kKeypair)).first(kP256PointSize));
    const auto key = as<P256PublicKey>(point);
    const Bytes signature = hex(kSignature);
    EXPECT_OK(key.ECDSA_validate_msg_signature(AsBytes("sample"), signature));
    EXPECT_EQ(key.ECDSA_validate_msg_signature(AsBytes("simple"), signature),
              Error::kInvalidSignature);
    // With r and s both zero no valid signature exists, whatever the key.
    EXPECT_EQ(key.ECDSA_validate_msg_signature(AsBytes("sample"), Bytes(64)),
              Error::kInvalidSignature);
    // The hash must have the size of a SHA-256 digest. This is a wrong argument and not a wrong
    // signature, so the error differs.
    EXPECT_EQ(key.ECDSA_validate_hash_signature(Bytes(48), signature), Error::kInvalidArgument);
    for(const Bytes& bad : bad_points(point)) {
        // A bad key is reported in the same way as a bad signature; callers get no separate error
        // for it.
        EXPECT_EQ(as<P256PublicKey>(bad).ECDSA_validate_msg_signature(AsBytes("sample"), signature),
                  Error::kInvalidSignature);
    }
}

TEST_F(MatterCurve, ANewKeySurvivesSerialising) {
    P256Keypair made, loaded;
    P256Signature signature;
    Bytes serialized(kP256SerializedKeypairSize);
    EXPECT_EQ(made.ECDSA_sign_msg(AsBytes("text"), signature), Error::kUninitialized);

    ASSERT_OK(made.Initialize());
    ASSERT_OK(made.Serialize(serialized));
    // A serialized pair is the 65-byte public point and then the 32-byte private key, so 96 bytes
    // are one too few.
    EXPECT_EQ(loaded.Deserialize(ByteSpan(serialized).first(96)), Error::kInvalidArgument);
    ASSERT_OK(loaded.Deserialize(serialized));
    // The copy signs and the first pair verifies, which works only if the private and the public
    // half both came through.
    ASSERT_OK(loaded.ECDSA_sign_msg(AsBytes("text"), signature));
    EXPECT_OK(made.Pubkey().ECDSA_validate_msg_signature(AsBytes("text"), signature));

    // Initialising a pair that already holds a key replaces it with a new one.
    ASSERT_OK(loaded.Initialize());
    EXPECT_NE(bytes(loaded.Pubkey()), bytes(made.Pubkey()));
}

TEST_F(MatterCurve, AgreesOnASecretOnlyWithAPointOfTheCurve) {
    P256Keypair keypair;
    ASSERT_OK(keypair.Deserialize(hex(kKeypair)));
    Bytes secret(32);
    for(const Bytes& bad : bad_points(hex(kPeerKey))) {
        EXPECT_TRUE(Failed(keypair.ECDH_derive_secret(as<P256PublicKey>(bad), secret)));
    }
    // None of the refused points may have left anything in the output.
    EXPECT_EQ(secret, Bytes(32));
    ASSERT_OK(keypair.ECDH_derive_secret(as<P256PublicKey>(hex(kPeerKey)), secret));
    EXPECT_EQ(secret, hex("e4782417c5e423ed71509435b4b3840ba99f35d2a20cf1bd08da5146f30fdb13"));
}

TEST_F(MatterCurve, OpenSslAcceptsItsSigningRequests) {
    // The process number keeps test runs side by side from writing to the same file.
    const std::string path = testing::TempDir() + "csr-" + std::to_string(getpid());
    P256Keypair keypair;
    ASSERT_OK(keypair.Initialize());
    Bytes buffer(kMaxCsrSize);

    // Each signature has numbers of its own, with or without a zero in front.
    for(int i = 0; i < 8; ++i) {
        // The span is made anew in each round, because the call shrinks it to the length of the
        // request.
        MutableByteSpan csr(buffer);
        ASSERT_OK(keypair.NewCertificateSigningRequest(csr));
        // The stream is a temporary, so the file is flushed and closed before openssl opens it.
        std::ofstream(path) << AsText(csr);
        const std::string verify = "openssl req -inform DER -verify -noout -in " + path;
        // The exit status is that of grep, the last command of the pipe, so the test depends on
        // the message and not on the status of openssl. The redirection lets grep see the message
        // on either stream.
        EXPECT_EQ(std::system((verify + " 2>&1 | grep -q 'verify OK'").c_str()), 0);
    }
    std::remove(path.c_str());

    MutableByteSpan too_short = std::span(buffer).first(150);
    EXPECT_EQ(keypair.NewCertificateSigningRequest(too_short), Error::kBufferTooSmall);
    // On failure the span is emptied, so a caller that overlooks the error has no partial request
    // to send.
    EXPECT_TRUE(too_short.empty());
}

TEST_F(MatterCurve, DerivesTheVerifierFromNumbersLargerThanTheOrder) {
    const Bytes secrets = hex(kSecrets);
    Group::Scalar w0;
    Group::EncodedScalar written;
    Group::EncodedPoint l;
    // Each half of the secrets is 40 bytes, 320 bits against an order of 256, and must be reduced.
    // The first half gives w0 and the second gives L, of which only the point is stored.
    ASSERT_OK(Group::FELoad(ByteSpan(secrets).first(40), w0));
    ASSERT_OK(Group::FEWrite(w0, written));
    ASSERT_OK(Group::ComputeL(l, ByteSpan(secrets).last(40)));

    Bytes verifier = bytes(written);
    verifier.insert(verifier.end(), l.begin(), l.end());
    EXPECT_EQ(verifier, hex(kVerifier));
}

TEST_F(MatterCurve, Spake2pTakesOneConfirmationAndOnlyTheRightOne) {
    // With a fixed random source the node's share and confirmation are the same in each run and
    // can be compared with constants. The return value has to be nonzero, as zero tells the
    // library that no random bytes were available.
    uECC_set_rng([](uint8_t* out, unsigned size) {
        std::fill_n(out, size, 0x11);
        return static_cast<int>(size);
    });
    const Bytes confirmation =
        hex("3786c7b592f27017e016f1d252234b502ace01b9db5010ed33726c90b002ad96");
    Spake2pResponder node;
    Spake2pResponder::Answer answer;
    SymmetricKey secret;

    ASSERT_OK(node.Respond(AsBytes("context"), hex(kVerifier), hex(kPeerShare), answer));
    EXPECT_EQ(bytes(answer.share),
              hex("048ddf1e38bce9b00d2ffdd84c488ff04d8adb74ef32bd529362bdfb384a1d2013"
                  "11926a5c1400b4fdf908f7ddb6676c3ff3b5f8e7215ae29434227ab9c39c9250"));
    EXPECT_EQ(bytes(answer.confirmation),
              hex("feb9e00f6b223fe679f620b9df3e2d709c4686915db800075bfb18909bb9b665"));
    // The node's own confirmation, sent back to it, is not the one it expects. The failed attempt
    // also uses up the exchange, so the right value on the next line comes too late: each Respond
    // allows one guess.
    EXPECT_EQ(node.Confirm(answer.confirmation, secret), Error::kInternal);
    EXPECT_EQ(node.Confirm(confirmation, secret), Error::kIncorrectState);

    // A new Respond starts afresh on the same object, after a failure too.
    ASSERT_OK(node.Respond(AsBytes("context"), hex(kVerifier), hex(kPeerShare), answer));
    ASSERT_OK(node.Confirm(confirmation, secret));
    EXPECT_EQ(bytes(secret), hex("0a048c6df51be4c5b0dabd5c00d33c81"));
}

TEST_F(MatterCurve, Spake2pRefusesSharesThatAreNoProperPoints) {
    std::vector<Bytes> shares = bad_points(hex(kPeerShare));
    // A single zero byte is the standard encoding of the point at infinity.
    shares.push_back({0x00});
    // This is w0 * M, which would make the shared point the one at infinity.
    shares.push_back(hex("041e91dd793904599796c59be06de814ac0e0517541fc106d681a53514034c7ab2"
                         "7ad904bdcf7dcdf1d937582c566cb645519cc359ae398385181e4f3f579f4200"));

    for(const Bytes& share : shares) {
        Spake2pResponder node;
        Spake2pResponder::Answer answer;
        SymmetricKey secret;
        EXPECT_TRUE(Failed(node.Respond(AsBytes("context"), hex(kVerifier), share, answer)));
        // A refused share must leave no exchange open, so there is nothing to confirm.
        EXPECT_EQ(node.Confirm(Bytes(32), secret), Error::kIncorrectState);
    }
}

} // namespace
} // namespace chip::Crypto
