// Every record parser and list tag of the data model over one answer. The first line names the
// parser; parsers that also take a text (a device id, a file id, a store) read it from the second
// line; the rest is the answer's JSON. A parser may fail only with a std::exception; every record
// it returns is copied and assigned, and an authorisation's store views are read back.

#include "FuzzInput.h"
#include "core/json/JsonQtDocument.h"
#include "core/transport/NimbException.h"
#include "model/AccountTags.h"
#include "model/DocumentV1FileTags.h"
#include "model/DocumentV1GroupTags.h"
#include "model/FileV3Tags.h"
#include "model/GroupV3Tags.h"
#include "model/NewFileName.h"
#include "model/UpToken.h"
#include "pellora/AccountBindStatus.h"
#include "pellora/AccountVerify.h"
#include "pellora/BatchResultV3.h"
#include "pellora/CardInfo.h"
#include "pellora/CorpMemberInfo.h"
#include "pellora/DeviceInfo.h"
#include "pellora/DoviUserInfo.h"
#include "pellora/FailInfo.h"
#include "pellora/FileExtraInfo.h"
#include "pellora/FileHistoryInfo.h"
#include "pellora/FileInfo.h"
#include "pellora/FileInfoV3.h"
#include "pellora/GroupInfo.h"
#include "pellora/GroupInfoV3.h"
#include "pellora/GroupUserInfo.h"
#include "pellora/LightlinkInfo.h"
#include "pellora/Link.h"
#include "pellora/LoginUserInfo.h"
#include "pellora/MessageInfo.h"
#include "pellora/NoteInfo.h"
#include "pellora/NoticeConfig.h"
#include "pellora/OAuthToken.h"
#include "pellora/PreVersionInfo.h"
#include "pellora/QiNiuUploadInfo.h"
#include "pellora/QrLoginInfo.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/RVUploadBlocksInfo.h"
#include "pellora/ReadMemoryInfo.h"
#include "pellora/RecoveryInfo.h"
#include "pellora/RemarkInfo.h"
#include "pellora/ResourceInfo.h"
#include "pellora/RoamingExistFileInfo.h"
#include "pellora/RoamingInfo.h"
#include "pellora/RoamingInfoV3.h"
#include "pellora/S3AuthInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/SearchFilesResult.h"
#include "pellora/Session.h"
#include "pellora/TQ7UploadAuthInfo.h"
#include "pellora/Tq7BlockUploadInfo.h"
#include "pellora/TwiceVerifyStatus.h"
#include "pellora/UnivDownloadInfo.h"
#include "pellora/UnivUploadAuthInfo.h"
#include "pellora/UserInfo.h"
#include "pellora/UserProfile.h"
#include "pellora/VipInfo.h"

#include <exception>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace pellora;

using Read = void (*)(const JsonQtValue& answer, const std::string& text);

// How one table entry is run: the function to call, and whether the input carries an extra line of
// text for it. The flag steers only how the input is split; the function receives a text argument
// either way.
struct Parser {
    // A plain function pointer, so it can hold an instantiated template such as record<Link> as
    // well as a lambda, provided the lambda captures nothing.
    Read read;
    // Must be true for a function that uses its text argument. With false the function gets an
    // empty string, and the line meant as text stays at the front of the JSON.
    bool takesText;
};

// Puts a parsed value through its copy operations, so a record that parsed but holds members that
// copy badly shows up here. It takes single records and whole vectors alike; T has to be copy
// constructible and copy assignable.
template <typename T>
void keep(const T& parsed) {
    // For a vector this copy constructs each element anew; an empty list passes through without
    // touching the element type.
    T copy(parsed);
    // The target already holds values here, so assignment has to replace existing contents, a
    // different path from the construction above.
    copy = parsed;
}

// The common case: a type whose static fromJsonObject needs nothing but the answer. The string
// parameter is unnamed and ignored; it is there so that the instantiation matches Read and fits
// the table.
template <typename T>
void record(const JsonQtValue& answer, const std::string&) {
    // If the parser throws, keep is not reached and the exception travels up to the handler in
    // LLVMFuzzerTestOneInput.
    keep(T::fromJsonObject(answer));
}

// The store records that are read with fromJson.
template <typename T>
void storeRecord(const JsonQtValue& answer, const std::string&) {
    keep(T::fromJson(answer));
}

// Runs a parser that fills a vector. Tag supplies the static function and T is the element type.
// They differ for a list tag, as in list<FileInfos, FileInfo>, and are the same where a record
// type reads its own lists, as in list<Link, Link>.
template <typename Tag, typename T>
void list(const JsonQtValue& answer, const std::string&) {
    // A fresh vector for each call, so nothing from an earlier input can be mixed into the result.
    std::vector<T> out;
    // The vector as second argument selects the overload. DeviceInfo, for example, also has a form
    // that takes a string there, which its plain table entry uses.
    Tag::fromJsonObject(answer, out);
    keep(out);
}

// A store view fails as a NimbException, like any other failed attempt of a transfer.
template <typename Read>
void readView(Read read) {
    // Only NimbException is absorbed. Another exception derived from std::exception leaves this
    // function, skips the views still to be read and ends the input in the entry point's handler;
    // one of an unrelated type escapes that handler too.
    try {
        // The result is dropped: what is exercised is building the view. The lambdas passed in
        // return by value, so a view handed out by reference would be copied as well.
        read();
    } catch (const NimbException&) {
    }
}

// Asks for each view in turn, whichever store the answer was written for, so the getters also run
// on authorisations that do not match them. Each has its own readView, because one view failing
// must not keep the next from being tried.
void readViews(const UnivDownloadInfo& info) {
    readView([&] { return info.getS3DownloadInfo(); });
    readView([&] { return info.getTQ7DownloadInfo(); });
    readView([&] { return info.getQiNiuDownloadInfo(); });
    readView([&] { return info.getRVDownloadLBlocksInfo(); });
}

// The upload counterpart, chosen by overload on the record type. Both overloads have to stand
// above the templates that call them: the argument types live in another namespace, so a readViews
// declared further down would not be found when the templates are instantiated.
void readViews(const UnivUploadAuthInfo& info) {
    readView([&] { return info.getS3UploadAuthInfo(); });
    readView([&] { return info.getTQ7UploadAuthInfo(); });
    readView([&] { return info.getQiNiuUploadInfo(); });
}

// For authorisations that can be read from the answer alone. T needs a matching readViews
// overload, so a new authorisation type cannot be listed with this template until one exists.
template <typename T>
void storeAuthorisation(const JsonQtValue& answer, const std::string&) {
    // Held in a const local because it is used twice, first copied and then asked for its views;
    // the view getters must therefore be callable on a const record.
    const T info = T::fromJsonObject(answer);
    keep(info);
    readViews(info);
}

// Same steps as storeAuthorisation, but through the overload that is told the store. The types
// listed with it appear in the table twice, and the "(store)" suffix in the key tells the two
// forms apart.
template <typename T>
void storeAuthorisationFor(const JsonQtValue& answer, const std::string& store) {
    // The store name is raw input, so it can be arbitrary bytes, or empty when the input has no
    // second line.
    const T info = T::fromJsonObject(answer, store);
    keep(info);
    readViews(info);
}

// Maps the name on an input's first line to its parser. A new record type is reached only once it
// has an entry here. Keys must be unique: with a repeated key the map keeps one entry and drops
// the other without an error.
const std::map<std::string, Parser>& parsers() {
    // Built on the first call and reused for every later input, so the cost of filling it is paid
    // once per process.
    static const std::map<std::string, Parser> table{
        {"AccountBindStatus", {record<AccountBindStatus>, false}},
        {"GetByPhoneEmail", {record<GetByPhoneEmail>, false}},
        {"IdentifyStatus", {record<IdentifyStatus>, false}},
        {"SpaceInfo", {record<SpaceInfo>, false}},
        {"AccountVerify", {record<AccountVerify>, false}},
        {"SMSVerify", {record<SMSVerify>, false}},
        {"BatchResultV3", {record<BatchResultV3>, false}},
        {"BatchProgress", {record<BatchProgress>, false}},
        {"CardFileInfo", {record<CardFileInfo>, false}},
        {"CardInfo", {record<CardInfo>, false}},
        {"CorpMemberInfo", {record<CorpMemberInfo>, false}},
        {"CorpMemberInfo[]", {list<CorpMemberInfo, CorpMemberInfo>, false}},
        {"DeviceInfo",
         {[](const JsonQtValue& a, const std::string& id) { keep(DeviceInfo::fromJsonObject(a, id)); },
          true}},
        {"DeviceInfo[]", {list<DeviceInfo, DeviceInfo>, false}},
        {"DoviUserInfo", {record<DoviUserInfo>, false}},
        {"ClientConfig", {record<ClientConfig>, false}},
        {"FailInfo", {record<FailInfo>, false}},
        {"TipsDelete", {record<TipsDelete>, false}},
        {"FileExtraInfo", {record<FileExtraInfo>, false}},
        {"FileUploadPermission", {record<FileUploadPermission>, false}},
        {"FilePath", {record<FilePath>, false}},
        {"FileHistoryInfo", {record<FileHistoryInfo>, false}},
        {"FileHistoryInfo[]", {list<FileHistoryInfo, FileHistoryInfo>, false}},
        {"FileInfo", {record<FileInfo>, false}},
        {"UserAcl", {record<UserAcl>, false}},
        {"Permission", {record<Permission>, false}},
        {"Label", {record<Label>, false}},
        {"FileInfoV3", {record<FileInfoV3>, false}},
        {"GroupInfo", {record<GroupInfo>, false}},
        {"GroupTypeInfo", {record<GroupTypeInfo>, false}},
        {"GroupCountInfo", {record<GroupCountInfo>, false}},
        {"GroupJoinInfo", {record<GroupJoinInfo>, false}},
        {"UpgradeGroup", {record<UpgradeGroup>, false}},
        {"GroupCreatorV3", {record<GroupCreatorV3>, false}},
        {"GroupUserInfoV3", {record<GroupUserInfoV3>, false}},
        {"GroupInfoV3", {record<GroupInfoV3>, false}},
        {"GroupUserInfo", {record<GroupUserInfo>, false}},
        {"LightlinkInfo", {record<LightlinkInfo>, false}},
        {"Creator", {record<Creator>, false}},
        {"Modifier", {record<Modifier>, false}},
        {"Group", {record<Group>, false}},
        {"Member", {record<Member>, false}},
        {"Member[]", {list<Member, Member>, false}},
        {"LinkCore", {record<LinkCore>, false}},
        {"Link", {record<Link>, false}},
        {"Link[]", {list<Link, Link>, false}},
        {"CreateInfo", {record<CreateInfo>, false}},
        {"ChkCodeInfo", {record<ChkCodeInfo>, false}},
        {"LoginUserInfo", {record<LoginUserInfo>, false}},
        {"LoginUsersInfo", {record<LoginUsersInfo>, false}},
        {"AuthedUser", {record<AuthedUser>, false}},
        {"AuthedUsers", {record<AuthedUsers>, false}},
        {"AuthedUserInfo", {record<AuthedUserInfo>, false}},
        {"CardNote", {record<CardNote>, false}},
        {"CardFile", {record<CardFile>, false}},
        {"Card", {record<Card>, false}},
        {"MessageInfo", {record<MessageInfo>, false}},
        {"NoteInfo", {record<NoteInfo>, false}},
        {"NoticeConfig", {record<NoticeConfig>, false}},
        {"OAuthToken", {record<OAuthToken>, false}},
        {"PreVersionInfo", {record<PreVersionInfo>, false}},
        {"QiNiuUploadInfo", {storeRecord<QiNiuUploadInfo>, false}},
        {"QiNiuDownloadInfo", {record<QiNiuDownloadInfo>, false}},
        {"QiNiuUploadResult", {storeRecord<QiNiuUploadResult>, false}},
        {"CreateBlockResponse", {storeRecord<CreateBlockResponse>, false}},
        {"QrLoginInfo", {record<QrLoginInfo>, false}},
        {"RVDownloadInfo", {record<RVDownloadInfo>, false}},
        {"RVDownloadBlockInfo", {record<RVDownloadBlockInfo>, false}},
        {"RVDownloadBlocksInfo", {record<RVDownloadBlocksInfo>, false}},
        {"RVUploadBlockInfo", {record<RVUploadBlockInfo>, false}},
        {"RVUploadBlocksInfo", {record<RVUploadBlocksInfo>, false}},
        {"ReadMemoryInfo",
         {[](const JsonQtValue& a, const std::string& id) { keep(ReadMemoryInfo::fromJsonObject(a, id)); },
          true}},
        {"RecoveryInfo", {record<RecoveryInfo>, false}},
        {"Editor", {record<Editor>, false}},
        {"RemarkInfo", {record<RemarkInfo>, false}},
        {"ResourceInfo", {record<ResourceInfo>, false}},
        {"RoamingExistFileInfo", {record<RoamingExistFileInfo>, false}},
        {"RoamingInfo", {record<RoamingInfo>, false}},
        {"RoamingListInfo", {record<RoamingListInfo>, false}},
        {"RoamingInfoV3", {record<RoamingInfoV3>, false}},
        {"S3AuthInfo", {record<S3AuthInfo>, false}},
        {"S3UploadAuthInfo", {record<S3UploadAuthInfo>, false}},
        {"S3DownloadInfo", {record<S3DownloadInfo>, false}},
        {"SearchFilesResult", {record<SearchFilesResult>, false}},
        {"SearchUserInfo", {record<SearchUserInfo>, false}},
        {"SearchSwitchInfo", {record<SearchSwitchInfo>, false}},
        {"Session", {record<Session>, false}},
        {"SessionExt", {record<SessionExt>, false}},
        {"TQ7UploadAuthInfo", {record<TQ7UploadAuthInfo>, false}},
        {"TQ7DownloadInfo", {record<TQ7DownloadInfo>, false}},
        {"Tq7BlockUploadInfo", {record<Tq7BlockUploadInfo>, false}},
        {"TwiceVerifyStatus", {record<TwiceVerifyStatus>, false}},
        {"WechatRemminde", {record<WechatRemminde>, false}},
        {"UnRegisterInfo", {record<UnRegisterInfo>, false}},
        {"UnivDownloadInfo", {storeAuthorisation<UnivDownloadInfo>, false}},
        {"UnivDownloadInfo(store)", {storeAuthorisationFor<UnivDownloadInfo>, true}},
        {"DownloadInfo", {record<DownloadInfo>, false}},
        {"UnivUploadAuthInfo", {storeAuthorisation<UnivUploadAuthInfo>, false}},
        {"UnivUploadAuthInfo(store)", {storeAuthorisationFor<UnivUploadAuthInfo>, true}},
        {"UserInfo", {record<UserInfo>, false}},
        {"UserProfile", {record<UserProfile>, false}},
        {"VipEnabled", {record<VipEnabled>, false}},
        {"Vip", {record<Vip>, false}},
        {"Privilege", {record<Privilege>, false}},
        {"VipInfo", {record<VipInfo>, false}},
        {"AccountVips", {record<AccountVips>, false}},
        // List tags and the readers of single answer members.
        {"PhoneEmail",
         {[](const JsonQtValue& a, const std::string&) {
              // This reader fills a map of strings instead of a vector, so the list template does
              // not fit and the entry needs a lambda of its own.
              std::map<std::string, std::string> out;
              PhoneEmail::fromJsonObject(a, out);
          },
          false}},
        {"FileInfos", {list<FileInfos, FileInfo>, false}},
        {"RoamingInfos", {list<RoamingInfos, RoamingInfo>, false}},
        {"DoviUsers", {list<DoviUsers, DoviUserInfo>, false}},
        {"UserResourceInfos", {list<UserResourceInfos, ResourceInfo>, false}},
        {"PreVersionInfos", {list<PreVersionInfos, PreVersionInfo>, false}},
        {"FailInfos", {list<FailInfos, FailInfo>, false}},
        {"CardInfos", {list<CardInfos, CardInfo>, false}},
        {"RemarkInfos", {list<RemarkInfos, RemarkInfo>, false}},
        {"GroupInfos", {list<GroupInfos, GroupInfo>, false}},
        {"GroupTypeInfos", {list<GroupTypeInfos, GroupTypeInfo>, false}},
        {"GroupUserInfos", {list<GroupUserInfos, GroupUserInfo>, false}},
        {"MessageInfos", {list<MessageInfos, MessageInfo>, false}},
        {"LightlinkInfos", {list<LightlinkInfos, LightlinkInfo>, false}},
        {"FileInfosV3", {list<FileInfosV3, FileInfoV3>, false}},
        {"RoamingInfosV3", {list<RoamingInfosV3, RoamingInfoV3>, false}},
        {"RecoveryInfos", {list<RecoveryInfos, RecoveryInfo>, false}},
        {"Permissions", {list<Permissions, Permission>, false}},
        {"SearchUserInfos", {list<SearchUserInfos, SearchUserInfo>, false}},
        {"GroupInfosV3", {list<GroupInfosV3, GroupInfoV3>, false}},
        {"GroupUserInfosV3", {list<GroupUserInfosV3, GroupUserInfoV3>, false}},
        {"UpToken", {[](const JsonQtValue& a, const std::string&) { readUpToken(a); }, false}},
        {"NewFileName", {[](const JsonQtValue& a, const std::string&) { readNewFileName(a); }, false}},
    };
    return table;
}

}  // namespace

// Splits one input and runs one parser on it. For example "DeviceInfo\nab\n{}" gives the name
// "DeviceInfo", the text "ab" and the JSON "{}", while "Link[]\n[]" goes straight from the name to
// the JSON "[]".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Works on its own copy of the bytes and keeps a single read position, so the takeLine and
    // takeRest calls below have to stay in this order.
    pellora::fuzz::FuzzInput input(data, size);
    // The match is exact: a trailing '\r' or space makes the name unknown. Empty input yields an
    // empty name, which is not in the table.
    const auto found = parsers().find(input.takeLine());
    if (found == parsers().end()) {
        return 0;
    }
    // Must come before takeRest, which consumes everything. If a parser wants a text but no second
    // '\n' follows, as in "DeviceInfo\n{}", takeLine returns "{}" as the text and the JSON is left
    // empty.
    const std::string text = found->second.takesText ? input.takeLine() : std::string();
    JsonQtDocument document;
    // An answer that is not JSON never reaches a parser; an empty root stands for it.
    document.parse(input.takeRest());
    // Parsing the JSON stays outside this block, so an exception from the parse itself would not
    // be swallowed but end the run as a crash.
    try {
        found->second.read(document.root(), text);
    } catch (const std::exception&) {
    }
    // A parser that threw ends here as well: a refused answer is a normal outcome, and libFuzzer
    // may still keep the input for the code it reached.
    return 0;
}
