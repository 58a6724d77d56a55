// The install folder check with launcher files signed at test time and a real verifier.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "DetectTestSupport.h"
#include "PeFixtures.h"
#include "engine/OfficeEnvironmentCheck.h"
#include "platform/AuthenticodeSigner.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolders.h"

namespace pellora::detect {
namespace {

using test::PeFixtures;

// Each case builds a fresh install tree in a temporary folder, points a registry file at it and
// compares the result of checkInstallRoot with the table. The library is present in every case, so
// the result turns on the two program files alone. The launcher has to be there with a good
// signature, while the service may be absent but fails the check when another company signed it.
TEST(OfficeEnvironmentCheck, LaunchersMustBeSignedByTheMakerAndUnchanged) {
    const PeFixtures& pe = PeFixtures::instance();
    const struct {
        const char* name;
        QString launcher;
        QString service;
        bool complete;
    } cases[] = {
        {"both signed by the maker", pe.makerSigned(), pe.makerSigned(), true},
        {"service missing", pe.makerSigned(), QString(), true},
        {"service of another company", pe.makerSigned(), pe.otherSigned(), false},
        {"launcher unsigned", pe.unsignedFile(), pe.makerSigned(), false},
        {"launcher changed after signing", pe.tamperedCode(), pe.makerSigned(), false},
        {"maker's name from an unknown CA", pe.untrustedSigned(), pe.makerSigned(), false},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        // The registry names this inner folder as the install root, while the launcher and the
        // service are placed one level above it, in "office".
        const QString root = folder.filePath("office/office6");
        ASSERT_TRUE(QDir().mkpath(root + "/suite6"));
        ASSERT_TRUE(test::writeFile(root + "/suite6/tdoviaccountsdk.dll", "library"));
        ASSERT_TRUE(PeFixtures::copy(c.launcher, folder.filePath("office/ubrlaunch.exe")));
        // An empty path in the table stands for a service that is not installed, so no file is
        // created.
        if (!c.service.isEmpty()) {
            ASSERT_TRUE(PeFixtures::copy(c.service, folder.filePath("office/jovcloudsvr.exe")));
        }
        RegistryStore registry(folder.filePath("registry.ini"));
        registry.writeString(OfficeRegistry::kCommonKey, "InstallRoot", root);
        registry.writeString(OfficeRegistry::kCommonKey, "Version", "6");
        DetectSettings settings;
        settings.signer.acceptedNames = QStringList{PeFixtures::kMakerName, PeFixtures::kMakerNameSpaced};
        // The signer gets the fixtures' CA bundle besides the accepted names. The last case needs
        // both: its file carries the maker's name, yet fails because its CA is unknown.
        const AuthenticodeSigner signer(pe.caBundle());
        const UserFolders folders;
        StepReport report;
        EXPECT_EQ(OfficeEnvironmentCheck(registry, folders, signer, settings).checkInstallRoot(report),
                  c.complete)
            << c.name;
        // A launcher that fails has no line or event of its own.
        EXPECT_TRUE(report.isEmpty()) << c.name;
    }
}

}  // namespace
}  // namespace pellora::detect
