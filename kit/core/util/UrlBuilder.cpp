/*
 * Collects path and query as plain text and joins them to the base on demand. The number and C
 * string overloads convert their argument and end in the std::string ones. Slashes are tidied
 * late: pathAndQuery runs normalizePath first, and appending to the path clears the flag that lets
 * it return early.
 */
#include "core/util/UrlBuilder.h"

#include "core/util/TextUtil.h"

namespace pellora {

UrlBuilder::UrlBuilder() = default;

UrlBuilder& UrlBuilder::appendPath(const std::string& text) {
    path_ += text;
    pathNormalized_ = false;
    return *this;
}

UrlBuilder& UrlBuilder::appendPath(const char* text) {
    if (text != nullptr) {
        appendPath(std::string(text));
    }
    return *this;
}

UrlBuilder& UrlBuilder::appendPath(long long number) {
    return appendPath(pellora::toString(number));
}

UrlBuilder& UrlBuilder::addQuery(const std::string& name, const std::string& value) {
    query_ += query_.empty() ? '?' : '&';
    query_ += name;
    query_ += '=';
    query_ += value;
    return *this;
}

UrlBuilder& UrlBuilder::addQuery(const std::string& name, const char* value) {
    // A null value becomes "", so the parameter stays in the query as "name=".
    return addQuery(name, pellora::toString(value));
}

UrlBuilder& UrlBuilder::addQuery(const std::string& name, long value) {
    return addQuery(name, pellora::toString(value));
}

UrlBuilder& UrlBuilder::addQuery(const std::string& name, int value) {
    return addQuery(name, pellora::toString(value));
}

UrlBuilder& UrlBuilder::addQuery(const std::string& name, bool value) {
    return addQuery(name, pellora::toString(value));
}

UrlBuilder& UrlBuilder::addQuery(const std::string& name, long long value) {
    return addQuery(name, pellora::toString(value));
}

void UrlBuilder::normalizePath() {
    if (pathNormalized_) {
        return;
    }
    std::string collapsed;
    collapsed.reserve(path_.size());
    for (char c : path_) {
        // A slash is dropped when the last kept character is one: "//a///b/" becomes "/a/b/", and
        // the step below makes it "/a/b".
        if (c != '/' || collapsed.empty() || collapsed.back() != '/') {
            collapsed += c;
        }
    }
    if (!collapsed.empty() && collapsed.back() == '/') {
        collapsed.pop_back();
    }
    path_ = collapsed;
    pathNormalized_ = true;
}

std::string UrlBuilder::pathAndQuery() {
    normalizePath();
    // At most one leading slash is left here, so "a/b" and "/a/b" both give "/a/b", and an empty
    // path gives "/".
    const size_t skip = (!path_.empty() && path_.front() == '/') ? 1 : 0;
    return "/" + path_.substr(skip) + query_;
}

std::string UrlBuilder::toString() {
    // Works on a copy, so base stays as the user set it.
    std::string url = base;
    if (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url + pathAndQuery();
}

}  // namespace pellora
