#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pellora {

// One mapping of the process's address space, as /proc/self/maps lists it.
struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    int protection = 0;  // PROT_READ, PROT_WRITE, PROT_EXEC
    bool heap = false;
    bool stack = false;

    bool contains(uintptr_t address) const { return address >= start && address < end; }
};

// The process's mappings in address order; empty when the map cannot be read.
std::vector<Mapping> processMappings();

// The mapping that holds address; none when it is unmapped.
std::optional<Mapping> mappingOf(const void* address);

}  // namespace pellora
