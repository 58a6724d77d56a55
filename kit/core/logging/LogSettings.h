#pragma once

namespace pellora {

// A finished task's log block is written when its highest line level reaches the threshold:
// 0 writes every block, 1 (the default) only blocks with a failure line, 255 none.
void setLogThreshold(int threshold);
int getLogThreshold();

// Installs the default log writer and request-dump handler.
void initLogging();

}  // namespace pellora
