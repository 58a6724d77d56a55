#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

// One usage event kept for a later resend: its name and its text fields.
class PELLORA_EXPORT NimbInfoCollectBean {
public:
    NimbInfoCollectBean();
    NimbInfoCollectBean(const std::string& event, const std::vector<std::string>& fields);
    NimbInfoCollectBean(const NimbInfoCollectBean& other);
    NimbInfoCollectBean& operator=(const NimbInfoCollectBean& other);
    ~NimbInfoCollectBean();

    std::string event;
    std::vector<std::string> fields;
};

}  // namespace pellora
