/*
 * Gathers the document service's request interfaces behind one abstract class of argument-free
 * getters. A host receives an instance from INimbModule::createDovi as a unique_ptr, asks it for
 * an interface and makes its requests there. File transfers take the separate path through
 * getFile, whose INimbFile is given the session on each call. Since the host owns only the facade,
 * it must keep that unique_ptr for as long as it uses a pointer taken from it.
 */
#pragma once

#include "pellora/IDoviDeviceApi.h"
#include "pellora/IDoviFileApi.h"
#include "pellora/IDoviFolderApi.h"
#include "pellora/IDoviGroupApi.h"
#include "pellora/IDoviLightlinkApi.h"
#include "pellora/IDoviLoginApi.h"
#include "pellora/IDoviMessageApi.h"
#include "pellora/IDoviNoteApi.h"
#include "pellora/IDoviOpversionApi.h"
#include "pellora/IDoviRemarkApi.h"
#include "pellora/IDoviRoamingApi.h"
#include "pellora/IDoviSearchApi.h"
#include "pellora/IDoviUserInfoApi.h"
#include "pellora/IDoviUserResourceApi.h"
#include "pellora/IDoviV3CorpApi.h"
#include "pellora/IDoviV3FileApi.h"
#include "pellora/IDoviV3FileLabelsApi.h"
#include "pellora/IDoviV3GroupApi.h"
#include "pellora/IDoviV3HistoryApi.h"
#include "pellora/IDoviV3LinksApi.h"
#include "pellora/IDoviV3ReadMemoApi.h"
#include "pellora/IDoviV3RecycleApi.h"
#include "pellora/IDoviV3RoamingApi.h"
#include "pellora/IDoviV3SearchApi.h"
#include "pellora/INimbFile.h"

namespace pellora {

// The cloud-document service's facade. The pointers it hands out belong to it: never null, valid
// while it lives, the same on every call, never deleted by the caller.
class INimbDovi {
public:
    // Virtual because the unique_ptr from createDovi deletes the implementation through this base
    // type.
    virtual ~INimbDovi() {}
    // Callers reach these getters by vtable slot, so inserting or reordering one means rebuilding
    // hosts together with the kit.
    virtual IDoviDeviceApi* getDeviceApi() = 0;
    virtual IDoviFileApi* getFileApi() = 0;
    virtual IDoviFolderApi* getFolderApi() = 0;
    virtual IDoviGroupApi* getGroupApi() = 0;
    virtual IDoviLightlinkApi* getLightlinkApi() = 0;
    virtual IDoviLoginApi* getLoginApi() = 0;
    virtual IDoviMessageApi* getMessageApi() = 0;
    virtual IDoviNoteApi* getNoteApi() = 0;
    virtual IDoviOpversionApi* getOpversionApi() = 0;
    virtual IDoviRemarkApi* getRemarkApi() = 0;
    virtual IDoviRoamingApi* getRoamingApi() = 0;
    virtual IDoviSearchApi* getSearchApi() = 0;
    virtual IDoviUserInfoApi* getUserInfoApi() = 0;
    virtual IDoviUserResourceApi* getUserResourceApi() = 0;
    // File, group, roaming and search have a getter both with and without V3, each returning its
    // own interface type.
    virtual IDoviV3CorpApi* getV3CorpApi() = 0;
    virtual IDoviV3FileApi* getV3FileApi() = 0;
    virtual IDoviV3FileLabelsApi* getV3FileLabelsApi() = 0;
    virtual IDoviV3GroupApi* getV3GroupApi() = 0;
    virtual IDoviV3HistoryApi* getV3HistoryApi() = 0;
    virtual IDoviV3LinksApi* getV3LinksApi() = 0;
    virtual IDoviV3ReadMemoApi* getV3ReadMemoApi() = 0;
    virtual IDoviV3RecycleApi* getV3RecycleApi() = 0;
    virtual IDoviV3RoamingApi* getV3RoamingApi() = 0;
    virtual IDoviV3SearchApi* getV3SearchApi() = 0;
    // The file facade of this document facade, apart from the one INimbModule::createFile makes.
    virtual INimbFile* getFile() = 0;
};

}  // namespace pellora
