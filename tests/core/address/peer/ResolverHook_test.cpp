#include "core/address/ResolverHook.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netdb.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/RegistryStore.h"
#include "pellora/INimbModule.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using Bytes = std::vector<uint8_t>;

// How many bytes of getaddrinfo are compared: more than any patch covers.
constexpr size_t kWatchedBytes = 32;

struct Answer {
    int status = -1;
    int family = 0;
    std::string address;
    int port = 0;
    Bytes socketAddress;  // the whole first result's address, as returned
};

Answer lookup(const char* name, int family = AF_INET, int flags = 0) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* result = nullptr;
    Answer answer;
    answer.status = getaddrinfo(name, "8443", &hints, &result);
    if (answer.status == 0 && result) {
        char text[INET6_ADDRSTRLEN] = {};
        answer.family = result->ai_family;
        if (result->ai_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
            inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            answer.port = ntohs(address->sin_port);
        } else if (result->ai_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(result->ai_addr);
            inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
            answer.port = ntohs(address->sin6_port);
        }
        answer.address = text;
        const auto* raw = reinterpret_cast<const uint8_t*>(result->ai_addr);
        answer.socketAddress.assign(raw, raw + result->ai_addrlen);
    }
    if (result) {
        freeaddrinfo(result);
    }
    return answer;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Every test that may patch libc runs here: the hook comes out again however the test ends, and
// libc's getaddrinfo must then hold its original bytes. The registry store is a file of the
// test's own, empty unless the test writes it.
class ResolverHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        registryFile_ = folder_.filePath("registry.ini").toStdString();
        deployment_ = std::make_unique<test::TestDeployment>(
            test::TestDeployment::Entries{{"platform/registry_file", registryFile_}});
        reloadResolverHookSwitch();
        target_ = static_cast<const uint8_t*>(resolverHookTarget());
        ASSERT_NE(target_, nullptr) << "libc's getaddrinfo was not found";
        original_ = libcBytes();
    }

    void TearDown() override {
        uninstallResolverHook();
        setResolverHookEnabled(false);
        if (target_) {
            EXPECT_EQ(libcBytes(), original_) << "getaddrinfo has its original bytes back";
        }
    }

    void hook() {
        setResolverHookEnabled(true);
        installResolverHook();
    }

    Bytes libcBytes() const { return Bytes(target_, target_ + kWatchedBytes); }

    QTemporaryDir folder_;
    std::string registryFile_;
    std::unique_ptr<test::TestDeployment> deployment_;
    const uint8_t* target_ = nullptr;
    Bytes original_;
};

TEST_F(ResolverHookTest, InstallPatchesLibcAndUninstallRestoresIt) {
    EXPECT_FALSE(isResolverHookActive());
    hook();
    ASSERT_TRUE(isResolverHookActive());
    EXPECT_EQ(target_[0], 0xE9);
    EXPECT_NE(libcBytes(), original_);
    installResolverHook();  // attached already: nothing changes
    EXPECT_EQ(lookup("localhost").status, 0);

    uninstallResolverHook();
    EXPECT_FALSE(isResolverHookActive());
    EXPECT_EQ(libcBytes(), original_);

    hook();  // a later start attaches again
    EXPECT_TRUE(isResolverHookActive());
    EXPECT_EQ(target_[0], 0xE9);
    EXPECT_EQ(lookup("localhost").status, 0);
}

TEST_F(ResolverHookTest, OverrideAnswersLookupsOfNamesContainingTheHost) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);
    ASSERT_EQ(real.family, AF_INET);
    hook();
    ASSERT_TRUE(isResolverHookActive());

    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> overrides;  // added in this order
        const char* asked;
        const char* expected;  // null: the real answer
    } cases[] = {
        {"exact name", {{"localhost", "127.0.0.2"}}, "localhost", "127.0.0.2"},
        {"longer name containing the host", {{"local", "127.0.0.3"}}, "localhost", "127.0.0.3"},
        {"case matters", {{"localhost", "127.0.0.2"}}, "LOCALHOST", nullptr},
        {"other host", {{"otherhost", "127.0.0.2"}}, "localhost", nullptr},
        {"first in key order wins, not first added",
         {{"localhost", "127.0.0.3"}, {"local", "127.0.0.5"}, {"host", "127.0.0.4"}},
         "localhost",
         "127.0.0.4"},
        {"replaced", {{"localhost", "127.0.0.2"}, {"localhost", "127.0.0.6"}}, "localhost", "127.0.0.6"},
        {"not an IPv4 address", {{"localhost", "local.host"}}, "localhost", nullptr},
        {"a bad address drops the override",
         {{"localhost", "127.0.0.2"}, {"localhost", "::1"}},
         "localhost",
         nullptr},
        {"empty address", {{"localhost", ""}}, "localhost", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [host, address] : c.overrides) {
            addResolverOverride(host, address);
        }
        const Answer answer = lookup(c.asked);
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(answer.family, AF_INET);
        EXPECT_EQ(answer.address, c.expected ? c.expected : real.address);
        EXPECT_EQ(answer.port, 8443) << "the port stays";
        for (const auto& [host, address] : c.overrides) {
            removeResolverOverride(host);
        }
        EXPECT_EQ(lookup(c.asked).address, real.address) << "removed overrides no longer apply";
    }
}

TEST_F(ResolverHookTest, FirstResultOfAnotherFamilyOrAFailedLookupStaysUnchanged) {
    // An IPv6 lookup of localhost answers ::1 or, with AI_V4MAPPED, the mapped IPv4 address.
    const Answer ipv6 = lookup("localhost", AF_INET6, AI_V4MAPPED);
    const Answer failed = lookup("localhost", AF_INET, AI_NUMERICHOST);
    ASSERT_NE(failed.status, 0);
    hook();
    addResolverOverride("localhost", "127.0.0.2");
    ASSERT_EQ(lookup("localhost").address, "127.0.0.2");

    const Answer failedHooked = lookup("localhost", AF_INET, AI_NUMERICHOST);
    EXPECT_EQ(failedHooked.status, failed.status);
    EXPECT_TRUE(failedHooked.address.empty());
    if (ipv6.status != 0) {
        GTEST_SKIP() << "localhost has no IPv6 answer on this machine";
    }
    const Answer ipv6Hooked = lookup("localhost", AF_INET6, AI_V4MAPPED);
    EXPECT_EQ(ipv6Hooked.status, 0);
    EXPECT_EQ(ipv6Hooked.family, AF_INET6);
    EXPECT_EQ(ipv6Hooked.socketAddress, ipv6.socketAddress);
}

TEST_F(ResolverHookTest, OverridesTakeEffectOnlyWhileTheHookIsActive) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);

    setResolverHookEnabled(true);
    EXPECT_FALSE(isResolverHookActive()) << "enabled but not attached";
    addResolverOverride("localhost", "127.0.0.2");  // dropped: not active
    installResolverHook();
    ASSERT_TRUE(isResolverHookActive());
    EXPECT_EQ(lookup("localhost").address, real.address);

    addResolverOverride("localhost", "127.0.0.2");
    EXPECT_EQ(lookup("localhost").address, "127.0.0.2");
    setResolverHookEnabled(false);
    EXPECT_FALSE(isResolverHookActive());
    EXPECT_EQ(lookup("localhost").address, real.address) << "a disabled detour passes lookups through";
    removeResolverOverride("localhost");  // not active: the entry stays
    setResolverHookEnabled(true);
    EXPECT_EQ(lookup("localhost").address, "127.0.0.2");

    uninstallResolverHook();
    EXPECT_EQ(lookup("localhost").address, real.address);
    installResolverHook();
    EXPECT_EQ(lookup("localhost").address, real.address) << "release emptied the overrides";
}

TEST_F(ResolverHookTest, SwitchInTheRegistryStoreKeepsLibcUntouched) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);
    const struct {
        std::optional<std::string> value;
        bool patched;
    } cases[] = {{"1", false}, {"0", true}, {"2", true}, {"yes", true}, {std::nullopt, true}};
    RegistryStore store(registryFile_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("no value"));
        if (c.value) {
            ASSERT_TRUE(store.writeString(kResolverHookKeyPath, kResolverHookSwitchName, *c.value));
        } else {
            ASSERT_TRUE(store.removeValue(kResolverHookKeyPath, kResolverHookSwitchName));
        }
        reloadResolverHookSwitch();
        hook();
        EXPECT_EQ(isResolverHookActive(), c.patched);
        EXPECT_EQ(libcBytes() != original_, c.patched);
        addResolverOverride("localhost", "127.0.0.2");
        EXPECT_EQ(lookup("localhost").address, c.patched ? "127.0.0.2" : real.address);
        uninstallResolverHook();
        EXPECT_EQ(libcBytes(), original_);
    }
}

TEST_F(ResolverHookTest, LookupsRunWhileOverridesChange) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);
    hook();
    ASSERT_TRUE(isResolverHookActive());
    std::atomic<bool> stop{false};
    std::thread writer([&stop] {
        while (!stop) {
            addResolverOverride("localhost", "127.0.0.2");
            addResolverOverride("other.test", "127.0.0.3");
            removeResolverOverride("localhost");
        }
    });
    std::vector<std::thread> readers;
    std::atomic<int> unexpected{0};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int n = 0; n < 100; ++n) {
                const Answer answer = lookup("localhost");
                if (answer.status != 0 || (answer.address != real.address && answer.address != "127.0.0.2")) {
                    ++unexpected;
                }
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    stop = true;
    writer.join();
    EXPECT_EQ(unexpected, 0);
}

TEST_F(ResolverHookTest, ModuleStartPatchesAndReleaseRestores) {
    INimbModule* module = GetNimbModule();
    EXPECT_TRUE(isResolverHookActive());
    EXPECT_EQ(target_[0], 0xE9);
    EXPECT_TRUE(module->release());
    EXPECT_FALSE(isResolverHookActive());
    EXPECT_EQ(libcBytes(), original_);
}

// The library as a host loads it: a host that never releases the module still finds libc as it
// was once the library is gone.
TEST_F(ResolverHookTest, LibraryUnloadTakesThePatchOut) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime keeps unloaded libraries' allocations; see the plain build";
#else
    const QString library =
        QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absoluteDir().filePath("../lib/libpellora.so");
    if (!QFile::exists(library)) {
        GTEST_SKIP() << "libpellora.so is not built beside the tests";
    }
    // The library's own deployment settings point at this test's empty registry store.
    ScopedEnvironment deployment("PELLORA_DEPLOYMENT", deployment_->path());
    const std::string path = QFileInfo(library).canonicalFilePath().toStdString();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto getModule = reinterpret_cast<INimbModule* (*)()>(dlsym(handle, "GetNimbModule"));
    ASSERT_NE(getModule, nullptr);
    ASSERT_NE(getModule(), nullptr);
    EXPECT_EQ(target_[0], 0xE9) << "the library's start-up patched getaddrinfo";
    EXPECT_EQ(lookup("localhost").status, 0);
    ASSERT_EQ(dlclose(handle), 0);
    if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        GTEST_SKIP() << "the library stays loaded after dlclose";
    }
    EXPECT_EQ(libcBytes(), original_);
    EXPECT_EQ(lookup("localhost").status, 0);
#endif
}

// ---- A request through the hook: libcurl resolves the name with getaddrinfo, reaches the
// override address and checks the certificate against the name.

constexpr const char* kPrivateName = "hook.pellora.test";

bool runQuiet(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path);
    file << content;
    return static_cast<bool>(file);
}

// Gives this process a mount namespace of its own in which /etc/hosts is hostsFile.
bool usePrivateHostsFile(const std::string& hostsFile) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(hostsFile.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
}

bool isLocalhostName(const std::string& name) {
    const std::string lower = QString::fromStdString(name).toLower().toStdString();
    return lower == "localhost" ||
           (lower.size() > 10 && lower.compare(lower.size() - 10, 10, ".localhost") == 0);
}

// A name that resolves without any network and that libcurl hands to getaddrinfo (it answers
// "localhost" itself): one of a hosts file of the test's own, else one of the system's hosts
// file with an IPv4 address; empty when there is none.
std::string nameResolvedLocally(const QTemporaryDir& folder) {
    const std::string hostsFile = folder.filePath("hosts").toStdString();
    if (writeFile(hostsFile, std::string("127.0.0.1 localhost\n127.0.0.1 ") + kPrivateName + "\n") &&
        usePrivateHostsFile(hostsFile) && lookup(kPrivateName).address == "127.0.0.1") {
        return kPrivateName;
    }
    std::ifstream hosts("/etc/hosts");
    std::string line;
    while (std::getline(hosts, line)) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string address;
        in_addr parsed{};
        if (!(fields >> address) || inet_pton(AF_INET, address.c_str(), &parsed) != 1 ||
            address == "127.0.0.2") {
            continue;
        }
        std::string name;
        while (fields >> name) {
            if (!isLocalhostName(name) && lookup(name.c_str()).address == address) {
                return name;
            }
        }
    }
    return std::string();
}

// A throw-away CA and a certificate it signed for one name, made with the openssl tool.
struct TestCertificates {
    std::string caFile;
    std::string certificateFile;
    std::string keyFile;
};

std::optional<TestCertificates> makeCertificates(const QTemporaryDir& folder, const std::string& name) {
    const std::string dir = folder.path().toStdString();
    const std::string ecKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    TestCertificates files{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
    if (!writeFile(dir + "/server.ext", "subjectAltName=DNS:" + name +
                                            "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")) {
        return std::nullopt;
    }
    const bool made =
        runQuiet(
            "openssl req -x509 " + ecKey + " -days 2 -subj '/CN=pellora hook test CA' -keyout '" + dir +
            "/ca.key' -out '" + files.caFile +
            "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign") &&
        runQuiet("openssl req " + ecKey + " -subj '/CN=" + name + "' -keyout '" + files.keyFile + "' -out '" +
                 dir + "/server.csr'") &&
        runQuiet("openssl x509 -req -days 2 -in '" + dir + "/server.csr' -CA '" + files.caFile +
                 "' -CAkey '" + dir + "/ca.key' -CAcreateserial -extfile '" + dir + "/server.ext' -out '" +
                 files.certificateFile + "'");
    return made ? std::optional<TestCertificates>(files) : std::nullopt;
}

// An HTTPS server listening on 127.0.0.2 only, for as long as the object lives.
class LoopbackTlsServer {
public:
    explicit LoopbackTlsServer(const TestCertificates& files)
        : server_(files.certificateFile.c_str(), files.keyFile.c_str()) {
        server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("through the hook", "text/plain");
        });
        if (server_.is_valid()) {
            port_ = server_.bind_to_any_port("127.0.0.2");
        }
        if (port_ > 0) {
            thread_ = std::thread([this] { server_.listen_after_bind(); });
        }
    }
    ~LoopbackTlsServer() {
        server_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int port() const { return port_; }

private:
    httplib::SSLServer server_;
    int port_ = -1;
    std::thread thread_;
};

struct Fetched {
    CURLcode code = CURLE_FAILED_INIT;
    std::string body;
    std::string primaryIp;
};

size_t appendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

Fetched fetch(const std::string& url, const std::string& caFile) {
    Fetched fetched;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return fetched;
    }
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_DNS_CACHE_TIMEOUT, 0L);  // every request asks getaddrinfo
    curl_easy_setopt(curl.get(), CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &fetched.body);
    fetched.code = curl_easy_perform(curl.get());
    char* ip = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip) {
        fetched.primaryIp = ip;
    }
    return fetched;
}

TEST_F(ResolverHookTest, CurlReachesTheOverrideAddressAndChecksTheName) {
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    if (version->ares && *version->ares) {
        GTEST_SKIP() << "this libcurl resolves with c-ares, not getaddrinfo";
    }
    const std::string name = nameResolvedLocally(folder_);
    if (name.empty()) {
        GTEST_SKIP() << "no name resolves here without the network, and no private hosts file can be made";
    }
    const std::optional<TestCertificates> files = makeCertificates(folder_, name);
    ASSERT_TRUE(files) << "the openssl tool could not make the test certificates";
    LoopbackTlsServer server(*files);
    ASSERT_GT(server.port(), 0) << "no HTTPS server on 127.0.0.2";
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);
    std::unique_ptr<void, void (*)(void*)> curlGlobal(reinterpret_cast<void*>(1),
                                                      [](void*) { curl_global_cleanup(); });
    const std::string url = "https://" + name + ":" + std::to_string(server.port()) + "/";

    hook();
    ASSERT_TRUE(isResolverHookActive());
    EXPECT_NE(fetch(url, files->caFile).code, CURLE_OK) << "without an override the name leads elsewhere";

    addResolverOverride(name, "127.0.0.2");
    const Fetched hooked = fetch(url, files->caFile);
    EXPECT_EQ(hooked.code, CURLE_OK) << curl_easy_strerror(hooked.code);
    EXPECT_EQ(hooked.body, "through the hook");
    EXPECT_EQ(hooked.primaryIp, "127.0.0.2");

    // The certificate check is real: the same server by its address fails it.
    const Fetched byAddress =
        fetch("https://127.0.0.2:" + std::to_string(server.port()) + "/", files->caFile);
    EXPECT_EQ(byAddress.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(byAddress.code);

    removeResolverOverride(name);
    EXPECT_NE(fetch(url, files->caFile).code, CURLE_OK) << "without the override the name resolves as before";
    EXPECT_NE(lookup(name.c_str()).address, "127.0.0.2");
}

}  // namespace
}  // namespace pellora
