// The library as a host sees it: loaded at run time, reached only through its exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "pellora/INimbModule.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtimes cannot attribute what an unloaded library allocated; keep it mapped there.
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
// RTLD_NOW binds every symbol at load, so an unresolved one fails dlopen instead of a later call.
// RTLD_LOCAL keeps the library's symbols out of global lookup, which leaves dlsym on the handle as
// the way in.
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;
#endif

// Returns only what the command writes to standard output. Its exit status is dropped, so a
// command that fails and prints nothing looks the same as one with no output; callers must treat
// empty as a possible failure.
std::string runCommand(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return output;
    }
    char buffer[4096];
    size_t n;
    // fread returns 0 at the end of the output or on an error. The buffer has no terminating null,
    // so the count n decides what is appended.
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        output.append(buffer, n);
    }
    return output;
}

TEST(LibraryLoad, HostResolvesTheModuleByName) {
    void* library = dlopen(PELLORA_LIBRARY_PATH, kLoadFlags);
    ASSERT_NE(library, nullptr) << dlerror();
    using GetModule = pellora::INimbModule* (*)();
    // Nothing checks this cast: GetModule must be kept in step with the exported function's real
    // signature.
    auto getModule = reinterpret_cast<GetModule>(dlsym(library, "GetNimbModule"));
    ASSERT_NE(getModule, nullptr);

    pellora::INimbModule* module = getModule();
    ASSERT_NE(module, nullptr);
    // Repeated calls must hand out the same module, and below the same config.
    EXPECT_EQ(module, getModule());
    pellora::INimbConfig* config = module->getConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config, module->getConfig());

    // The release comes before dlclose because its code lives in the library; module and config
    // must not be used after the unload.
    EXPECT_TRUE(module->release());
    EXPECT_TRUE(module->release()) << "a second release finds the kit already shut down";
    EXPECT_EQ(dlclose(library), 0);
}

// The names in `nm -D --defined-only` output of the library, demangled or not.
std::set<std::string> exportedNames(bool demangle) {
    // The quotes keep a path with spaces as one shell argument.
    const std::string symbols =
        runCommand(std::string("nm -D --defined-only ") + (demangle ? "--demangle " : "") + "'" +
                   PELLORA_LIBRARY_PATH + "'");
    std::set<std::string> names;
    // Address, one type letter, name: "0000000000001139 T GetNimbModule" yields "GetNimbModule".
    // The last group runs to the end of the line because demangled names contain spaces.
    const std::regex line(R"(^[0-9a-f]+ [A-Za-z] (.+)$)");
    size_t start = 0;
    while (start < symbols.size()) {
        size_t end = symbols.find('\n', start);
        if (end == std::string::npos) {
            end = symbols.size();
        }
        std::smatch match;
        // The match holds iterators into this string, so it needs a named variable that outlives
        // the match.
        const std::string text = symbols.substr(start, end - start);
        if (std::regex_match(text, match, line)) {
            names.insert(match[1]);
        }
        // After a last line without a newline, start becomes size + 1 and the loop ends.
        start = end + 1;
    }
    return names;
}

// Hosts see the kit's own interface and records, never the libraries it is built on nor its
// internal classes. Judged by the mangled names: a demangled name of a standard-library template
// can begin with "pellora::" (its return type) without being the kit's.
TEST(LibraryLoad, ExportsOnlyThePublicSurface) {
    const std::set<std::string> mangled = exportedNames(false);
    // An empty set would let the loop below pass without checking anything, for instance when nm
    // could not run.
    ASSERT_FALSE(mangled.empty());
    EXPECT_TRUE(mangled.count("GetNimbModule"));
    // The 7 is the length of "pellora", so a longer namespace that merely begins with that word
    // does not match. The prefixes cover functions, const member functions, and type information,
    // type names, vtables and VTTs of classes in the namespace.
    const char* const kitPrefixes[] = {"_ZN7pellora",   "_ZNK7pellora",  "_ZTIN7pellora",
                                       "_ZTSN7pellora", "_ZTVN7pellora", "_ZTTN7pellora"};
    for (const std::string& name : mangled) {
        const bool kitSurface =
            name == "GetNimbModule" ||
            std::any_of(std::begin(kitPrefixes), std::end(kitPrefixes),
                        [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; });
        EXPECT_TRUE(kitSurface) << "unexpected export: " << name;
    }

    for (const std::string& name : exportedNames(true)) {
        for (const char* hidden : {"pellora::NimbConfig",
                                   "pellora::NimbModule",
                                   "pellora::NetworkSettings",
                                   "pellora::DeploymentSettings",
                                   "pellora::NimbDovi",
                                   "pellora::DoviV3",
                                   "pellora::DoviBaseApi",
                                   "pellora::DoviDeviceApi",
                                   "pellora::DoviFolderApi",
                                   "pellora::DoviGroupApi",
                                   "pellora::DoviLightlinkApi",
                                   "pellora::DoviLoginApi",
                                   "pellora::DoviMessageApi",
                                   "pellora::DoviNoteApi",
                                   "pellora::DoviOpversionApi",
                                   "pellora::DoviRemarkApi",
                                   "pellora::DoviRoamingApi",
                                   "pellora::DoviSearchApi",
                                   "pellora::DoviUserInfoApi",
                                   "pellora::DoviUserResourceApi",
                                   "QString",
                                   "QJson",
                                   "curl_",
                                   "EVP_"}) {
            EXPECT_EQ(name.find(hidden), std::string::npos) << "internal export: " << name;
        }
    }
}

// A host may derive from the document clients' interfaces: their constructors and destructor are
// the library's.
TEST(LibraryLoad, ExportsTheSpecialMembersOfTheDocumentInterfaces) {
    const std::set<std::string> names = exportedNames(true);
    for (const std::string name :
         {"IDoviLightlinkApi", "IDoviLoginApi", "IDoviMessageApi", "IDoviNoteApi", "IDoviOpversionApi",
          "IDoviRemarkApi", "IDoviSearchApi", "IDoviUserInfoApi", "IDoviUserResourceApi", "IDoviV3CorpApi",
          "IDoviV3FileApi", "IDoviV3FileLabelsApi", "IDoviV3HistoryApi", "IDoviV3LinksApi",
          "IDoviV3ReadMemoApi", "IDoviV3RecycleApi", "IDoviV3RoamingApi", "IDoviV3SearchApi"}) {
        // For IDoviNoteApi the default constructor is looked up as
        // "pellora::IDoviNoteApi::IDoviNoteApi()".
        const std::string scope = "pellora::" + name + "::";
        EXPECT_TRUE(names.count(scope + name + "()")) << name;
        // The text must match the demangler's spelling exactly, with const after the type and no
        // space before the ampersand.
        EXPECT_TRUE(names.count(scope + name + "(pellora::" + name + " const&)")) << name;
        // The compiler may emit several variants of a destructor that demangle to this one name;
        // the set merges them, so a hit shows that at least one is exported.
        EXPECT_TRUE(names.count(scope + "~" + name + "()")) << name;
    }
}

}  // namespace
