/*
 * Parses /proc/self/maps to describe the memory mappings of the running process, either all of
 * them or the one that holds an address. Both queries run through forEachMapping, whose callback
 * ends the walk by returning false. They ignore its result, so an unreadable map gives an empty
 * list or an empty optional.
 */
#include "core/platform/ProcessMaps.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>

namespace pellora {

namespace {

// Calls visit with each mapping in address order until it returns false; false when the map
// cannot be read.
template <typename Visit>
bool forEachMapping(Visit visit) {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) {
        return false;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &start, &end, perms) != 3) {
            continue;
        }
        Mapping mapping;
        mapping.start = start;
        mapping.end = end;
        mapping.protection = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
                             (perms[2] == 'x' ? PROT_EXEC : 0);
        // Both names are searched for before the loop below overwrites line. "[stack" has no
        // closing bracket, so that a name such as "[stack:12]" matches too.
        mapping.heap = std::strstr(line, "[heap]") != nullptr;
        mapping.stack = std::strstr(line, "[stack") != nullptr;
        // A line longer than the buffer: skip its rest.
        while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, maps)) {
        }
        if (!visit(mapping)) {
            break;
        }
    }
    std::fclose(maps);
    return true;
}

}  // namespace

std::vector<Mapping> processMappings() {
    std::vector<Mapping> mappings;
    forEachMapping([&mappings](const Mapping& mapping) {
        mappings.push_back(mapping);
        return true;
    });
    return mappings;
}

std::optional<Mapping> mappingOf(const void* address) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    std::optional<Mapping> found;
    forEachMapping([&found, at](const Mapping& mapping) {
        if (mapping.contains(at)) {
            found = mapping;
        }
        // Mappings come in ascending order, so once one starts above the address no later one can
        // hold it.
        return !found && mapping.start <= at;
    });
    return found;
}

}  // namespace pellora
