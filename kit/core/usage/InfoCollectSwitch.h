#pragma once

namespace pellora {

// Whether usage events are sent (on until the host switches them off).
void setInfoCollectSend(bool send);
bool isInfoCollectSend();

}  // namespace pellora
