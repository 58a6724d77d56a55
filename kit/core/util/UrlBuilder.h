#pragma once

#include <string>

namespace pellora {

// Assembles base + path + query. Nothing is escaped here: callers escape values with urlEncode.
class UrlBuilder {
public:
    UrlBuilder();

    // Scheme, host and any fixed leading path; set directly by the user.
    std::string base;

    UrlBuilder& appendPath(const std::string& text);
    // A null text is ignored.
    UrlBuilder& appendPath(const char* text);
    UrlBuilder& appendPath(long long number);

    // Appends "?name=value" to an empty query, else "&name=value".
    UrlBuilder& addQuery(const std::string& name, const std::string& value);
    UrlBuilder& addQuery(const std::string& name, const char* value);
    UrlBuilder& addQuery(const std::string& name, long value);
    UrlBuilder& addQuery(const std::string& name, int value);
    UrlBuilder& addQuery(const std::string& name, bool value);
    UrlBuilder& addQuery(const std::string& name, long long value);

    // Collapses every run of '/' and drops one trailing '/'; done once until the path changes.
    void normalizePath();
    // "/" + the normalised path without its leading '/' + the query.
    std::string pathAndQuery();
    // The base without one trailing '/' + pathAndQuery().
    std::string toString();

    const std::string& getPath() const { return path_; }
    const std::string& getQuery() const { return query_; }

private:
    std::string path_;
    std::string query_;
    bool pathNormalized_ = false;
};

}  // namespace pellora
