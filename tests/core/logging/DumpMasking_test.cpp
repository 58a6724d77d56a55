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
    const Case cases[] = {
        // The session keeps its last ten characters; a short one is masked whole.
        {"JOV-Sid:0123456789abcdefghij", "JOV-Sid:##########abcdefghij"},
        {"jov-sid:short", "jov-sid:#####"},
        // Cookie names stay readable.
        {"cookie:a=1;wps_sid=V02S;", "cookie:a=#;wps_sid=####;"},
        {"Cookie: uid=42; token=abc", "Cookie: uid=##; token=###"},
        {"Set-Cookie: sid=xyz; Path=/", "Set-Cookie: sid=###; Path=#"},
        {"x-amz-security-token:FQoGZXIvYXdz", "x-amz-security-token:############"},
        {"X-Api-Key:k-1", "X-Api-Key:###"},
        {"X-Session-Id:s-1", "X-Session-Id:###"},
        {"X-Client-Secret:s", "X-Client-Secret:#"},
        {"X-Upload-Signature:sig", "X-Upload-Signature:###"},
        // Harmless headers and lines without a value stay.
        {"Content-Type:application/json", "Content-Type:application/json"},
        {"Device-Id:device-0042", "Device-Id:device-0042"},
        {"POST /api/signin HTTP/2", "POST /api/signin HTTP/2"},
        {"JOV-Sid:", "JOV-Sid:"},
        {":value", ":value"},
    };
    for (const Case& c : cases) {
        const std::string masked = maskHeaderLine(c.line, false);
        EXPECT_EQ(masked, c.expected) << c.line;
        EXPECT_EQ(masked.size(), std::string(c.line).size()) << c.line;
    }
}

TEST(DumpMasking, AuthorizationShowsAtMostTheAccessIdOfASignedValue) {
    test::TestDeployment deployment(test::TestDeployment::Entries{{"httpdns/app_id", "dns-app-77"}});
    NimbConfig::instance().setAccessKey("app-id-0123456789", "app-secret");
    const std::string signedValue = "JOV-2:session-access-id-42:c2lnbmF0dXJl";
    for (bool reveal : {false, true}) {
        const std::string masked = maskHeaderLine("Authorization:" + signedValue, reveal);
        EXPECT_EQ(masked.size(), signedValue.size() + 14);
        EXPECT_EQ(masked.find("c2lnbmF0dXJl"), std::string::npos) << "the signature never shows";
        EXPECT_NE(masked.find("cess-id-42"), std::string::npos) << masked;
        EXPECT_EQ(masked.find("session-access-id-42") != std::string::npos, reveal) << masked;
    }
    // The application's own pair, the HTTP-DNS id and values that are not signed are masked whole.
    for (const std::string value :
         {"JOV-2:app-id-0123456789:c2ln", "JOV-2:dns-app-77-000000:c2ln", "Bearer abc.def", "secret-only"}) {
        for (bool reveal : {false, true}) {
            EXPECT_EQ(maskHeaderLine("Authorization:" + value, reveal),
                      "Authorization:" + std::string(value.size(), '#'));
        }
    }
    NimbConfig::instance().setAccessKey("", "");
}

TEST(DumpMasking, EveryPasswordMemberIsRemovedWholly) {
    struct Case {
        const char* text;
        const char* expected;
    };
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
    const Case cases[] = {
        {R"({"access_token":"at-1","refresh_token":"rt-22","name":"n"})",
         R"({"access_token":"####","refresh_token":"#####","name":"n"})"},
        {R"({"mac_key":"mk","appkey":"ak","smscode":123456,"chkcode":"c","secure_key":"sk"})",
         R"({"mac_key":"##","appkey":"##","smscode":######,"chkcode":"#","secure_key":"##"})"},
        {R"({"uptoken":{"token":"t-1"},"signature":"s","jov_sid":"j"})",
         R"({"uptoken":{"token":"###"},"signature":"#","jov_sid":"#"})"},
        {R"({"Token":"case does not matter"})", R"({"Token":"####################"})"},
        // Store credentials in an upload authorisation; the access key and the URL stay readable.
        {R"({"uptoken":{"accesskey":"AK1","secretkey":"sk/2+","sessiontoken":"st-3","bucket":"b"}})",
         R"({"uptoken":{"accesskey":"AK1","secretkey":"#####","sessiontoken":"####","bucket":"b"}})"},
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
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        maskSecretValues(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(DumpMasking, ContainsNoCase) {
    EXPECT_TRUE(containsNoCase("InvalidAccessId", R"({"result":"invalidaccessid"})"));
    EXPECT_TRUE(containsNoCase("", "x"));
    EXPECT_FALSE(containsNoCase("InvalidAccessId", "InvalidAccess"));
}

}  // namespace
}  // namespace pellora
