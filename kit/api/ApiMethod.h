#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/ServiceApi.h"
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/sign/SignReqBuilder.h"
#include "core/task/ApiTaskJsonResult.h"
#include "core/task/ApiTaskResultFromJson.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/JsonFieldParsers.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"

namespace pellora {

// The addresses a request may try: its host's own two candidates, or the host's address list.
enum class Addresses { kHost, kAddressList };

inline Addresses addressesFor(bool useIpList) {
    return useIpList ? Addresses::kAddressList : Addresses::kHost;
}

// The request methods as the API methods name them: call(&session, kGet).
constexpr int kGet = SignReqBuilder::kGet;
constexpr int kPut = SignReqBuilder::kPut;
constexpr int kPost = SignReqBuilder::kPost;
constexpr int kDelete = SignReqBuilder::kDelete;

// The name of the header that carries a plain session id.
constexpr char kSessionHeaderName[] = "JOV-Sid";

// One API call in the making: it owns the builder until the call ends, so nothing leaks when
// filling or building throws, and the adapter it makes goes straight to the task. A method reads
//
//     call(kGet).path("/api/v3/authed/users").query("ssid", ticket)
//         .submitRecord(std::move(callback), Addresses::kAddressList);
//
// Caller texts never change which resource a request reaches: an id becomes one path segment; the
// ids "." and ".." are refused, and so is an empty id unless it ends a read's path that holds no
// other id (which then names the collection); every query value is encoded like a segment; header
// and cookie values cannot start a new line or cookie. In segments and query values letters,
// digits, '-', '_' and '=' pass unchanged, every other byte is percent-encoded (urlEncodeComponent).
class ApiMethod {
public:
    ApiMethod(ServiceApi& api, std::unique_ptr<SignReqBuilder> builder, int methodCode);
    ApiMethod(ApiMethod&& other) noexcept;
    ~ApiMethod();
    ApiMethod(const ApiMethod&) = delete;
    ApiMethod& operator=(const ApiMethod&) = delete;
    ApiMethod& operator=(ApiMethod&&) = delete;

    // For the setters ApiMethod has no shorthand for (JSON arrays).
    SignReqBuilder& builder() { return *builder_; }
    int methodCode() const { return methodCode_; }

    // A fixed piece of the path, as written.
    ApiMethod& path(const char* literal);
    // One path segment holding an id, percent-encoded, so '/', '?', '#' or ';' stay inside it. The
    // ids "." and ".." are refused (NimbException): normalising servers read them as path steps. An
    // empty id (a null text counts as empty) is refused for a PUT, POST or DELETE, which would reach
    // the whole collection. A read leaves it out only as the path's last part with no id before it,
    // as the service's collection; where more path follows it, the next piece would take the id's
    // place, and after another id the read would reach that item's list: both are refused.
    ApiMethod& segment(const std::string& id);
    ApiMethod& segment(const char* id);
    ApiMethod& segment(long long id);
    // An id the service takes as a number, as one segment in decimal; refused like jsonId.
    ApiMethod& numberSegment(const std::string& name, const std::string& id);
    // Two ids as one segment, first + "/" + second percent-encoded together, so the '/' goes out as
    // %2f; "." and ".." are refused as either id. A PUT, POST or DELETE with either id empty is
    // refused; a read with one empty sends the segment as it is, but only as the path's last part.
    ApiMethod& segmentPair(const std::string& first, const std::string& second);
    // The session id enciphered under the builder's secret key, without line feeds, as one
    // segment. An empty session id is refused for a PUT, POST or DELETE.
    ApiMethod& encipheredSession(const std::string& sessionId);

    // Encoded whatever the type; an empty std::string or a null pointer is left out.
    ApiMethod& query(const std::string& name, const std::string& value);
    ApiMethod& query(const std::string& name, const char* value);
    ApiMethod& query(const std::string& name, long long value);
    ApiMethod& query(const std::string& name, const long long* value);
    ApiMethod& query(const std::string& name, long value);
    ApiMethod& query(const std::string& name, int value);
    ApiMethod& query(const std::string& name, bool value);
    // Percent-encoded and sent also when empty ("name="), for a member the service always expects.
    ApiMethod& queryEvenEmpty(const std::string& name, const std::string& value);
    // The id of the one item a change applies to, percent-encoded. Left out when empty for a read; a
    // PUT, POST or DELETE with an empty id is refused, as it would apply to every item.
    ApiMethod& queryItemId(const std::string& name, const std::string& id);
    // The texts, each encoded, joined with ',' as one value (the commas stay), left out when that
    // is empty. A text holding ',' is refused (NimbException): it would add items of its own.
    ApiMethod& queryJoined(const std::string& name, const std::vector<std::string>& texts);

    // One body member by the builder's rules (empty std::string and null pointer left out).
    template <typename V>
    ApiMethod& json(const std::string& name, const V& value) {
        // Any other pointer would turn into a JSON true.
        static_assert(!std::is_pointer_v<V> || std::is_same_v<V, const char*> || std::is_same_v<V, char*>,
                      "a pointer member needs an overload of its own");
        builder_->addJson(name, value);
        return *this;
    }
    // A JSON number; left out for a null pointer.
    ApiMethod& json(const std::string& name, const long long* value);
    // Arrays, sent also when empty; the pointer form is left out for a null pointer.
    ApiMethod& jsonArray(const std::string& name, const std::vector<long long>& values);
    ApiMethod& jsonArray(const std::string& name, const std::vector<std::string>* values);
    ApiMethod& jsonArray(const std::string& name, const std::vector<long long>* values);
    // [{key: value}, ...] in order; left out for an empty vector.
    ApiMethod& jsonObjectArray(const std::string& name, const char* key,
                               const std::vector<std::string>& values);
    // The ids joined with ',' as one text member, left out when that is empty. An id holding ',' is
    // refused (NimbException): it would smuggle further ids into the request.
    ApiMethod& jsonJoined(const std::string& name, const std::vector<std::string>& ids);

    // Ids the service takes as numbers. The text must be a decimal integer that fits 64 bits, else
    // the call is refused (NimbException) before anything is sent: a prefix of the text, or 0, would
    // name another object. An empty id is refused as well, except a parent id, whose empty text
    // names the root and goes out as 0.
    ApiMethod& jsonId(const std::string& name, const std::string& id);
    // Left out for a null pointer.
    ApiMethod& jsonId(const std::string& name, const char* id);
    ApiMethod& jsonParentId(const std::string& name, const std::string& id);
    // An array of numbers, one per id in order; sent also when empty.
    ApiMethod& jsonIds(const std::string& name, const std::vector<std::string>& ids);
    // A query value in decimal; left out for a null pointer.
    ApiMethod& queryId(const std::string& name, const char* id);

    // Refused (NimbException) when the value holds a line break.
    ApiMethod& header(const std::string& name, const std::string& value);
    ApiMethod& header(const std::string& name, const char* value);
    // Refused when the value holds a line break or ';'.
    ApiMethod& cookie(const std::string& name, const std::string& value);
    // The session id in its plain forms.
    ApiMethod& sessionHeader(const std::string& sessionId) { return header(kSessionHeaderName, sessionId); }
    ApiMethod& sessionCookie(const std::string& sessionId) { return cookie("jov_sid", sessionId); }
    ApiMethod& sessionMember(const std::string& sessionId) { return json("jov_sid", sessionId); }

    // Builds the request and hands it with the adapter to a task of the client's kind.
    void submit(std::unique_ptr<ApiSignRequest::Listener> adapter, Addresses addresses, int collectFlags = 0);

    // One submit per result kind.
    void submitVoid(std::weak_ptr<INimbCallbackVoid> callback, Addresses addresses = Addresses::kHost) {
        submit(std::make_unique<ApiTaskResultVoid>(std::move(callback)), addresses);
    }
    // T::fromJsonObject(answer).
    template <typename T>
    void submitRecord(std::weak_ptr<INimbCallback<T>> callback, Addresses addresses = Addresses::kHost) {
        submit(std::make_unique<ApiTaskResultFromJson<T>>(std::move(callback)), addresses);
    }
    // A list or map read by the tag Tag.
    template <typename Tag, typename V>
    void submitRecords(std::weak_ptr<INimbCallback<V>> callback, Addresses addresses = Addresses::kHost) {
        submit(std::make_unique<ApiTaskResultFromJsons<Tag, V>>(std::move(callback)), addresses);
    }
    // T::fromJsonObject(answer, argument).
    template <typename T, typename A>
    void submitRecordArg(std::weak_ptr<INimbCallback<T>> callback, A argument,
                         Addresses addresses = Addresses::kHost) {
        submit(std::make_unique<ApiTaskResultFromJsonArg<T, A>>(std::move(callback), std::move(argument)),
               addresses);
    }
    // Whether the member, read as text, equals expected.
    void submitEquals(std::weak_ptr<INimbCallback<bool>> callback, const char* member,
                      const std::string& expected, Addresses addresses = Addresses::kHost) {
        using Parser = JsonEQParser<std::string>;
        submit(std::make_unique<ApiTaskJsonResult<bool, Parser>>(std::move(callback),
                                                                 Parser(getJsonAsString, member, expected)),
               addresses);
    }
    // One member read as text (getJsonAsString unless another getter is given).
    void submitText(std::weak_ptr<INimbCallback<std::string>> callback, const char* member,
                    Addresses addresses = Addresses::kHost,
                    JsonResultParser<std::string>::Getter getter = getJsonAsString) {
        using Parser = JsonResultParser<std::string>;
        submit(std::make_unique<ApiTaskJsonResult<std::string, Parser>>(std::move(callback),
                                                                        Parser(std::move(getter), member)),
               addresses);
    }
    // One member read as text that must not be empty: the address a method exists to return, for
    // example. An answer without it is a failure, onFailed(200, "", answer).
    void submitNonEmptyText(std::weak_ptr<INimbCallback<std::string>> callback, const char* member,
                            Addresses addresses = Addresses::kHost);
    // A value made by a parser of the method's own; whatever it throws reaches onFailed(200, "", answer).
    template <typename T, typename Parser>
    void submitParsed(std::weak_ptr<INimbCallback<T>> callback, Parser parser,
                      Addresses addresses = Addresses::kHost) {
        submit(std::make_unique<ApiTaskJsonResult<T, Parser>>(std::move(callback), std::move(parser)),
               addresses);
    }
    // One numeric member, 0 when absent.
    void submitInt64(std::weak_ptr<INimbCallback<long long>> callback, const char* member,
                     Addresses addresses = Addresses::kHost) {
        using Parser = JsonResultDefValParser<long long>;
        submit(std::make_unique<ApiTaskJsonResult<long long, Parser>>(std::move(callback),
                                                                      Parser(getJsonInt64Or, member)),
               addresses);
    }

    // Sends on the calling thread; answer holds the checked answer. Throws the request's failure.
    void sendSync(JsonQtDocument& answer, Addresses addresses = Addresses::kHost);
    // Sends on the calling thread and reads the answer with parser. Whatever the parser throws
    // leaves as NimbJsonException (code 0) carrying unreadableAnswerText(answer), so that a caller
    // sees only the kit's exceptions.
    template <typename T, typename Parser>
    T sendSyncParsed(Parser parser, Addresses addresses = Addresses::kHost) {
        JsonQtDocument answer;
        sendSync(answer, addresses);
        try {
            return parser(answer.root());
        } catch (...) {
            throwUnreadable(answer.root());
        }
    }
    // T::fromJsonObject(answer).
    template <typename T>
    T sendSyncRecord(Addresses addresses = Addresses::kHost) {
        return sendSyncParsed<T>(FromJsonObject<T>(), addresses);
    }
    // T::fromJsonObject(answer, argument).
    template <typename T, typename A>
    T sendSyncRecordArg(A argument, Addresses addresses = Addresses::kHost) {
        return sendSyncParsed<T>(FromJsonObjectArg<T, A>(std::move(argument)), addresses);
    }

private:
    // Throws for methods that write to one item.
    void refuseEmptyId() const;
    // A path without its empty id names the collection: refused for a change, and after another id,
    // where a read would reach that item's list.
    void refuseEmptyIdUnlessCollection() const;
    // Throws once an empty id ended the path.
    void refuseAfterEndedPath() const;
    // Appends "/" + the encoded segment, counting it as an id.
    void appendIdSegment(const std::string& encoded);
    // The value as a query value; left out when empty.
    void addEncodedQuery(const std::string& name, const std::string& value);
    // The number an id text names; throws when it names none.
    static long long idNumber(const std::string& name, const std::string& id);
    // The texts joined with ','; throws when one of them holds ','.
    static std::string joined(const std::string& name, const std::vector<std::string>& texts);
    static void refuseCommas(const std::string& name, const std::vector<std::string>& texts);
    [[noreturn]] static void throwUnreadable(const JsonQtValue& answer);

    ServiceApi& api_;
    std::unique_ptr<SignReqBuilder> builder_;
    int methodCode_;
    int pathIds_ = 0;         // ids in the path so far
    bool pathEnded_ = false;  // a read's empty id ended the path: nothing may follow it
};

}  // namespace pellora
