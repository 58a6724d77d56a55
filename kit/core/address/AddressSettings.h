#pragma once

#include <string>

namespace pellora {

// Folder of the per-host address cache files (ends with '/'); follows the configuration's work
// folder. Read and written under its own lock.
void setHostCacheFolder(const std::string& folder);
std::string getHostCacheFolder();

// Whether requests take retry candidates from the per-host address lists (on by default). Off,
// every request goes only to its own host name.
void setHttpDnsEnabled(bool enabled);
bool isHttpDnsEnabled();

}  // namespace pellora
