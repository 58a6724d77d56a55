// Signatures of PE files made at test time, checked by our verifier and, independently, by
// osslsigncode.
#include "platform/AuthenticodeSigner.h"

#include <gtest/gtest.h>

#include "PeFixtures.h"

namespace pellora::detect {
namespace {

using test::PeFixtures;

TEST(AuthenticodeSigner, NamesTheSignerOnlyOfAFileWhoseSignatureVerifies) {
    const PeFixtures& pe = PeFixtures::instance();
    const AuthenticodeSigner signer(pe.caBundle());
    const struct {
        QString file;
        QString signer;
        const char* problem;
        // What osslsigncode says; where it differs, the reason is given.
        bool osslsigncodeVerifies;
    } cases[] = {
        {pe.makerSigned(), PeFixtures::kMakerName, "", true},
        {pe.otherSigned(), PeFixtures::kOtherName, "", true},
        {pe.unsignedFile(), "", "no embedded signature", false},
        {pe.untrustedSigned(), "", "signature does not verify", false},
        {pe.truncatedTable(), "", "no embedded signature", false},
        {pe.tamperedCode(), "", "file changed after signing", false},
        {pe.wrongCertificateType(), "", "no embedded signature", false},
        {pe.notPe(), "", "not a PE file", false},
        // Certificates that may not sign code, and SHA-1, are refused here.
        {pe.notForCodeSigned(), "", "certificate may not sign code",
         pe.osslsigncodeVerifies(pe.notForCodeSigned())},
        {pe.sha1Signed(), "", "weak or unknown digest", true},
        // Nothing may follow the signature unhashed.
        {pe.appendedData(), "", "no embedded signature", pe.osslsigncodeVerifies(pe.appendedData())},
    };
    for (const auto& c : cases) {
        const SignerCheckResult result = signer.verifiedSigner(c.file);
        EXPECT_EQ(result.signer, c.signer) << c.file.toStdString();
        EXPECT_EQ(result.problem, c.problem) << c.file.toStdString();
        EXPECT_EQ(pe.osslsigncodeVerifies(c.file), c.osslsigncodeVerifies) << c.file.toStdString();
    }
    EXPECT_EQ(signer.verifiedSigner(pe.caBundle() + ".missing").problem, "cannot be read");
}

TEST(AuthenticodeSigner, TrustsOnlyTheBundleItIsGiven) {
    const PeFixtures& pe = PeFixtures::instance();
    // The system's store does not know the test's CA.
    EXPECT_EQ(AuthenticodeSigner().verifiedSigner(pe.makerSigned()).problem, "signature does not verify");
    EXPECT_EQ(AuthenticodeSigner("/nonexistent/ca.pem").verifiedSigner(pe.makerSigned()).problem,
              "no trust store");
}

}  // namespace
}  // namespace pellora::detect
