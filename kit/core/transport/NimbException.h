#pragma once

#include <exception>
#include <functional>
#include <string>

namespace pellora {

// Root of the kit's errors. code is the answer's HTTP status, 0 when there is none; the three
// values code, result and message reach the caller's onFailed unchanged.
class NimbException : public std::exception {
public:
    explicit NimbException(const std::string& message, int code = 0);
    NimbException(const NimbException&) = default;
    NimbException& operator=(const NimbException&) = default;
    ~NimbException() override = default;

    const char* what() const noexcept override { return message_.c_str(); }
    virtual int getCode() const { return code_; }
    virtual int getCurlCode() const { return -1; }
    virtual bool isRetryable() const { return false; }
    virtual const char* getResult() const { return ""; }
    virtual bool isSocketTimeout() const { return false; }
    virtual bool isConnectTimeout() const { return false; }
    virtual bool isSocketException() const { return false; }
    virtual bool isConnectException() const { return false; }

    const std::string& getMessage() const { return message_; }

    using TextMask = std::function<std::string(const std::string&)>;
    // Passes the texts that reach onFailed (the message, and the result where there is one)
    // through mask; everything else stays. For the texts of an answer that may echo credentials.
    virtual void maskTexts(const TextMask& mask);

private:
    int code_;
    std::string message_;
};

// The answer is not JSON; the message is the answer's body.
class NimbJsonException : public NimbException {
public:
    explicit NimbJsonException(const std::string& message, int code = 0) : NimbException(message, code) {}
};

// The service answered with an error result or code.
class NimbResultException : public NimbException {
public:
    NimbResultException(const std::string& result, const std::string& message, int code);
    const char* getResult() const override { return result_.c_str(); }
    void maskTexts(const TextMask& mask) override;

private:
    std::string result_;
};

// A markup answer; the result is the error code found in it, or "". Retried only when it carries
// no code and the network is alive.
class NimbXmlException : public NimbResultException {
public:
    NimbXmlException(const std::string& result, const std::string& message, int code)
        : NimbResultException(result, message, code) {}
    bool isRetryable() const override;
};

// An HTML page (a gateway's or proxy's error page): retried while the network is alive.
class NimbHtmlException : public NimbResultException {
public:
    NimbHtmlException(const std::string& message, int code) : NimbResultException("", message, code) {}
    bool isRetryable() const override;
};

// A transport failure.
class NimbHttpException : public NimbException {
public:
    enum Kind {
        kNone = 0,
        kSocketTimeout = 1,
        kConnectTimeout = 2,
        kConnectFailure = 3,
        kSocketFailure = 4,
        kReceiveFailure = 5
    };

    NimbHttpException(int kind, int curlCode, int code, const std::string& message);

    int getKind() const { return kind_; }
    int getCurlCode() const override { return curlCode_; }
    bool isRetryable() const override;
    bool isSocketTimeout() const override { return kind_ == kSocketTimeout; }
    bool isConnectTimeout() const override { return kind_ == kConnectTimeout; }
    bool isSocketException() const override { return kind_ == kSocketFailure; }
    bool isConnectException() const override { return kind_ == kConnectFailure; }

private:
    int kind_;
    int curlCode_;
};

}  // namespace pellora
