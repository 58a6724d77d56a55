#pragma once

namespace pellora {

// The host's switch of usage events (on until switched off): the send flag of the process-wide
// usage-event sender.
void setInfoCollectSend(bool send);
bool isInfoCollectSend();

}  // namespace pellora
