#include "api/NimbDovi.h"

namespace pellora {

NimbDovi::NimbDovi()
    : fileApi_(std::make_unique<DoviFileApi>()),
      v3CorpApi_(std::make_unique<DoviV3CorpApi>()),
      v3FileApi_(std::make_unique<DoviV3FileApi>()),
      v3FileLabelsApi_(std::make_unique<DoviV3FileLabelsApi>()),
      v3GroupApi_(std::make_unique<DoviV3GroupApi>()),
      v3HistoryApi_(std::make_unique<DoviV3HistoryApi>()),
      v3LinksApi_(std::make_unique<DoviV3LinksApi>()),
      v3ReadMemoApi_(std::make_unique<DoviV3ReadMemoApi>()),
      v3RecycleApi_(std::make_unique<DoviV3RecycleApi>()),
      v3RoamingApi_(std::make_unique<DoviV3RoamingApi>()),
      v3SearchApi_(std::make_unique<DoviV3SearchApi>()) {}

NimbDovi::~NimbDovi() = default;

IDoviDeviceApi* NimbDovi::getDeviceApi() {
    return nullptr;
}

IDoviFileApi* NimbDovi::getFileApi() {
    return fileApi_.get();
}

IDoviFolderApi* NimbDovi::getFolderApi() {
    return nullptr;
}

IDoviGroupApi* NimbDovi::getGroupApi() {
    return nullptr;
}

IDoviLightlinkApi* NimbDovi::getLightlinkApi() {
    return nullptr;
}

IDoviLoginApi* NimbDovi::getLoginApi() {
    return nullptr;
}

IDoviMessageApi* NimbDovi::getMessageApi() {
    return nullptr;
}

IDoviNoteApi* NimbDovi::getNoteApi() {
    return nullptr;
}

IDoviOpversionApi* NimbDovi::getOpversionApi() {
    return nullptr;
}

IDoviRemarkApi* NimbDovi::getRemarkApi() {
    return nullptr;
}

IDoviRoamingApi* NimbDovi::getRoamingApi() {
    return nullptr;
}

IDoviSearchApi* NimbDovi::getSearchApi() {
    return nullptr;
}

IDoviUserInfoApi* NimbDovi::getUserInfoApi() {
    return nullptr;
}

IDoviUserResourceApi* NimbDovi::getUserResourceApi() {
    return nullptr;
}

IDoviV3CorpApi* NimbDovi::getV3CorpApi() {
    return v3CorpApi_.get();
}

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

INimbFile* NimbDovi::getFile() {
    return nullptr;
}

DoviLightlinkApi* NimbDovi::getLightlinkApiObject() {
    return nullptr;
}

DoviLoginApi* NimbDovi::getLoginApiObject() {
    return nullptr;
}

DoviMessageApi* NimbDovi::getMessageApiObject() {
    return nullptr;
}

DoviNoteApi* NimbDovi::getNoteApiObject() {
    return nullptr;
}

DoviOpversionApi* NimbDovi::getOpversionApiObject() {
    return nullptr;
}

DoviRemarkApi* NimbDovi::getRemarkApiObject() {
    return nullptr;
}

DoviSearchApi* NimbDovi::getSearchApiObject() {
    return nullptr;
}

DoviUserInfoApi* NimbDovi::getUserInfoApiObject() {
    return nullptr;
}

DoviUserResourceApi* NimbDovi::getUserResourceApiObject() {
    return nullptr;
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

DoviV3SearchApi* NimbDovi::getV3SearchApiObject() {
    return v3SearchApi_.get();
}

}  // namespace pellora
