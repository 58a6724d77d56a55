/*
 * Creates, lists, reads, deletes and locates downloads of user resources. All requests start from
 * the same base path, with the type alone for creating and listing, and type and id together for a
 * single resource. Every submit passes ipStrategy(), so the address choice is the same throughout.
 */
#include "api/dovi/DoviUserResourceApi.h"

#include "model/DocumentV1FileTags.h"

namespace pellora {

IDoviUserResourceApi::IDoviUserResourceApi() = default;
IDoviUserResourceApi::IDoviUserResourceApi(const IDoviUserResourceApi&) = default;
IDoviUserResourceApi::~IDoviUserResourceApi() = default;

namespace {

// Shared base path without a trailing slash; the segment steps add what follows it.
constexpr char kResources[] = "/api/user_resources";

}  // namespace

DoviUserResourceApi::DoviUserResourceApi() = default;

DoviUserResourceApi::~DoviUserResourceApi() = default;

// The type goes into the path and is not repeated in the body. The commit metas are a list, so
// they need jsonObjectArray(), which takes two names besides the values.
void DoviUserResourceApi::createResource(const Session& session, const ResourceCreateInfo& info,
                                         std::weak_ptr<INimbCallback<ResourceInfo>> callback) {
    call(&session, SignReqBuilder::kPost)
        .path(kResources)
        .segment(info.type)
        .json("name", info.name)
        .json("size", info.size)
        .json("sha1", info.sha1)
        .json("store", info.store)
        .json("storid", info.storid)
        .json("file_meta", info.file_meta)
        .jsonObjectArray("commit_metas", "commit_meta", info.commit_metas)
        .submitRecord(std::move(callback), ipStrategy());
}

void DoviUserResourceApi::getResources(const Session& session, const std::string& type,
                                       std::weak_ptr<INimbCallback<std::vector<ResourceInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path(kResources)
        .segment(type)
        .submitRecords<UserResourceInfos>(std::move(callback), ipStrategy());
}

// Type and id name a resource together, as one segment: the service reads the '/' between them
// percent-encoded.
void DoviUserResourceApi::getResource(const Session& session, const std::string& type, const std::string& id,
                                      std::weak_ptr<INimbCallback<ResourceInfo>> callback) {
    // Type "font" and id "12" give the one segment font%2F12. Two segment() calls would make two
    // path parts instead, which the service does not read as this resource.
    call(&session, SignReqBuilder::kGet)
        .path(kResources)
        .segmentPair(type, id)
        .submitRecord(std::move(callback), ipStrategy());
}

// Must name the resource with segmentPair() exactly as getResource() does, or the two would
// address different things.
void DoviUserResourceApi::deleteResource(const Session& session, const std::string& type,
                                         const std::string& id, std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, SignReqBuilder::kDelete)
        .path(kResources)
        .segmentPair(type, id)
        .submitVoid(std::move(callback), ipStrategy());
}

// The "/download" part is added after the pair and stays a path part of its own. The store
// argument is a query value sent with the request, separate from the store named in the answer.
void DoviUserResourceApi::getResourceDownloadInfo(const Session& session, const std::string& type,
                                                  const std::string& id, const std::string& store,
                                                  std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) {
    // The answer names its own store, which the one-argument parser reads.
    call(&session, SignReqBuilder::kGet)
        .path(kResources)
        .segmentPair(type, id)
        .path("/download")
        .query("isblocks", "1")
        .query("store", store)
        .submitRecord(std::move(callback), ipStrategy());
}

}  // namespace pellora
