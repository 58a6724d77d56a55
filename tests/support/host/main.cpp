// A small host program: loads libpellora.so by its absolute path, as an office program does, and
// drives the kit through the module it exports.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pellora/INimbModule.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-host: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return fail("usage: pellora-host /absolute/path/libpellora.so WORK_FOLDER");
    }
    const std::string libraryPath = argv[1];
    const std::string workFolder = argv[2];
    if (libraryPath.empty() || libraryPath[0] != '/') {
        return fail("the library must be named by an absolute path");
    }

    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return fail(std::string("cannot load the kit: ") + dlerror());
    }
    using GetModule = pellora::INimbModule* (*)();
    auto getModule = reinterpret_cast<GetModule>(dlsym(library, "GetNimbModule"));
    if (!getModule) {
        return fail("the kit exports no GetNimbModule");
    }

    pellora::INimbModule* module = getModule();
    pellora::INimbConfig* config = module->getConfig();
    config->setWorkFolder(workFolder);
    config->setLogLevel(0);
    std::printf("kit started: module %p, configuration %p, work folder %s\n", static_cast<void*>(module),
                static_cast<void*>(config), workFolder.c_str());

    const bool released = module->release();
    std::printf("kit released: %s\n", released ? "shut down" : "still in use");
    dlclose(library);
    return released ? 0 : 1;
}
