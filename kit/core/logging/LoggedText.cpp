#include "core/logging/LoggedText.h"

#include "core/logging/DumpMasking.h"
#include "core/util/Constants.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string loggedText(const std::string& text) {
    if (text.size() <= kLoggedTextBytes) {
        return maskSecrets(text);
    }
    size_t cut = kLoggedTextBytes;
    while (cut > 0 && isUtf8Continuation(text[cut])) {
        --cut;
    }
    // A secret whose value the cut ends is masked to the end of the head.
    return maskSecrets(text.substr(0, cut)) + kNewLine + "(cut: the first " + toString(cut) + " of " +
           toString(text.size()) + " bytes shown)";
}

}  // namespace pellora
