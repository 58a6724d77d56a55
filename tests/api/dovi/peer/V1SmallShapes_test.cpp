// The V1 device, operation-version, note, message and sign-in clients as the document service
// receives them.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// The optional numeric fields of a query are set by pointer, so these numbers sit at namespace
// scope, where they outlive any query or row that points at them.
const long long kThree = 3;
const long long kTwenty = 20;
const long long kFortyTwo = 42;

// The shared record is wrapped in the list form the service answers with. The table below takes
// c_str() of this text, so it has to stay alive and unchanged while the rows are in use. The table
// is built when rows() is first called, after this string has been initialised.
const std::string kRoamings = std::string(R"({"roaminginfos":[)") + kRoamingJson + "]}";
// The expected "note n-1@5 t/c" is read from id, groupid, title and content, so changing one of
// these four values means changing the note rows as well.
const char kNote[] =
    R"({"note":{"ctime":1,"title":"t","userid":"7","groupid":"5","content":"c","mtime":2,"id":"n-1"}})";
// The expected text "m-1:remark by 7 on plan.docx;" draws on three levels of this answer: id and
// mtype of the message, userid of its creator, and fname of the file inside its card.
const char kMessages[] =
    R"({"messages":[{"content":"hi","ctime":1,"creator":{"nickname":"Bo","pic":"p","userid":"7","utype":"n"},)"
    R"("group_name":"Team","mtype":"remark","id":"m-1",)"
    R"("card":{"target_id":"41","id":"c-1","ctype":"file","file":{"fname":"plan.docx"}}}]})";

// With all four fields set, the row shows the order in which they are sent: sort_opversion=3,
// since_opversion=42, count=20, app_type=writer.
RawRoamingQuery everyField() {
    RawRoamingQuery query;
    query.sort_opversion = &kThree;
    query.since_opversion = &kFortyTwo;
    query.count = &kTwenty;
    query.app_type = "writer";
    return query;
}

// Each row pairs a call with the request it must produce (method, path with query, body, server,
// signature), then gives a canned answer and the text that the recorder must make of it. The
// lambda hands its recorder back to the caller, so the recorder is not lost when the call returns.
const std::vector<DoviShape>& rows() {
    static const std::vector<DoviShape> rows = {
        {"getDevices",
         [](DoviApis& a, Delivery& d) {
             // The service keys devices by id instead of listing them, so the "d1" at the front of
             // the expected text comes from the member name and not from a field of the device.
             auto c = recorder<std::vector<DeviceInfo>>(d);
             a.devices.getDevices(kShapeSession, c);
             return c;
         },
         "GET", "/api/devices", "", Server::kDocument, Signature::kSession, false,
         R"({"devs":{"d1":{"ip":"10.0.0.1","name":"desk","client_ver":"12.0","last_time":1,"dev_type":"pc"}}})",
         "d1:desk:pc;"},
        {"deleteDevice",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The space in the id shows that the query value is encoded: "d 1" is sent as
             // devid=d%201.
             a.devices.deleteDevice(kShapeSession, "d 1", c);
             return c;
         },
         "DELETE", "/api/devices?devid=d%201", "", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok"})", "done"},
        {"getMaxOpversion",
         [](DoviApis& a, Delivery& d) {
             // The answer carries the version as the text "42", and the client still delivers a
             // number.
             auto c = recorder<long long>(d);
             a.opversions.getMaxOpversion(kShapeSession, c);
             return c;
         },
         "GET", "/api/roaminginfos/max_opversion", "", Server::kDocument, Signature::kSession, false,
         R"({"opversion":"42"})", "42"},
        {"getRawRoamingInfos",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RoamingInfo>>(d);
             a.opversions.getRawRoamingInfos(kShapeSession, everyField(), c);
             return c;
         },
         "GET", "/api/raw_roaminginfos?sort_opversion=3&since_opversion=42&count=20&app_type=writer", "",
         Server::kDocument, Signature::kSession, false, kRoamings.c_str(), "r-1:44:notes.docx;"},
        {"createNote",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<NoteInfo>(d);
             // Body members are expected in alphabetical order, content, groupid, title, whatever
             // the order of the arguments.
             a.notes.createNote(kShapeSession, "5", "t", "c", c);
             return c;
         },
         "POST", "/api/notes", R"({"content":"c","groupid":"5","title":"t"})", Server::kDocument,
         Signature::kSession, false, kNote, "note n-1@5 t/c"},
        {"updateNote",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<NoteInfo>(d);
             // The note id goes into the path here, so the body is left with content and title.
             a.notes.updateNote(kShapeSession, "n-1", "t", "c", c);
             return c;
         },
         "PUT", "/api/notes/n-1", R"({"content":"c","title":"t"})", Server::kDocument, Signature::kSession,
         false, kNote, "note n-1@5 t/c"},
        {"deleteNote",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             // The text delivered is that of "msg", not the "ok" under "result".
             a.notes.deleteNote(kShapeSession, "n-1", c);
             return c;
         },
         "DELETE", "/api/notes/n-1", "", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok","msg":"deleted"})", "deleted"},
        {"getReceivedMessages",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<MessageInfo>>(d);
             a.messages.getReceivedMessages(kShapeSession, "all", "m-0", &kTwenty, c);
             return c;
         },
         "GET", "/api/messages/received?filter=all&id=m-0&count=20", "", Server::kDocument,
         Signature::kSession, false, kMessages, "m-1:remark by 7 on plan.docx;"},
        {"getSentMessages",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<MessageInfo>>(d);
             // An empty filter and a null count are left out of the query altogether, which leaves
             // id=m%200 as its one parameter.
             a.messages.getSentMessages(kShapeSession, "", "m 0", nullptr, c);
             return c;
         },
         "GET", "/api/messages/sent?id=m%200", "", Server::kDocument, Signature::kSession, false, kMessages,
         "m-1:remark by 7 on plan.docx;"},
        {"qrcodeLogin",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<QrLoginInfo>(d);
             a.login.qrcodeLogin(kShapeSession, "qr-1", c);
             return c;
         },
         "POST", "/api/auth/qrcode_login", "", Server::kDocument, Signature::kSession, false,
         R"({"action":"confirmed"})", "action=confirmed"},
        {"logout",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.login.logout(kShapeSession, c);
             return c;
         },
         "DELETE", "/api/users/logout", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"ssoAuth",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             a.login.ssoAuth(kShapeSession, c);
             return c;
         },
         "POST", "/api/users/auth/sso", "", Server::kDocument, Signature::kSession, false,
         R"({"jov_sid":"sso-7"})", "sso-7"},
        {"getRedirectUrl",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             // The sid-0042 at the end of the expected path is not among the arguments written
             // here; it belongs to the session. The return address travels in the JSON body, so
             // its ? and = stay as they are.
             a.login.getRedirectUrl(kShapeSession, "https://back.example.test/p?q=1", c);
             return c;
         },
         "POST", "/api/users/redirect/sid-0042", R"({"cb":"https://back.example.test/p?q=1"})",
         Server::kDocument, Signature::kSession, false, R"({"url":"https://web.example.test/enter"})",
         "https://web.example.test/enter"},
    };
    return rows;
}

TEST_F(DoviShapeTest, V1DeviceOpversionNoteMessageAndLoginMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
