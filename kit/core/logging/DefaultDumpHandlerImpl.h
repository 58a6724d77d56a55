#pragma once

#include "core/logging/ReqResDumper.h"

namespace pellora {

// Writes every exchange into the running task's log: a short form for a success; for a failure
// (at failure level, so the task's block reaches the file) also the sent headers, the request
// body, the answer's headers and body and libcurl's own report. Credentials are masked throughout.
// A success's lines are made only if its task's block is written.
class DefaultDumpHandlerImpl : public ReqResDumper::IDumpHandler {
public:
    void dump(const ReqResDumper::Exchange& exchange) override;
    void dumpOwned(ReqResDumper::Exchange&& exchange) override;
    // The short form of a success shows none of them.
    bool wantsDetails(bool success) const override;
};

// Installs a DefaultDumpHandlerImpl as the process's dump handler.
void installDefaultDumpHandler();

}  // namespace pellora
