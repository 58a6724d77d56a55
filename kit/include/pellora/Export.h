#pragma once

// The kit is built with hidden symbol visibility; only what is marked here is part of the
// library's exported surface.
#define PELLORA_EXPORT __attribute__((visibility("default")))
