#pragma once

#include <string>

namespace pellora {

class JsonQtValue;

// The object name the TQ7 store gave a single upload: text "newfilename", "" when absent.
std::string readNewFileName(const JsonQtValue& answer);

}  // namespace pellora
