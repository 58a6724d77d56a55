#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pellora {

class Request;

// The credentials one exchange with an object store carried, in each form in which a store sends
// them back: the value of every header a dump masks (one not known to be harmless), the key id and
// the signature inside such a value ("AWS id:signature"), and every value of the URL's query, as
// sent and decoded; each also as the blank-separated hex of its bytes, the form in which S3-style
// stores quote a string to sign. A store may echo a form with its characters that are no ASCII
// letters or digits escaped as JSON does ("\/", "\u002B") or percent-encoded ("%2F"), each
// character its own way, so each such character is matched in any of those spellings. Whatever
// form a store's answer has, it is shown only with all of them masked.
class SentCredentials {
public:
    // Shorter texts are not looked for: they would match ordinary words and numbers of an answer
    // ("true", a part number), and no credential is that short.
    static constexpr std::size_t kShortest = 6;

    SentCredentials() = default;
    // url as performed; headerLines as "name:value".
    SentCredentials(const std::string& url, const std::vector<std::string>& headerLines);
    // What the request sends: its URL and its header lines.
    static SentCredentials of(const Request& request);

    // Every occurrence of every form, in any spelling, becomes '#' over its whole length, the
    // text's length kept; occurrences that overlap are masked together.
    void maskIn(std::string& text) const;
    // The longest length of a form in its longest spelling: an occurrence that begins before a cut
    // of a text ends no further than this past the cut.
    std::size_t longestForm() const { return longest_; }
    bool empty() const { return forms_.empty(); }

private:
    void addValue(const std::string& value);
    void addHeaderValue(const std::string& value);
    void addForm(const std::string& form);

    std::vector<std::string> forms_;
    std::size_t longest_ = 0;
};

}  // namespace pellora
