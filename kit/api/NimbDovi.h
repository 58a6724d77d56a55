/*
 * Puts the document clients behind one owner, so that a caller has a single object to keep alive.
 * The class holds its clients by unique_ptr and returns raw, borrowed pointers: first the
 * interface getters, then the object getters that keep the concrete type. To add a client, give it
 * a member, an initializer in the constructor and a getter.
 */
#pragma once

#include <memory>

#include "api/NimbFile.h"
#include "api/dovi/DoviDeviceApi.h"
#include "api/dovi/DoviFileApi.h"
#include "api/dovi/DoviFolderApi.h"
#include "api/dovi/DoviGroupApi.h"
#include "api/dovi/DoviLightlinkApi.h"
#include "api/dovi/DoviLoginApi.h"
#include "api/dovi/DoviMessageApi.h"
#include "api/dovi/DoviNoteApi.h"
#include "api/dovi/DoviOpversionApi.h"
#include "api/dovi/DoviRemarkApi.h"
#include "api/dovi/DoviRoamingApi.h"
#include "api/dovi/DoviSearchApi.h"
#include "api/dovi/DoviUserInfoApi.h"
#include "api/dovi/DoviUserResourceApi.h"
#include "api/dovi/DoviV3CorpApi.h"
#include "api/dovi/DoviV3FileApi.h"
#include "api/dovi/DoviV3FileLabelsApi.h"
#include "api/dovi/DoviV3GroupApi.h"
#include "api/dovi/DoviV3HistoryApi.h"
#include "api/dovi/DoviV3LinksApi.h"
#include "api/dovi/DoviV3ReadMemoApi.h"
#include "api/dovi/DoviV3RecycleApi.h"
#include "api/dovi/DoviV3RoamingApi.h"
#include "api/dovi/DoviV3SearchApi.h"
#include "pellora/INimbDovi.h"

namespace pellora {

// The document facade: creates its API objects with itself, in the order of its getters, and frees
// them in reverse order; its own file facade comes last and goes first.
class NimbDovi : public INimbDovi {
public:
    // When it returns, each member holds an object; when it throws, there is no NimbDovi and the
    // parts built so far are freed.
    NimbDovi();
    // Virtual through the base, so deleting the INimbDovi pointer that NimbModule::createDovi()
    // returns frees the clients as well.
    ~NimbDovi() override;
    // With the copy operations deleted there is no move either, so the clients stay with one
    // facade for its whole life and a pointer from a getter cannot change owner.
    NimbDovi(const NimbDovi&) = delete;
    NimbDovi& operator=(const NimbDovi&) = delete;

    IDoviDeviceApi* getDeviceApi() override;
    IDoviFileApi* getFileApi() override;
    IDoviFolderApi* getFolderApi() override;
    IDoviGroupApi* getGroupApi() override;
    IDoviLightlinkApi* getLightlinkApi() override;
    IDoviLoginApi* getLoginApi() override;
    IDoviMessageApi* getMessageApi() override;
    IDoviNoteApi* getNoteApi() override;
    IDoviOpversionApi* getOpversionApi() override;
    IDoviRemarkApi* getRemarkApi() override;
    IDoviRoamingApi* getRoamingApi() override;
    IDoviSearchApi* getSearchApi() override;
    IDoviUserInfoApi* getUserInfoApi() override;
    IDoviUserResourceApi* getUserResourceApi() override;
    IDoviV3CorpApi* getV3CorpApi() override;
    IDoviV3FileApi* getV3FileApi() override;
    IDoviV3FileLabelsApi* getV3FileLabelsApi() override;
    IDoviV3GroupApi* getV3GroupApi() override;
    IDoviV3HistoryApi* getV3HistoryApi() override;
    IDoviV3LinksApi* getV3LinksApi() override;
    IDoviV3ReadMemoApi* getV3ReadMemoApi() override;
    IDoviV3RecycleApi* getV3RecycleApi() override;
    IDoviV3RoamingApi* getV3RoamingApi() override;
    IDoviV3SearchApi* getV3SearchApi() override;
    // The file facade keeps no state between calls, so callers can share it, and transfers posted
    // through it run on after the NimbDovi is gone.
    INimbFile* getFile() override;

    // The objects of the clients that derive from their service base first.
    virtual DoviLightlinkApi* getLightlinkApiObject();
    // Virtual, so a subclass can hand out another object. Such an override does not change
    // getLoginApi(), which reads loginApi_ itself; override both to replace the client everywhere.
    virtual DoviLoginApi* getLoginApiObject();
    virtual DoviMessageApi* getMessageApiObject();
    virtual DoviNoteApi* getNoteApiObject();
    virtual DoviOpversionApi* getOpversionApiObject();
    virtual DoviRemarkApi* getRemarkApiObject();
    virtual DoviSearchApi* getSearchApiObject();
    virtual DoviUserInfoApi* getUserInfoApiObject();
    virtual DoviUserResourceApi* getUserResourceApiObject();
    virtual DoviV3CorpApi* getV3CorpApiObject();
    virtual DoviV3FileLabelsApi* getV3FileLabelsApiObject();
    virtual DoviV3HistoryApi* getV3HistoryApiObject();
    virtual DoviV3LinksApi* getV3LinksApiObject();
    virtual DoviV3ReadMemoApi* getV3ReadMemoApiObject();
    virtual DoviV3RecycleApi* getV3RecycleApiObject();
    virtual DoviV3RoamingApi* getV3RoamingApiObject();
    virtual DoviV3SearchApi* getV3SearchApiObject();

private:
    // Members are destroyed in reverse order of declaration, i.e. of creation.
    std::unique_ptr<DoviDeviceApi> deviceApi_;
    // Position matters, whatever the constructor's list says: a client put between deviceApi_ and
    // fileApi_ would be created second and freed second to last.
    std::unique_ptr<DoviFileApi> fileApi_;
    std::unique_ptr<DoviFolderApi> folderApi_;
    std::unique_ptr<DoviGroupApi> groupApi_;
    std::unique_ptr<DoviLightlinkApi> lightlinkApi_;
    std::unique_ptr<DoviLoginApi> loginApi_;
    std::unique_ptr<DoviMessageApi> messageApi_;
    std::unique_ptr<DoviNoteApi> noteApi_;
    std::unique_ptr<DoviOpversionApi> opversionApi_;
    std::unique_ptr<DoviRemarkApi> remarkApi_;
    std::unique_ptr<DoviRoamingApi> roamingApi_;
    std::unique_ptr<DoviSearchApi> searchApi_;
    std::unique_ptr<DoviUserInfoApi> userInfoApi_;
    std::unique_ptr<DoviUserResourceApi> userResourceApi_;
    std::unique_ptr<DoviV3CorpApi> v3CorpApi_;
    // The V3 clients do not replace the plain ones: v3FileApi_ and fileApi_ are separate objects
    // that live side by side.
    std::unique_ptr<DoviV3FileApi> v3FileApi_;
    std::unique_ptr<DoviV3FileLabelsApi> v3FileLabelsApi_;
    std::unique_ptr<DoviV3GroupApi> v3GroupApi_;
    std::unique_ptr<DoviV3HistoryApi> v3HistoryApi_;
    std::unique_ptr<DoviV3LinksApi> v3LinksApi_;
    std::unique_ptr<DoviV3ReadMemoApi> v3ReadMemoApi_;
    std::unique_ptr<DoviV3RecycleApi> v3RecycleApi_;
    std::unique_ptr<DoviV3RoamingApi> v3RoamingApi_;
    std::unique_ptr<DoviV3SearchApi> v3SearchApi_;
    // Built without arguments, so it gets no pointer to the clients above and does not depend on
    // them through this class.
    std::unique_ptr<NimbFile> file_;
};

}  // namespace pellora
