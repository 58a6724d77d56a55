#pragma once

#include <vector>

// The two kinds of table the request dump's masking is tested with: texts and what the masking
// makes of them, and URLs with the "url:" line their dump must show.
namespace pellora::test {

struct MaskedText {
    const char* text;
    const char* masked;
};

// Each text comes out of maskSecrets as masked.
void expectMasked(const std::vector<MaskedText>& rows);

struct DumpedUrl {
    unsigned task;
    const char* url;
    const char* line;
};

// Each URL, dumped as a successful exchange of method in a task log of its own, leaves its line in
// the task's block.
void expectDumpedUrlLines(const char* method, const std::vector<DumpedUrl>& rows);

}  // namespace pellora::test
