// The document facade and the module's create operations as a host relies on them: the order of
// the virtual slots a host binary calls through, one object per getter, and ownership.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "api/NimbDovi.h"
#include "pellora/INimbModule.h"
#include "support/TestDeployment.h"
#include "support/VirtualSlots.h"

namespace pellora {
namespace {

using test::expectConsecutiveSlots;
using test::slotOf;

// Compiled code calls a virtual function by its index in the vtable, so an index that moves sends
// an already built host to a different function, and no linker reports it. The list ties
// createDovi and createFile directly behind createAccount and ahead of createNotice. A virtual
// function declared between any two of the six breaks the run, even though the sources that use
// the interface would still compile.
TEST(DoviFacadeSlots, ModuleCreatesTheDocumentAndFileFacadesBeforeTheNoticeOne) {
    // Member addresses are enough here. Slot order belongs to the class and not to an object,
    // which is why the slot tests create no module and need no deployment.
    expectConsecutiveSlots({slotOf(&INimbModule::release), slotOf(&INimbModule::getConfig),
                            slotOf(&INimbModule::createAccount), slotOf(&INimbModule::createDovi),
                            slotOf(&INimbModule::createFile), slotOf(&INimbModule::createNotice)});
}

// INimbDovi and NimbDovi share one table: the virtual functions a derived class adds come after
// those it inherits. A getter appended at the very end of the interface leaves the interface's
// existing slots alone, yet it pushes each object getter of NimbDovi one slot further, so both
// lists have to be looked at together.
TEST(DoviFacadeSlots, DocumentFacadeGettersThenTheObjectGetters) {
    // The 25 entries are 14 getters for clients without V3 in their names, 10 for those with it,
    // and getFile at the end. The place in the list is the contract, not the alphabet: a getter
    // inserted in front of getLoginApi, the sixth entry, would move 20 of the 25.
    expectConsecutiveSlots({
        slotOf(&INimbDovi::getDeviceApi),
        slotOf(&INimbDovi::getFileApi),
        slotOf(&INimbDovi::getFolderApi),
        slotOf(&INimbDovi::getGroupApi),
        slotOf(&INimbDovi::getLightlinkApi),
        slotOf(&INimbDovi::getLoginApi),
        slotOf(&INimbDovi::getMessageApi),
        slotOf(&INimbDovi::getNoteApi),
        slotOf(&INimbDovi::getOpversionApi),
        slotOf(&INimbDovi::getRemarkApi),
        slotOf(&INimbDovi::getRoamingApi),
        slotOf(&INimbDovi::getSearchApi),
        slotOf(&INimbDovi::getUserInfoApi),
        slotOf(&INimbDovi::getUserResourceApi),
        slotOf(&INimbDovi::getV3CorpApi),
        slotOf(&INimbDovi::getV3FileApi),
        slotOf(&INimbDovi::getV3FileLabelsApi),
        slotOf(&INimbDovi::getV3GroupApi),
        slotOf(&INimbDovi::getV3HistoryApi),
        slotOf(&INimbDovi::getV3LinksApi),
        slotOf(&INimbDovi::getV3ReadMemoApi),
        slotOf(&INimbDovi::getV3RecycleApi),
        slotOf(&INimbDovi::getV3RoamingApi),
        slotOf(&INimbDovi::getV3SearchApi),
        slotOf(&INimbDovi::getFile),
    });
    // The 27 follows from the list above: its 25 entries plus two, the number of slots a virtual
    // destructor takes in the Itanium C++ ABI. The list names 17 object getters, because the
    // device, file, folder, group, roaming, V3 file and V3 group clients are reached only through
    // their interface getters here. Whoever extends INimbDovi has to raise the number along with
    // the list.
    expectConsecutiveSlots(
        {
            slotOf(&NimbDovi::getLightlinkApiObject),
            slotOf(&NimbDovi::getLoginApiObject),
            slotOf(&NimbDovi::getMessageApiObject),
            slotOf(&NimbDovi::getNoteApiObject),
            slotOf(&NimbDovi::getOpversionApiObject),
            slotOf(&NimbDovi::getRemarkApiObject),
            slotOf(&NimbDovi::getSearchApiObject),
            slotOf(&NimbDovi::getUserInfoApiObject),
            slotOf(&NimbDovi::getUserResourceApiObject),
            slotOf(&NimbDovi::getV3CorpApiObject),
            slotOf(&NimbDovi::getV3FileLabelsApiObject),
            slotOf(&NimbDovi::getV3HistoryApiObject),
            slotOf(&NimbDovi::getV3LinksApiObject),
            slotOf(&NimbDovi::getV3ReadMemoApiObject),
            slotOf(&NimbDovi::getV3RecycleApiObject),
            slotOf(&NimbDovi::getV3RoamingApiObject),
            slotOf(&NimbDovi::getV3SearchApiObject),
        },
        27);
}

// Each client interface has its own order, so each gets its own call and a change to one cannot
// disturb the check of another. The lists also pin the names: once an operation gains an overload,
// a plain member address becomes ambiguous and the test stops compiling until a cast says which
// overload belongs in which place.
TEST(DoviFacadeSlots, EveryV1ClientsOperationsInTheirOrder) {
    // If these two were swapped, a host built before the swap would reach deleteDevice when it
    // asks for getDevices, with arguments laid out for the other signature. The same reasoning
    // holds for each pair of neighbours in the lists that follow.
    expectConsecutiveSlots({slotOf(&IDoviDeviceApi::getDevices), slotOf(&IDoviDeviceApi::deleteDevice)});
    expectConsecutiveSlots(
        {slotOf(&IDoviOpversionApi::getMaxOpversion), slotOf(&IDoviOpversionApi::getRawRoamingInfos)});
    expectConsecutiveSlots({slotOf(&IDoviNoteApi::createNote), slotOf(&IDoviNoteApi::updateNote),
                            slotOf(&IDoviNoteApi::deleteNote)});
    expectConsecutiveSlots(
        {slotOf(&IDoviMessageApi::getReceivedMessages), slotOf(&IDoviMessageApi::getSentMessages)});
    expectConsecutiveSlots({slotOf(&IDoviLoginApi::qrcodeLogin), slotOf(&IDoviLoginApi::logout),
                            slotOf(&IDoviLoginApi::ssoAuth), slotOf(&IDoviLoginApi::getRedirectUrl)});
    // Read the 24 entries row by row, left before right: getGroups, getTemporaryGroup,
    // createGroup, getPrivateGroup and so on. Reading down the columns gives a wrong order when a
    // new operation has to be placed.
    expectConsecutiveSlots({
        slotOf(&IDoviGroupApi::getGroups),     slotOf(&IDoviGroupApi::getTemporaryGroup),
        slotOf(&IDoviGroupApi::createGroup),   slotOf(&IDoviGroupApi::getPrivateGroup),
        slotOf(&IDoviGroupApi::getGroupFiles), slotOf(&IDoviGroupApi::getPrivateFiles),
        slotOf(&IDoviGroupApi::getMyGroups),   slotOf(&IDoviGroupApi::getMyGroupCount),
        slotOf(&IDoviGroupApi::getGroup),      slotOf(&IDoviGroupApi::getJoinGroup),
        slotOf(&IDoviGroupApi::joinGroup),     slotOf(&IDoviGroupApi::quitGroup),
        slotOf(&IDoviGroupApi::getJoinUrl),    slotOf(&IDoviGroupApi::upgradeGroup),
        slotOf(&IDoviGroupApi::renameGroup),   slotOf(&IDoviGroupApi::getCreationInfos),
        slotOf(&IDoviGroupApi::resetChkcode),  slotOf(&IDoviGroupApi::deleteGroup),
        slotOf(&IDoviGroupApi::getGroupCards), slotOf(&IDoviGroupApi::getMembers),
        slotOf(&IDoviGroupApi::getMember),     slotOf(&IDoviGroupApi::setMemberRole),
        slotOf(&IDoviGroupApi::removeMember),  slotOf(&IDoviGroupApi::getInviteUrl),
    });
    using Api = IDoviLightlinkApi;
    using Session_ = const Session&;
    using Id = const std::string&;
    using GetLink = void (Api::*)(Session_, Id, std::weak_ptr<INimbCallback<LightlinkInfo>>);
    using JoinLink = void (Api::*)(Session_, Id, Id, std::weak_ptr<INimbCallback<LightlinkInfo>>);
    using Download = void (Api::*)(Session_, Id, std::weak_ptr<INimbCallback<RVDownloadInfo>>);
    using Delete = void (Api::*)(Session_, Id, std::weak_ptr<INimbCallbackVoid>);
    using Chkcode = void (Api::*)(Session_, Id, bool, std::weak_ptr<INimbCallback<std::string>>);
    using ConstGetLink = void (Api::*)(Session_, Id, std::weak_ptr<INimbCallback<LightlinkInfo>>) const;
    using ConstJoinLink = void (Api::*)(Session_, Id, Id, std::weak_ptr<INimbCallback<LightlinkInfo>>) const;
    using ConstDownload = void (Api::*)(Session_, Id, std::weak_ptr<INimbCallback<RVDownloadInfo>>) const;
    using ConstDelete = void (Api::*)(Session_, Id, std::weak_ptr<INimbCallbackVoid>) const;
    using ConstChkcode = void (Api::*)(Session_, Id, bool, std::weak_ptr<INimbCallback<std::string>>) const;
    // Five of the names are overloaded on const, and const is part of a member function's type, so
    // each cast picks exactly one overload. Four of the pairs stand side by side. The getLink pair
    // does not: the plain overload is the first entry and the const one the fourth, with
    // getLinkGroupMember and getLinks between them. Moving the two declarations together for
    // tidiness would shift both of those operations.
    expectConsecutiveSlots({
        slotOf(static_cast<GetLink>(&Api::getLink)),
        slotOf(&Api::getLinkGroupMember),
        slotOf(&Api::getLinks),
        slotOf(static_cast<ConstGetLink>(&Api::getLink)),
        slotOf(&Api::createLink),
        slotOf(static_cast<JoinLink>(&Api::joinLink)),
        slotOf(static_cast<ConstJoinLink>(&Api::joinLink)),
        slotOf(&Api::getLinkWithChkcode),
        slotOf(static_cast<Download>(&Api::getLinkDownloadInfo)),
        slotOf(static_cast<ConstDownload>(&Api::getLinkDownloadInfo)),
        slotOf(static_cast<Delete>(&Api::deleteLink)),
        slotOf(static_cast<ConstDelete>(&Api::deleteLink)),
        slotOf(static_cast<Chkcode>(&Api::updateLinkChkcode)),
        slotOf(static_cast<ConstChkcode>(&Api::updateLinkChkcode)),
    });
    // deleteRoamingInfo is seventh and deleteRoamingInfoKeepFile eighth. With names this close, an
    // accidental exchange is easy to overlook in the header, and a check of the order is what
    // brings it to light.
    expectConsecutiveSlots({
        slotOf(&IDoviRoamingApi::getRoamingPeriod),
        slotOf(&IDoviRoamingApi::getFileRoamingInfo),
        slotOf(&IDoviRoamingApi::getCollection),
        slotOf(&IDoviRoamingApi::createRoamingInfo),
        slotOf(&IDoviRoamingApi::getRoamingInfo),
        slotOf(&IDoviRoamingApi::updateRoamingInfo),
        slotOf(&IDoviRoamingApi::deleteRoamingInfo),
        slotOf(&IDoviRoamingApi::deleteRoamingInfoKeepFile),
        slotOf(&IDoviRoamingApi::getFileRoamingInfoByIp),
        slotOf(&IDoviRoamingApi::getRoamingInfoByPath),
        slotOf(&IDoviRoamingApi::getRoamingInfos),
        slotOf(&IDoviRoamingApi::setRoamingSwitch),
    });
    expectConsecutiveSlots({slotOf(&IDoviFolderApi::createFolder), slotOf(&IDoviFolderApi::getFolderMetadata),
                            slotOf(&IDoviFolderApi::listFolder), slotOf(&IDoviFolderApi::renameFolder)});
    expectConsecutiveSlots({slotOf(&IDoviUserInfoApi::getUserInfo),
                            slotOf(&IDoviUserInfoApi::getClientConfig), slotOf(&IDoviUserInfoApi::getUsers),
                            slotOf(&IDoviUserInfoApi::getUserByNickname),
                            slotOf(&IDoviUserInfoApi::setNickname)});
    // The plural getResources comes before the singular getResource, so the one letter decides
    // which of the second and third places is meant.
    expectConsecutiveSlots(
        {slotOf(&IDoviUserResourceApi::createResource), slotOf(&IDoviUserResourceApi::getResources),
         slotOf(&IDoviUserResourceApi::getResource), slotOf(&IDoviUserResourceApi::deleteResource),
         slotOf(&IDoviUserResourceApi::getResourceDownloadInfo)});
    expectConsecutiveSlots({slotOf(&IDoviSearchApi::searchFiles), slotOf(&IDoviSearchApi::searchGroupFiles),
                            slotOf(&IDoviSearchApi::searchRoamingInfos)});
    expectConsecutiveSlots({slotOf(&IDoviRemarkApi::getCard), slotOf(&IDoviRemarkApi::getCardRemarks),
                            slotOf(&IDoviRemarkApi::createRemark), slotOf(&IDoviRemarkApi::deleteRemark),
                            slotOf(&IDoviRemarkApi::getConversation), slotOf(&IDoviRemarkApi::setRemarkTop)});
}

// The interfaces with V3 in their names are pinned here, and so is IDoviFileApi, which the test
// above leaves out. The two aliases serve deleteLink of IDoviV3LinksApi further down: its
// overloads take the same parameters, and only the trailing const tells the casts apart.
TEST(DoviFacadeSlots, EveryClientsOperationsInTheirOrder) {
    using Deletes =
        void (IDoviV3LinksApi::*)(const Session&, const std::string&, std::weak_ptr<INimbCallbackVoid>);
    using ConstDeletes =
        void (IDoviV3LinksApi::*)(const Session&, const std::string&, std::weak_ptr<INimbCallbackVoid>) const;
    // A single entry has no neighbour to be compared with. The line still stops compiling when the
    // operation is renamed, removed or overloaded.
    expectConsecutiveSlots({slotOf(&IDoviV3CorpApi::getCorpMembers)});
    expectConsecutiveSlots({slotOf(&IDoviV3SearchApi::searchUsers), slotOf(&IDoviV3SearchApi::searchFiles),
                            slotOf(&IDoviV3SearchApi::switchFileSearch)});
    expectConsecutiveSlots(
        {slotOf(&IDoviV3ReadMemoApi::getReadMemory), slotOf(&IDoviV3ReadMemoApi::setReadMemory)});
    expectConsecutiveSlots(
        {slotOf(&IDoviV3HistoryApi::getHistories), slotOf(&IDoviV3HistoryApi::recoverHistory)});
    // The batch form of the removal comes before the single one, unlike what the names might
    // suggest.
    expectConsecutiveSlots(
        {slotOf(&IDoviV3FileLabelsApi::getLabelFiles), slotOf(&IDoviV3FileLabelsApi::addLabel),
         slotOf(&IDoviV3FileLabelsApi::removeLabelBatch), slotOf(&IDoviV3FileLabelsApi::removeLabel)});
    // Equal names in two interfaces have unrelated places: newEmptyFile opens this list, while in
    // IDoviFileApi below it is the 29th entry. An order must therefore not be copied from one
    // interface to the other.
    expectConsecutiveSlots({
        slotOf(&IDoviV3FileApi::newEmptyFile),
        slotOf(&IDoviV3FileApi::createFolder),
        slotOf(&IDoviV3FileApi::copyFiles),
        slotOf(&IDoviV3FileApi::moveFiles),
        slotOf(&IDoviV3FileApi::deleteFiles),
        slotOf(&IDoviV3FileApi::renameFile),
        slotOf(&IDoviV3FileApi::getFile),
        slotOf(&IDoviV3FileApi::getBatchProgress),
        slotOf(&IDoviV3FileApi::getPreviewUrl),
        slotOf(&IDoviV3FileApi::commitFile),
        slotOf(&IDoviV3FileApi::getDownloadInfo),
        slotOf(&IDoviV3FileApi::getHistoryDownloadInfo),
    });
    // createGroup is first here and third in IDoviGroupApi, and deleteGroup stands between
    // removeMember and setMemberRole, so this order too has to be kept on its own.
    expectConsecutiveSlots({
        slotOf(&IDoviV3GroupApi::createGroup),
        slotOf(&IDoviV3GroupApi::getGroup),
        slotOf(&IDoviV3GroupApi::getGroups),
        slotOf(&IDoviV3GroupApi::getGroupFiles),
        slotOf(&IDoviV3GroupApi::getSpecialGroup),
        slotOf(&IDoviV3GroupApi::getRootPermissions),
        slotOf(&IDoviV3GroupApi::addMembers),
        slotOf(&IDoviV3GroupApi::removeMember),
        slotOf(&IDoviV3GroupApi::deleteGroup),
        slotOf(&IDoviV3GroupApi::setMemberRole),
    });
    // With 35 entries this is the longest list, and an insertion costs the most here: an operation
    // declared right after commitFile, the 13th, would move the 22 behind it.
    expectConsecutiveSlots({
        slotOf(&IDoviFileApi::ping),
        slotOf(&IDoviFileApi::getUploadPermission),
        slotOf(&IDoviFileApi::getFileMetadata),
        slotOf(&IDoviFileApi::getFileExtraInfo),
        slotOf(&IDoviFileApi::requestUnivUpload),
        slotOf(&IDoviFileApi::requestTq7Block),
        slotOf(&IDoviFileApi::requestBlockUpload),
        slotOf(&IDoviFileApi::commitBlockedFile),
        slotOf(&IDoviFileApi::commitBlockedRoamingFile),
        slotOf(&IDoviFileApi::getUnivDownloadInfo),
        slotOf(&IDoviFileApi::getUnivHistoryDownloadInfo),
        slotOf(&IDoviFileApi::requestRVUpload),
        slotOf(&IDoviFileApi::commitFile),
        slotOf(&IDoviFileApi::commitRoamingFile),
        slotOf(&IDoviFileApi::listFiles),
        slotOf(&IDoviFileApi::deleteFiles),
        slotOf(&IDoviFileApi::moveFiles),
        slotOf(&IDoviFileApi::copyFiles),
        slotOf(&IDoviFileApi::renameFile),
        slotOf(&IDoviFileApi::getPreVersions),
        slotOf(&IDoviFileApi::getRVDownloadInfo),
        slotOf(&IDoviFileApi::getRVDownloadBlocksInfo),
        slotOf(&IDoviFileApi::getHistoryRVDownloadBlocksInfo),
        slotOf(&IDoviFileApi::getUploadUrl),
        slotOf(&IDoviFileApi::createFile),
        slotOf(&IDoviFileApi::createBlockedRoamingFile),
        slotOf(&IDoviFileApi::getS3UploadAuthInfo),
        slotOf(&IDoviFileApi::getS3DownloadInfo),
        slotOf(&IDoviFileApi::newEmptyFile),
        slotOf(&IDoviFileApi::getFileRemarks),
        slotOf(&IDoviFileApi::moveTmpRoamingFiles),
        slotOf(&IDoviFileApi::getFilePath),
        slotOf(&IDoviFileApi::getPreviewUrl),
        slotOf(&IDoviFileApi::checkFileExistence),
        slotOf(&IDoviFileApi::deleteTips),
    });
    expectConsecutiveSlots({slotOf(&IDoviV3RoamingApi::getRoamings),
                            slotOf(&IDoviV3RoamingApi::destroyRoamings),
                            slotOf(&IDoviV3RoamingApi::deleteRoaming)});
    // Only deleteLink needs casts. The plain address of getLink compiles because this interface
    // has a single getLink, whereas IDoviLightlinkApi has two. The plain deleteLink is seventh and
    // the const one eighth.
    expectConsecutiveSlots({
        slotOf(&IDoviV3LinksApi::getLinks),
        slotOf(&IDoviV3LinksApi::getLink),
        slotOf(&IDoviV3LinksApi::getLinkWithChkcode),
        slotOf(&IDoviV3LinksApi::createLink),
        slotOf(&IDoviV3LinksApi::updateLink),
        slotOf(&IDoviV3LinksApi::updateChkcode),
        slotOf(static_cast<Deletes>(&IDoviV3LinksApi::deleteLink)),
        slotOf(static_cast<ConstDeletes>(&IDoviV3LinksApi::deleteLink)),
        slotOf(&IDoviV3LinksApi::addLinkMembers),
        slotOf(&IDoviV3LinksApi::setLinkMemberPermission),
        slotOf(&IDoviV3LinksApi::removeLinkMember),
        slotOf(&IDoviV3LinksApi::getPublicInfo),
        slotOf(&IDoviV3LinksApi::getCreateInfo),
    });
    // clearRecycles is second and clearGroupRecycle last, with the operations on single files and
    // on lists of files between them.
    expectConsecutiveSlots({
        slotOf(&IDoviV3RecycleApi::getRecycles),
        slotOf(&IDoviV3RecycleApi::clearRecycles),
        slotOf(&IDoviV3RecycleApi::recoverFiles),
        slotOf(&IDoviV3RecycleApi::destroyFiles),
        slotOf(&IDoviV3RecycleApi::deleteRecycledFile),
        slotOf(&IDoviV3RecycleApi::getRecycledFile),
        slotOf(&IDoviV3RecycleApi::getGroupRecycles),
        slotOf(&IDoviV3RecycleApi::clearGroupRecycle),
    });
}

// The test compares addresses only and sends no request. It first looks at one facade twice, then
// at two facades side by side, then at the two kinds of getter on one object, and ends by
// destroying one facade while the other is still in use.
TEST(DoviFacade, HandsOutItsOwnClientsAndFileFacade) {
    // Declared first, so it is set up before the facades are built and, since locals are destroyed
    // in reverse order, outlives both of them.
    test::TestDeployment deployment;
    // Held as INimbDovi on purpose: the unique_ptr then deletes through the interface, which is
    // defined behaviour only with a virtual destructor.
    std::unique_ptr<INimbDovi> first = std::make_unique<NimbDovi>();
    std::unique_ptr<INimbDovi> second = std::make_unique<NimbDovi>();
    const auto clientsOf = [](INimbDovi& dovi) {
        // Pointers to 25 different types are reduced to plain addresses so that one vector can
        // hold them. Two such addresses are comparable when they come from the same getter, since
        // both went through the same conversion. The comparisons below therefore go index by
        // index.
        return std::vector<const void*>{
            dovi.getDeviceApi(),    dovi.getFileApi(),         dovi.getFolderApi(),
            dovi.getGroupApi(),     dovi.getLightlinkApi(),    dovi.getLoginApi(),
            dovi.getMessageApi(),   dovi.getNoteApi(),         dovi.getOpversionApi(),
            dovi.getRemarkApi(),    dovi.getRoamingApi(),      dovi.getSearchApi(),
            dovi.getUserInfoApi(),  dovi.getUserResourceApi(), dovi.getV3CorpApi(),
            dovi.getV3FileApi(),    dovi.getV3FileLabelsApi(), dovi.getV3GroupApi(),
            dovi.getV3HistoryApi(), dovi.getV3LinksApi(),      dovi.getV3ReadMemoApi(),
            dovi.getV3RecycleApi(), dovi.getV3RoamingApi(),    dovi.getV3SearchApi(),
            dovi.getFile()};
    };
    const std::vector<const void*> clients = clientsOf(*first);
    // The index in a failure message is the position in the list above, counted from zero: client
    // 4 is getLightlinkApi and client 24 is getFile. EXPECT rather than ASSERT lets one run report
    // each null getter.
    for (size_t i = 0; i < clients.size(); ++i) {
        EXPECT_NE(clients[i], nullptr) << "client " << i;
    }
    // A getter that built a new client on each call would fail here, because the objects behind
    // the first list have not been freed and their addresses cannot recur.
    EXPECT_EQ(clientsOf(*first), clients) << "the same objects on every call";
    // Both facades are alive at this point, so an address found in both lists could not be reused
    // memory. It would mean a shared object, which two owners would then free.
    const std::vector<const void*> others = clientsOf(*second);
    for (size_t i = 0; i < clients.size(); ++i) {
        EXPECT_NE(others[i], clients[i]) << "each facade owns its own";
    }

    // The object getters and the interface getters name one object each.
    auto& facade = static_cast<NimbDovi&>(*first);
    // The cast to the interface matters. When the interface is not the first base of the client
    // class, its address differs from the object's, and static_cast adds that offset. Comparing
    // untyped addresses could report two objects where there is one.
    EXPECT_EQ(static_cast<IDoviLightlinkApi*>(facade.getLightlinkApiObject()), facade.getLightlinkApi());
    EXPECT_EQ(static_cast<IDoviLoginApi*>(facade.getLoginApiObject()), facade.getLoginApi());
    EXPECT_EQ(static_cast<IDoviMessageApi*>(facade.getMessageApiObject()), facade.getMessageApi());
    EXPECT_EQ(static_cast<IDoviNoteApi*>(facade.getNoteApiObject()), facade.getNoteApi());
    EXPECT_EQ(static_cast<IDoviOpversionApi*>(facade.getOpversionApiObject()), facade.getOpversionApi());
    EXPECT_EQ(static_cast<IDoviRemarkApi*>(facade.getRemarkApiObject()), facade.getRemarkApi());
    EXPECT_EQ(static_cast<IDoviSearchApi*>(facade.getSearchApiObject()), facade.getSearchApi());
    EXPECT_EQ(static_cast<IDoviUserInfoApi*>(facade.getUserInfoApiObject()), facade.getUserInfoApi());
    EXPECT_EQ(static_cast<IDoviUserResourceApi*>(facade.getUserResourceApiObject()),
              facade.getUserResourceApi());
    EXPECT_EQ(static_cast<IDoviV3CorpApi*>(facade.getV3CorpApiObject()), facade.getV3CorpApi());
    EXPECT_EQ(static_cast<IDoviV3FileLabelsApi*>(facade.getV3FileLabelsApiObject()),
              facade.getV3FileLabelsApi());
    EXPECT_EQ(static_cast<IDoviV3HistoryApi*>(facade.getV3HistoryApiObject()), facade.getV3HistoryApi());
    EXPECT_EQ(static_cast<IDoviV3LinksApi*>(facade.getV3LinksApiObject()), facade.getV3LinksApi());
    EXPECT_EQ(static_cast<IDoviV3ReadMemoApi*>(facade.getV3ReadMemoApiObject()), facade.getV3ReadMemoApi());
    EXPECT_EQ(static_cast<IDoviV3RecycleApi*>(facade.getV3RecycleApiObject()), facade.getV3RecycleApi());
    EXPECT_EQ(static_cast<IDoviV3RoamingApi*>(facade.getV3RoamingApiObject()), facade.getV3RoamingApi());
    EXPECT_EQ(static_cast<IDoviV3SearchApi*>(facade.getV3SearchApiObject()), facade.getV3SearchApi());
    // The interface-first clients are handed out as stored: the interface is at the object's start.
    EXPECT_EQ(static_cast<void*>(facade.getDeviceApi()), dynamic_cast<void*>(facade.getDeviceApi()));
    // dynamic_cast to void* returns the start of the complete object, whereas static_cast keeps
    // the address it is given. The two agree only when the interface lies at offset zero, so a
    // base class placed in front of it would show up here.
    EXPECT_EQ(static_cast<void*>(facade.getFileApi()), dynamic_cast<void*>(facade.getFileApi()));
    EXPECT_EQ(static_cast<void*>(facade.getFolderApi()), dynamic_cast<void*>(facade.getFolderApi()));
    EXPECT_EQ(static_cast<void*>(facade.getGroupApi()), dynamic_cast<void*>(facade.getGroupApi()));
    EXPECT_EQ(static_cast<void*>(facade.getRoamingApi()), dynamic_cast<void*>(facade.getRoamingApi()));

    // Deleted through the interface; the sanitizer build checks that each object is freed once.
    first.reset();
    // The second facade must still answer after the first is gone. From here on the reference
    // named facade and the addresses in clients belong to a destroyed object and must not be used.
    EXPECT_NE(second->getGroupApi(), nullptr);
}

}  // namespace
}  // namespace pellora
