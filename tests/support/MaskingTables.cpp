/*
 * Runs table rows through the masking function directly, or through a complete request dump
 * captured from the log. Expectations are non-fatal, so one bad row does not hide the rows after
 * it.
 */
#include "support/MaskingTables.h"

#include <gtest/gtest.h>

#include "core/logging/DumpMasking.h"
#include "core/logging/LogSettings.h"
#include "support/LogCapture.h"

namespace pellora::test {

void expectMasked(const std::vector<MaskedText>& rows) {
    for (const MaskedText& row : rows) {
        EXPECT_EQ(maskSecrets(row.text), row.masked) << row.text;
    }
}

void expectDumpedUrlLines(const char* method, const std::vector<DumpedUrl>& rows) {
    // One capture serves all rows and blocks are looked up by task id, so each row needs an id of
    // its own.
    LogCapture log;
    setLogThreshold(0);
    for (const DumpedUrl& row : rows) {
        ReqResDumper::Exchange exchange;
        exchange.url = row.url;
        exchange.methodName = method;
        exchange.status = 200;
        exchange.success = true;
        const std::string block = log.dumpInTask(row.task, exchange);
        EXPECT_NE(block.find(row.line), std::string::npos) << block;
    }
    // Leaves the threshold at 1, whatever it was before the call.
    setLogThreshold(1);
}

}  // namespace pellora::test
