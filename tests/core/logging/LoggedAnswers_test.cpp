// How much of an answer reaches the log, and what masking it costs: an error answer of many
// megabytes must neither keep a pool thread busy for minutes nor fill the day's log file.
#include "core/logging/LoggedText.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <string>

#include "core/logging/DumpMasking.h"
#include "core/logging/ReqResDumper.h"
#include "core/logging/SentCredentials.h"
#include "core/logging/TaskLog.h"
#include "core/task/NimbTaskEcho.h"
#include "support/LogCapture.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

// Shared start of the note that ends a shortened text; cutNote adds the two sizes.
const std::string kCutNote = "\n(cut: the first ";

// Reserves the full size first, since some callers build texts of many megabytes.
std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Both numbers count bytes of the original text, before masking or removal changed it.
std::string cutNote(size_t shown, size_t whole) {
    return kCutNote + std::to_string(shown) + " of " + std::to_string(whole) + " bytes shown)";
}

TEST(LoggedAnswers, ALongTextShowsItsMaskedHeadAndSaysWhereItWasCut) {
    const std::string letter = "\xe4\xb8\xad";  // three bytes of UTF-8
    // The long rows need a bound below 70000 bytes to be cut at all. In the token row the ten
    // bytes up to the opening quote stay readable, so the bound less ten is masked, and 10 + 70000
    // + 2 gives the 70012 of the note. In the password row the output is far shorter than the
    // bound, because the member is gone, but the note still names the bytes taken from the
    // original. The letter row rounds the bound down to a multiple of three.
    const struct {
        const char* what;
        std::string text;
        std::string logged;
    } cases[] = {
        {"short: masked only", R"({"token":"t-1","n":2})", R"({"token":"###","n":2})"},
        {"exactly the bound: whole", std::string(kLoggedTextBytes, 'a'), std::string(kLoggedTextBytes, 'a')},
        {"one byte more: cut", std::string(kLoggedTextBytes + 1, 'a'),
         std::string(kLoggedTextBytes, 'a') + cutNote(kLoggedTextBytes, kLoggedTextBytes + 1)},
        {"never inside a letter", repeated(letter, 30000),
         repeated(letter, kLoggedTextBytes / 3) + cutNote(kLoggedTextBytes / 3 * 3, 90000)},
        {"a secret the cut ends stays masked", R"({"token":")" + std::string(70000, 's') + R"("})",
         R"({"token":")" + std::string(kLoggedTextBytes - 10, '#') + cutNote(kLoggedTextBytes, 70012)},
        {"a password the cut ends is removed", R"({"n":1,"password":")" + std::string(70000, 'p') + "\"}",
         R"({"n":1,)" + cutNote(kLoggedTextBytes, 70021)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loggedText(c.text), c.logged) << c.what;
    }
}

// A store's answer is cut before it is masked, and a credential that the cut ends shows no part of
// itself: the masking looks past the cut.
TEST(LoggedAnswers, AStoresAnswerIsCutToItsLimitWithNoPartOfACredentialShown) {
    const std::string token = "FQoGZXIvYXdzEJr//////////wEaDHRva2Vu";
    // The token is known from the header that was sent, so it can be found in an answer that has
    // no member name or quotes around it.
    const SentCredentials sent("https://b.s3.example.test/k", {"x-amz-security-token:" + token});
    // The extra 4096 bytes leave room for the token to run on past the cut, and they keep the note
    // the same in each row.
    const size_t whole = kStoreAnswerBytes + 4096;
    // The answer with the token at `at`, 'x' before and 'y' after it.
    const auto answer = [&](size_t at) {
        // The position plus the token must fit within the whole size, or the unsigned subtraction
        // below would wrap around.
        std::string text(at, 'x');
        text += token;
        text.append(whole - text.size(), 'y');
        return text;
    };
    // The rows move the token across the cut. Masking after a plain cut would miss the middle
    // rows, where only part of the token is left to compare. In the last row the token lies wholly
    // behind the cut, so no mark appears.
    const struct {
        const char* name;
        size_t at;
        std::string shown;
    } rows[] = {
        {"ends just before the cut", kStoreAnswerBytes - token.size(),
         std::string(kStoreAnswerBytes - token.size(), 'x') + std::string(token.size(), '#')},
        {"the cut after its first byte", kStoreAnswerBytes - 1,
         std::string(kStoreAnswerBytes - 1, 'x') + "#"},
        {"the cut in its middle", kStoreAnswerBytes - 18,
         std::string(kStoreAnswerBytes - 18, 'x') + std::string(18, '#')},
        {"the cut before its last byte", kStoreAnswerBytes - token.size() + 1,
         std::string(kStoreAnswerBytes - token.size() + 1, 'x') + std::string(token.size() - 1, '#')},
        {"begins at the cut", kStoreAnswerBytes, std::string(kStoreAnswerBytes, 'x')},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(shownStoreAnswer(answer(row.at), sent), row.shown + cutNote(kStoreAnswerBytes, whole))
            << row.name;
    }
    // However long the answer, what is shown is its head.
    const std::string huge = std::string(32u << 20, 'z') + token;
    // The token at the far end leaves no trace, but it still counts in the size that the note
    // gives.
    EXPECT_EQ(shownStoreAnswer(huge, sent),
              std::string(kStoreAnswerBytes, 'z') + cutNote(kStoreAnswerBytes, huge.size()));
}

// An echo that spells a credential's other characters as escapes is longer than the credential,
// even than its hex bytes: the look past the cut covers the longest spelling.
TEST(LoggedAnswers, AStoresAnswerCutInsideAnEscapedCredentialShowsNoPartOfIt) {
    // Of these 20 characters, 14 are neither letters nor digits. Written as six-byte escapes they
    // make 6 + 14 * 6 = 90 bytes, against 40 for the token in hex.
    const std::string token = "TQ7/+/+/+/+/+/Jov+/=";
    const SentCredentials sent("https://b.s3.example.test/k", {"x-amz-security-token:" + token});
    const std::string escaped =
        R"(TQ7\u002F\u002B\u002F\u002B\u002F\u002B\u002F\u002B\u002F\u002B\u002FJov\u002B\u002F\u003D)";
    const std::string mixed = R"(TQ7\/%2B\/%2b\u002f+\/%2B\/\u002b/Jov%2B\/%3D)";
    const size_t whole = kStoreAnswerBytes + 4096;
    const struct {
        const char* name;
        // A reference is enough here, as both strings outlive the table.
        const std::string& echo;
        size_t shownBytes;  // of the echo, before the cut
    } rows[] = {
        {"every one as \\u00XX, the cut after its first byte", escaped, 1},
        {"every one as \\u00XX, the cut in its middle", escaped, 40},
        {"every one as \\u00XX, the cut before its last byte", escaped, escaped.size() - 1},
        {"each its own way, the cut after its first byte", mixed, 1},
        {"each its own way, the cut inside an escape", mixed, 5},
    };
    for (const auto& row : rows) {
        // The filler is shortened by the bytes that are to show, which puts the cut exactly that
        // far into the echo.
        std::string answer(kStoreAnswerBytes - row.shownBytes, 'x');
        answer += row.echo;
        answer.append(whole - answer.size(), 'y');
        // One mark stands for each byte of the echo as it was spelled, not for each character of
        // the credential.
        EXPECT_EQ(shownStoreAnswer(answer, sent), std::string(kStoreAnswerBytes - row.shownBytes, 'x') +
                                                      std::string(row.shownBytes, '#') +
                                                      cutNote(kStoreAnswerBytes, whole))
            << row.name;
    }
}

// Builds a finished exchange with status 500 and success off, the case in which the test expects
// the answer's body in the dump. Fixed times and addresses keep the block the same on each run.
ReqResDumper::Exchange failedWithAnswer(const std::string& body) {
    const QDateTime start(QDate(2024, 3, 5), QTime(9, 7, 3, 45));
    ReqResDumper::Exchange e;
    e.url = "https://127.0.0.1:8443/api/v3/items";
    e.methodName = "GET";
    e.info.start = TimePoint(start);
    e.info.end = TimePoint(start.addMSecs(20));
    e.address = {"127.0.0.1", 8443, "127.0.0.1", 50123};
    e.status = 500;
    e.success = false;
    e.responseHeaders = {"HTTP/2 500 \r\n", "content-type: application/json\r\n"};
    e.responseBody = body;
    return e;
}

TEST(LoggedAnswers, AFailedExchangeLogsABoundedHeadOfItsAnswer) {
    test::TestDeployment deployment;
    test::LogCapture log;
    // The secrets stand at the front, inside the part that is shown, and 8 MiB of filler pushes
    // the body far over the bound.
    const std::string body =
        R"({"accessid":"AK-0042","secretkey":"sk-9","msg":")" + std::string(8u << 20, 'x') + R"("})";
    const std::string block = log.dumpInTask(700, failedWithAnswer(body));
    ASSERT_NE(block.find("res_body:-{"), std::string::npos) << block.substr(0, 2000);
    EXPECT_NE(block.find(R"({"accessid":"#######","secretkey":"####","msg":"xxx)"), std::string::npos);
    // The note comes before the closing mark of the body, so the frame of the block stays whole
    // after a cut.
    EXPECT_NE(block.find(cutNote(kLoggedTextBytes, body.size()) + "\n}-"), std::string::npos);
    // The 2048 bytes are room for the rest of the block, such as the URL and the headers.
    EXPECT_LT(block.size(), kLoggedTextBytes + 2048) << "the rest of the answer stays out of the log";
}

TEST(LoggedAnswers, AnUnreadableAnswerInATaskFailureIsBoundedToo) {
    test::TestDeployment deployment;
    test::LogCapture log;
    // Four mebi pairs of two bytes make a list of 8 MiB.
    const std::string answer = R"({"accessid":"AK-0042","list":[)" + repeated("1,", 4u << 20) + "1]}";
    beginTaskLog(701, "task_dovi", false);
    NimbTaskEcho echo;
    // The first argument is printed as the result and the second as the message.
    echo.onFail("", answer);
    endTaskLog();
    // The block is looked up only after the task has ended and the capture has synced.
    ASSERT_TRUE(log.sync());
    const std::string block = log.blockContaining("-->task [701](task_dovi)");
    EXPECT_NE(block.find(R"(message: {"accessid":"#######","list":[1,1,)"), std::string::npos)
        << block.substr(0, 200);
    EXPECT_NE(block.find(cutNote(kLoggedTextBytes, answer.size())), std::string::npos);
    EXPECT_LT(block.size(), kLoggedTextBytes + 2048);
}

TEST(LoggedAnswers, ATaskFailuresResultIsMaskedAndBoundedLikeItsMessage) {
    test::TestDeployment deployment;
    test::LogCapture log;
    const std::string secret = R"({"accessid":"AK-0042","n":1})";
    // The filler alone is as long as the bound, so the text around it is enough to force a cut.
    const std::string longText =
        R"({"accessid":"AK-0042","list":")" + std::string(kLoggedTextBytes, 'l') + "\"}";
    beginTaskLog(702, "task_dovi", false);
    NimbTaskEcho echo;
    echo.onFail(secret, secret);
    // Both failures belong to one task and are found in the same block.
    echo.onFail(longText, "m");
    endTaskLog();
    ASSERT_TRUE(log.sync());
    const std::string block = log.blockContaining("-->task [702](task_dovi)");
    EXPECT_NE(block.find(R"(result:{"accessid":"#######","n":1}, message: {"accessid":"#######","n":1})"),
              std::string::npos)
        << block.substr(0, 400);
    EXPECT_NE(block.find(R"(result:{"accessid":"#######","list":"lll)"), std::string::npos);
    // The message follows the note, so a cut result does not swallow what comes after it.
    EXPECT_NE(block.find(cutNote(kLoggedTextBytes, longText.size()) + ", message: m"), std::string::npos);
    // Covers both calls and both arguments at once: the raw id may not appear anywhere in the
    // block.
    EXPECT_EQ(block.find("AK-0042"), std::string::npos);
}

// Removing password members by erasing one after the other moves the rest of the text once per
// member: for these 64 MiB that is tens of terabytes, far beyond the suite's time-out. Done in one
// pass it takes a moment.
TEST(LoggedAnswers, MaskingTakesTimeLinearInTheTextsLength) {
    // Each piece is 24 bytes, 13 for the member with its comma and 11 of filler. That makes
    // 2796202 pieces in 64 MiB.
    const std::string piece = R"("password":1,)" + std::string(11, 'x');
    const size_t pieces = (64u << 20) / piece.size();
    std::string text = repeated(piece, pieces);
    // No time is measured, so a slow method would show only as a time-out of the suite.
    removePasswordField(text);
    // Removal takes 12 bytes from each piece and leaves the comma and the filler, which are 12
    // bytes as well.
    EXPECT_EQ(text.size(), pieces * 12);
    EXPECT_EQ(text.find("password"), std::string::npos);
    // The last 24 bytes are two shortened pieces, which shows that the end of the text was moved
    // up correctly.
    EXPECT_EQ(text.compare(text.size() - 24, 24, ",xxxxxxxxxxx,xxxxxxxxxxx"), 0);
}

}  // namespace
}  // namespace pellora
