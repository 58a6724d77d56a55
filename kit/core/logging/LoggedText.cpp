#include "core/logging/LoggedText.h"

#include <algorithm>

#include "core/logging/DumpMasking.h"
#include "core/logging/SentCredentials.h"
#include "core/util/Constants.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where a text longer than limit is cut: at limit, or before the letter that limit would split.
size_t cutPosition(const std::string& text, size_t limit) {
    size_t cut = limit;
    while (cut > 0 && isUtf8Continuation(text[cut])) {
        --cut;
    }
    return cut;
}

std::string cutNote(size_t shown, size_t whole) {
    return std::string(kNewLine) + "(cut: the first " + toString(static_cast<unsigned long long>(shown)) +
           " of " + toString(static_cast<unsigned long long>(whole)) + " bytes shown)";
}

}  // namespace

std::string loggedText(const std::string& text) {
    if (text.size() <= kLoggedTextBytes) {
        return maskSecrets(text);
    }
    const size_t cut = cutPosition(text, kLoggedTextBytes);
    // A secret whose value the cut ends is masked to the end of the head.
    return maskSecrets(text.substr(0, cut)) + cutNote(cut, text.size());
}

std::string shownStoreAnswer(const std::string& text, const SentCredentials& sent) {
    const bool cutShort = text.size() > kStoreAnswerBytes;
    const size_t cut = cutShort ? cutPosition(text, kStoreAnswerBytes) : text.size();
    // The credentials are looked for a credential's length past the cut too: one that the cut ends
    // is masked whole before the rest is dropped.
    std::string head = text.substr(0, std::min(text.size(), cut + sent.longestForm()));
    sent.maskIn(head);
    head.resize(cut);
    std::string shown = maskSecrets(storeErrorSummary(head));
    maskAllQueryValues(shown);
    return cutShort ? shown + cutNote(cut, text.size()) : shown;
}

}  // namespace pellora
