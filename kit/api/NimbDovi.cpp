/*
 * Creates the document clients and the file facade in one constructor and lends them out through
 * plain getters. Seventeen of the clients can be had in two ways, as an interface pointer or as
 * the concrete class, and both lead to the same object. No getter creates or replaces anything, so
 * the set of objects is fixed until the NimbDovi is destroyed, which ends the life of the pointers
 * given out.
 */
#include "api/NimbDovi.h"

namespace pellora {

// This list follows the declaration order in the class, which alone decides the order of creation.
// If one make_unique throws, the members built before it are freed and the destructor does not
// run: a failure at folderApi_ frees fileApi_, then deviceApi_.
NimbDovi::NimbDovi()
    : deviceApi_(std::make_unique<DoviDeviceApi>()),
      fileApi_(std::make_unique<DoviFileApi>()),
      folderApi_(std::make_unique<DoviFolderApi>()),
      groupApi_(std::make_unique<DoviGroupApi>()),
      lightlinkApi_(std::make_unique<DoviLightlinkApi>()),
      loginApi_(std::make_unique<DoviLoginApi>()),
      messageApi_(std::make_unique<DoviMessageApi>()),
      noteApi_(std::make_unique<DoviNoteApi>()),
      opversionApi_(std::make_unique<DoviOpversionApi>()),
      remarkApi_(std::make_unique<DoviRemarkApi>()),
      roamingApi_(std::make_unique<DoviRoamingApi>()),
      searchApi_(std::make_unique<DoviSearchApi>()),
      userInfoApi_(std::make_unique<DoviUserInfoApi>()),
      userResourceApi_(std::make_unique<DoviUserResourceApi>()),
      v3CorpApi_(std::make_unique<DoviV3CorpApi>()),
      v3FileApi_(std::make_unique<DoviV3FileApi>()),
      v3FileLabelsApi_(std::make_unique<DoviV3FileLabelsApi>()),
      v3GroupApi_(std::make_unique<DoviV3GroupApi>()),
      v3HistoryApi_(std::make_unique<DoviV3HistoryApi>()),
      v3LinksApi_(std::make_unique<DoviV3LinksApi>()),
      v3ReadMemoApi_(std::make_unique<DoviV3ReadMemoApi>()),
      v3RecycleApi_(std::make_unique<DoviV3RecycleApi>()),
      v3RoamingApi_(std::make_unique<DoviV3RoamingApi>()),
      v3SearchApi_(std::make_unique<DoviV3SearchApi>()),
      file_(std::make_unique<NimbFile>()) {}

NimbDovi::~NimbDovi() = default;

// Never null: make_unique either delivers an object or throws, and no method resets a member.
IDoviDeviceApi* NimbDovi::getDeviceApi() {
    return deviceApi_.get();
}

IDoviFileApi* NimbDovi::getFileApi() {
    return fileApi_.get();
}

IDoviFolderApi* NimbDovi::getFolderApi() {
    return folderApi_.get();
}

IDoviGroupApi* NimbDovi::getGroupApi() {
    return groupApi_.get();
}

IDoviLightlinkApi* NimbDovi::getLightlinkApi() {
    return lightlinkApi_.get();
}

IDoviLoginApi* NimbDovi::getLoginApi() {
    return loginApi_.get();
}

IDoviMessageApi* NimbDovi::getMessageApi() {
    return messageApi_.get();
}

IDoviNoteApi* NimbDovi::getNoteApi() {
    return noteApi_.get();
}

IDoviOpversionApi* NimbDovi::getOpversionApi() {
    return opversionApi_.get();
}

IDoviRemarkApi* NimbDovi::getRemarkApi() {
    return remarkApi_.get();
}

IDoviRoamingApi* NimbDovi::getRoamingApi() {
    return roamingApi_.get();
}

IDoviSearchApi* NimbDovi::getSearchApi() {
    return searchApi_.get();
}

IDoviUserInfoApi* NimbDovi::getUserInfoApi() {
    return userInfoApi_.get();
}

IDoviUserResourceApi* NimbDovi::getUserResourceApi() {
    return userResourceApi_.get();
}

IDoviV3CorpApi* NimbDovi::getV3CorpApi() {
    return v3CorpApi_.get();
}

// Given out by interface only, like the device, file, folder, group, roaming and V3 group clients:
// it has no object getter below.
IDoviV3FileApi* NimbDovi::getV3FileApi() {
    return v3FileApi_.get();
}

IDoviV3FileLabelsApi* NimbDovi::getV3FileLabelsApi() {
    return v3FileLabelsApi_.get();
}

IDoviV3GroupApi* NimbDovi::getV3GroupApi() {
    return v3GroupApi_.get();
}

IDoviV3HistoryApi* NimbDovi::getV3HistoryApi() {
    return v3HistoryApi_.get();
}

IDoviV3LinksApi* NimbDovi::getV3LinksApi() {
    return v3LinksApi_.get();
}

IDoviV3ReadMemoApi* NimbDovi::getV3ReadMemoApi() {
    return v3ReadMemoApi_.get();
}

IDoviV3RecycleApi* NimbDovi::getV3RecycleApi() {
    return v3RecycleApi_.get();
}

IDoviV3RoamingApi* NimbDovi::getV3RoamingApi() {
    return v3RoamingApi_.get();
}

IDoviV3SearchApi* NimbDovi::getV3SearchApi() {
    return v3SearchApi_.get();
}

// This NimbFile belongs to the facade, while the one from NimbModule::createFile() belongs to its
// caller. Both post to the same pools, since NimbFile::startTask goes through the one
// TaskPoolRegistry.
INimbFile* NimbDovi::getFile() {
    return file_.get();
}

// The object behind getLightlinkApi(), without the conversion to the interface. That conversion
// can shift the address when a class has several bases, so do not turn one pointer into the other
// through void*.
DoviLightlinkApi* NimbDovi::getLightlinkApiObject() {
    return lightlinkApi_.get();
}

DoviLoginApi* NimbDovi::getLoginApiObject() {
    return loginApi_.get();
}

DoviMessageApi* NimbDovi::getMessageApiObject() {
    return messageApi_.get();
}

DoviNoteApi* NimbDovi::getNoteApiObject() {
    return noteApi_.get();
}

DoviOpversionApi* NimbDovi::getOpversionApiObject() {
    return opversionApi_.get();
}

DoviRemarkApi* NimbDovi::getRemarkApiObject() {
    return remarkApi_.get();
}

DoviSearchApi* NimbDovi::getSearchApiObject() {
    return searchApi_.get();
}

DoviUserInfoApi* NimbDovi::getUserInfoApiObject() {
    return userInfoApi_.get();
}

DoviUserResourceApi* NimbDovi::getUserResourceApiObject() {
    return userResourceApi_.get();
}

DoviV3CorpApi* NimbDovi::getV3CorpApiObject() {
    return v3CorpApi_.get();
}

DoviV3FileLabelsApi* NimbDovi::getV3FileLabelsApiObject() {
    return v3FileLabelsApi_.get();
}

DoviV3HistoryApi* NimbDovi::getV3HistoryApiObject() {
    return v3HistoryApi_.get();
}

DoviV3LinksApi* NimbDovi::getV3LinksApiObject() {
    return v3LinksApi_.get();
}

DoviV3ReadMemoApi* NimbDovi::getV3ReadMemoApiObject() {
    return v3ReadMemoApi_.get();
}

DoviV3RecycleApi* NimbDovi::getV3RecycleApiObject() {
    return v3RecycleApi_.get();
}

DoviV3RoamingApi* NimbDovi::getV3RoamingApiObject() {
    return v3RoamingApi_.get();
}

// The getters only read pointers set in the constructor, so they need no lock among themselves,
// but none may run while the facade is being destroyed.
DoviV3SearchApi* NimbDovi::getV3SearchApiObject() {
    return v3SearchApi_.get();
}

}  // namespace pellora
