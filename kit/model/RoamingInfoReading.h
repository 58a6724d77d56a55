#pragma once

namespace pellora {

class JsonQtValue;
class RoamingInfo;

// Reads every field of a roaming record but "result" from the value itself, in the service's
// order: the first member that fails ends the reading. The V1 record reads them from its
// "roaminginfo" wrapper, the V3 record from the answer.
void readRoamingFields(const JsonQtValue& json, RoamingInfo& info);

}  // namespace pellora
