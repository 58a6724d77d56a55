/*
 * Runs tables of log text through the masking functions and compares each result with the exact
 * expected string. Header lines go through maskHeaderLine, which returns a new string, while
 * removePasswordField and maskSecretValues change the text they are given. Masking puts one # for
 * each hidden byte, so lengths survive; removal of a password member shortens the text. The
 * Authorization test also depends on the process-wide NimbConfig, which it sets up and clears
 * again.
 */
#include "core/logging/DumpMasking.h"

#include <gtest/gtest.h>

#include <string>

#include "core/config/NimbConfig.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

TEST(DumpMasking, HeaderValuesThatCarryCredentialsAreMaskedKeepingTheirLength) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // Where a header is masked whole, a blank after the colon counts as part of the value: "
    // someone" is eight bytes and gives eight marks. Cookie headers are split at their separators
    // instead, so blanks and names stay, and an attribute such as Path has its value masked like
    // any other. A colon alone does not make a header, as the request line with a URL shows, and a
    // line that begins with a colon has no name to judge.
    const Case cases[] = {
        // The session keeps its last ten characters, only when it is longer; a short one is masked whole.
        {"JOV-Sid:0123456789abcdefghij", "JOV-Sid:##########abcdefghij"},
        {"JOV-Sid:0123456789a", "JOV-Sid:#123456789a"},
        {"JOV-Sid:0123456789", "JOV-Sid:##########"},
        {"jov-sid:short", "jov-sid:#####"},
        // Cookie names stay readable.
        {"cookie:a=1;wps_sid=V02S;", "cookie:a=#;wps_sid=####;"},
        {"Cookie: uid=42; token=abc", "Cookie: uid=##; token=###"},
        {"Set-Cookie: sid=xyz; Path=/", "Set-Cookie: sid=###; Path=#"},
        // One row per word that marks a credential.
        {"x-amz-security-token:FQoGZXIvYXdz", "x-amz-security-token:############"},
        {"X-Api-Key:k-1", "X-Api-Key:###"},
        {"X-Session-Id:s-1", "X-Session-Id:###"},
        {"X-Client-Secret:s", "X-Client-Secret:#"},
        {"X-Upload-Signature:sig", "X-Upload-Signature:###"},
        {"X-Sid:s-2", "X-Sid:###"},
        {"X-Ticket:t-3", "X-Ticket:###"},
        {"Proxy-Authorization:Basic a2l0OnMzY3JldA==", "Proxy-Authorization:######################"},
        // Only headers known to be harmless stay readable; any other is masked.
        {"X-Custom:value", "X-Custom:#####"},
        {"x-oss-meta-owner: someone", "x-oss-meta-owner:########"},
        {"Content-Type:application/json", "Content-Type:application/json"},
        {"Device-Id:device-0042", "Device-Id:device-0042"},
        {"Device-Name:desk", "Device-Name:desk"},
        {"User-Agent:dovi/11.2.0 (linux-x64;U;zh-CN)", "User-Agent:dovi/11.2.0 (linux-x64;U;zh-CN)"},
        {"Host: 127.0.0.1:8443", "Host: 127.0.0.1:8443"},
        {"content-length: 42", "content-length: 42"},
        // Lines that are no header, and lines without a value, stay.
        {"POST /api/signin HTTP/2", "POST /api/signin HTTP/2"},
        {"GET http://h.pellora.test:80/x HTTP/1.1", "GET http://h.pellora.test:80/x HTTP/1.1"},
        {"HTTP/2 302", "HTTP/2 302"},
        {"JOV-Sid:", "JOV-Sid:"},
        {":value", ":value"},
    };
    for (const Case& c : cases) {
        // The second argument is the reveal flag, which the Authorization test tries both ways.
        const std::string masked = maskHeaderLine(c.line, false);
        EXPECT_EQ(masked, c.expected) << c.line;
        // Also guards the table itself, since an expected string with a wrong number of marks
        // fails here.
        EXPECT_EQ(masked.size(), std::string(c.line).size()) << c.line;
    }
}

TEST(DumpMasking, AuthorizationShowsAtMostTheAccessIdOfASignedValue) {
    // Two ids are configured, one for HTTP-DNS and one for the application, so that the values in
    // the second loop have something to match.
    test::TestDeployment deployment(test::TestDeployment::Entries{{"httpdns/app_id", "dns-app-77"}});
    NimbConfig::instance().setAccessKey("app-id-0123456789", "app-secret");
    const std::string signedValue = "JOV-2:session-access-id-42:c2lnbmF0dXJl";
    for (bool reveal : {false, true}) {
        const std::string masked = maskHeaderLine("Authorization:" + signedValue, reveal);
        // The 14 is the length of "Authorization:" with its colon.
        EXPECT_EQ(masked.size(), signedValue.size() + 14);
        EXPECT_EQ(masked.find("c2lnbmF0dXJl"), std::string::npos) << "the signature never shows";
        // These are the last ten characters of the 20 character access id, and they show with
        // either flag.
        EXPECT_NE(masked.find("cess-id-42"), std::string::npos) << masked;
        // The whole id must be found exactly when reveal is true.
        EXPECT_EQ(masked.find("session-access-id-42") != std::string::npos, reveal) << masked;
    }
    // The application's own pair, the HTTP-DNS id and values that are not signed are masked whole.
    for (const std::string value :
         {"JOV-2:app-id-0123456789:c2ln", "JOV-2:dns-app-77-000000:c2ln", "Bearer abc.def", "secret-only"}) {
        // Reveal makes no difference for these values. The second one merely starts with the
        // configured HTTP-DNS id and goes on with -000000, and it is masked all the same.
        for (bool reveal : {false, true}) {
            EXPECT_EQ(maskHeaderLine("Authorization:" + value, reveal),
                      "Authorization:" + std::string(value.size(), '#'));
        }
    }
    // NimbConfig is one shared instance, so the key would otherwise stay set for later tests.
    NimbConfig::instance().setAccessKey("", "");
}

TEST(DumpMasking, EveryPasswordMemberIsRemovedWholly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The member goes with its name and value, but the commas around it stay, so the result is for
    // reading and need not be valid JSON. An escaped quote does not end the value: in p\"1 the
    // removal runs on to the real closing quote. JSON held inside a string is handled with its
    // escaped quotes. The name must match as a whole, in upper or lower case, so passwords and
    // mypassword are kept.
    const Case cases[] = {
        {R"({"account":"a","password":"p1","encrypt":true})", R"({"account":"a",,"encrypt":true})"},
        {R"({"password":"p\"1","x":{"Password":"p2"}})", R"({,"x":{}})"},
        {R"({"password" : "spaced", "n": 1})", R"({, "n": 1})"},
        {R"({"password":12345})", R"({})"},
        {R"({"data":"{\"password\":\"inner\",\"k\":1}"})", R"({"data":"{,\"k\":1}"})"},
        {R"({"passwords":"kept","mypassword":"kept"})", R"({"passwords":"kept","mypassword":"kept"})"},
        {"no json here: password", "no json here: password"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, because the function edits its argument.
        std::string text = c.text;
        removePasswordField(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(DumpMasking, SecretMembersAndQueryParametersAreMasked) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Quotes around a string value stay and its content is overwritten; a bare number is
    // overwritten digit by digit, so 123456 becomes six marks. A secret name that holds an object,
    // such as uptoken, is left open and the members inside are judged one by one. In a query the
    // value ends at & or at the fragment's #, and percent escapes count as written: k%2b1 gives
    // five marks. A password in a query is masked, whereas as a JSON member it is removed by the
    // other function.
    const Case cases[] = {
        {R"({"access_token":"at-1","refresh_token":"rt-22","name":"n"})",
         R"({"access_token":"####","refresh_token":"#####","name":"n"})"},
        {R"({"mac_key":"mk","appkey":"ak","smscode":123456,"chkcode":"c","secure_key":"sk"})",
         R"({"mac_key":"##","appkey":"##","smscode":######,"chkcode":"#","secure_key":"##"})"},
        {R"({"uptoken":{"token":"t-1"},"signature":"s","jov_sid":"j"})",
         R"({"uptoken":{"token":"###"},"signature":"#","jov_sid":"#"})"},
        {R"({"Token":"case does not matter"})", R"({"Token":"####################"})"},
        // Store credentials in an upload authorisation; the URL stays readable.
        {R"({"uptoken":{"accesskey":"AK1","secretkey":"sk/2+","sessiontoken":"st-3","bucket":"b"}})",
         R"({"uptoken":{"accesskey":"###","secretkey":"#####","sessiontoken":"####","bucket":"b"}})"},
        {R"({"put_auth":{"upload_url":"https://s.test/b/k","authorization":"TQ7 a:sig","date":"d"}})",
         R"({"put_auth":{"upload_url":"https://s.test/b/k","authorization":"#########","date":"d"}})"},
        {R"({"payload":"{\"token\":\"inner-t\"}"})", R"({"payload":"{\"token\":\"#######\"}"})"},
        {"https://h/api/x?token=abc&name=n&signature=s1#frag",
         "https://h/api/x?token=###&name=n&signature=##"
         "#frag"},
        {"https://h/api/signin?access_token=zz", "https://h/api/signin?access_token=##"},
        {"password=p1&account=a", "password=##&account=a"},
        {"mytoken=kept&tokens=kept", "mytoken=kept&tokens=kept"},
        // An OAuth code is a secret in a query; a "code" member is an answer's error code.
        {"https://h/oauthapi/token?grant_type=authorization_code&appid=a&appkey=k%2b1&code=c-9",
         "https://h/oauthapi/token?grant_type=authorization_code&appid=a&appkey=#####&code=###"},
        {"https://h/x?Code=c&errcode=5&codes=6", "https://h/x?Code=#&errcode=5&codes=6"},
        {R"({"code":403,"msg":"code=x"})", R"({"code":403,"msg":"code=x"})"},
        // The session's secret and the sign-in ticket of a sign-in answer, a store's credentials,
        // a link's share id.
        {R"({"secretkey":"sk-1","ssid":"t-22","jov_sid":"j"})",
         R"({"secretkey":"####","ssid":"####","jov_sid":"#"})"},
        {R"({"accessid":"AK-7","secretkey":"sk-1","userid":"u-1"})",
         R"({"accessid":"####","secretkey":"####","userid":"u-1"})"},
        {"https://h/x?accessid=AK-7&n=1", "https://h/x?accessid=####&n=1"},
        {R"({"accesskey":"AK","secretkey":"SK","sessiontoken":"ST","key":"a/b.txt"})",
         R"({"accesskey":"##","secretkey":"##","sessiontoken":"##","key":"a/b.txt"})"},
        {R"({"authorization":"UpToken a:b","secret_key":"s","secret":1,"ticket":"t"})",
         R"({"authorization":"###########","secret_key":"#","secret":#,"ticket":"#"})"},
        {R"({"sid":"share-1","fname":"a.docx"})", R"({"sid":"#######","fname":"a.docx"})"},
        {"https://h/api/v3/authed/users?ssid=t-1&from=pc", "https://h/api/v3/authed/users?ssid=###&from=pc"},
        {"https://h/l?sid=s-1&ssid=t-2", "https://h/l?sid=###&ssid=###"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        maskSecretValues(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// The first argument is what is looked for and the second is the text. An empty search string is
// found in any text, and one longer than the text is not found.
TEST(DumpMasking, ContainsNoCase) {
    EXPECT_TRUE(containsNoCase("InvalidAccessId", R"({"result":"invalidaccessid"})"));
    EXPECT_TRUE(containsNoCase("", "x"));
    EXPECT_FALSE(containsNoCase("InvalidAccessId", "InvalidAccess"));
}

}  // namespace
}  // namespace pellora
