#pragma once

#include <string>

namespace pellora {

// Folder of the per-host address cache files; follows the configuration's work folder.
void setHostCacheFolder(const std::string& folder);
std::string getHostCacheFolder();

// Whether requests take retry candidates from the per-host address lists (on by default).
void setHttpDnsEnabled(bool enabled);
bool isHttpDnsEnabled();

}  // namespace pellora
