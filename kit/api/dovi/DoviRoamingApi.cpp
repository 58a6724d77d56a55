/*
 * Reads, creates, updates and deletes roaming records, looked up by record id, by file, by path or
 * as a list. Each public method either builds its own chain from call() to a submit method or, for
 * the two lookups by file, shares getFileRoaming(). Some calls hand ipStrategy() to the submit
 * method to choose the addresses used, one names the host explicitly, and the rest leave the
 * choice to the submit method's default. Keep that choice when editing a chain, since it is part
 * of how the call behaves.
 */
#include "api/dovi/DoviRoamingApi.h"

#include "model/DocumentV1FileTags.h"

namespace pellora {

DoviRoamingApi::DoviRoamingApi() = default;

DoviRoamingApi::~DoviRoamingApi() = default;

// The signature lists the sort time, then the end, then the start. All three are pointers of one
// type, so a swapped pair compiles and asks for a different period.
void DoviRoamingApi::getRoamingPeriod(const Session& session, const long long* sortTime,
                                      const long long* endTime, const long long* startTime,
                                      const char* appType, const long long* offset, const long long* count,
                                      std::weak_ptr<INimbCallback<RoamingListInfo>> callback) {
    call(&session, kGet)
        .path("/api/roaminginfos/period")
        .query("sort_time", sortTime)
        .query("end_time", endTime)
        .query("start_time", startTime)
        .query("offset", offset)
        .query("count", count)
        .query("app_type", appType)
        .submitRecord(std::move(callback), ipStrategy());
}

// Fixes the address choice to the host; getFileRoamingInfoByIp() sends the same request with
// ipStrategy() instead.
void DoviRoamingApi::getFileRoamingInfo(const Session& session, const std::string& fileId,
                                        std::weak_ptr<INimbCallback<RoamingInfo>> callback) {
    getFileRoaming(session, fileId, Addresses::kHost, std::move(callback));
}

// Unlike getRoamingPeriod(), this takes no start or end time and passes no address choice. The
// result is still a RoamingListInfo, a single record rather than a vector.
void DoviRoamingApi::getCollection(const Session& session, const long long* sortTime, const long long* offset,
                                   const long long* count, const char* appType,
                                   std::weak_ptr<INimbCallback<RoamingListInfo>> callback) {
    call(&session, kGet)
        .path("/api/roaminginfos/collection")
        .query("sort_time", sortTime)
        .query("offset", offset)
        .query("count", count)
        .query("app_type", appType)
        .submitRecord(std::move(callback));
}

// Only external travels in the query string; the other fields form the JSON body under their own
// names. The answer has its own type, RoamingExistFileInfo, so it cannot be handled by a callback
// written for the RoamingInfo calls.
void DoviRoamingApi::createRoamingInfo(const Session& session, const RoamingCreateInfo& info,
                                       std::weak_ptr<INimbCallback<RoamingExistFileInfo>> callback) {
    call(&session, kPost)
        .path("/api/roaminginfos")
        .query("external", info.external)
        .json("fileid", info.fileid)
        .json("groupid", info.groupid)
        .json("parentid", info.parentid)
        .json("name", info.name)
        .json("app_type", info.app_type)
        .json("operation", info.operation)
        .json("current_device_id", info.current_device_id)
        .json("current_device_type", info.current_device_type)
        .json("current_device_name", info.current_device_name)
        .json("size", info.size)
        .json("status", info.status)
        .json("path", info.path)
        .json("is_third_party", info.is_third_party)
        .json("file_ctime", info.file_ctime)
        .json("summary", info.summary)
        .json("location", info.location)
        .submitRecord(std::move(callback), ipStrategy());
}

// Looks the record up by its own id. For a file id use getFileRoamingInfo(), which goes through
// /api/files.
void DoviRoamingApi::getRoamingInfo(const Session& session, const std::string& roamingId,
                                    std::weak_ptr<INimbCallback<RoamingInfo>> callback) {
    call(&session, kGet).path("/api/roaminginfos").segment(roamingId).submitRecord(std::move(callback));
}

void DoviRoamingApi::updateRoamingInfo(const Session& session, const std::string& roamingId, int collection,
                                       const char* status, const char* summary,
                                       std::weak_ptr<INimbCallback<RoamingInfo>> callback) {
    // Only the collection mark can be set here, never cleared; the service expects "thumbnail"
    // in every update.
    const long long collected = 1;
    // Any non-zero collection is sent as 1, so 5 and -1 both give 1, while 0 passes a null pointer
    // instead of the number 0. The pointer refers to a local variable, so json() has to read it
    // before this method returns. An empty text is sent for "thumbnail" whatever the arguments
    // are.
    call(&session, kPut)
        .path("/api/roaminginfos")
        .segment(roamingId)
        .json("collection", collection != 0 ? &collected : nullptr)
        .json("status", status)
        .json("summary", summary)
        .json("thumbnail", "")
        .submitRecord(std::move(callback), ipStrategy());
}

// Sends no statement about the underlying file; deleteRoamingInfoKeepFile() is the variant that
// does.
void DoviRoamingApi::deleteRoamingInfo(const Session& session, const std::string& roamingId,
                                       std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete).path("/api/roaminginfos").segment(roamingId).submitVoid(std::move(callback));
}

// Keeping the file depends on two differences from deleteRoamingInfo(): the v2 path and the
// explicit "delete_file" value of "0". Merging the two methods would have to preserve both.
void DoviRoamingApi::deleteRoamingInfoKeepFile(const Session& session, const std::string& roamingId,
                                               std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete)
        .path("/api/v2/roaminginfos")
        .segment(roamingId)
        .query("delete_file", "0")
        .submitVoid(std::move(callback));
}

void DoviRoamingApi::getFileRoamingInfoByIp(const Session& session, const std::string& fileId,
                                            std::weak_ptr<INimbCallback<RoamingInfo>> callback) {
    getFileRoaming(session, fileId, ipStrategy(), std::move(callback));
}

// The single place where the lookup by file is built, so both public variants stay identical
// except for the addresses. File "f3" gives /api/files/f3/roaminginfo, with the last part in the
// singular.
void DoviRoamingApi::getFileRoaming(const Session& session, const std::string& fileId, Addresses addresses,
                                    std::weak_ptr<INimbCallback<RoamingInfo>> callback) {
    call(&session, kGet)
        .path("/api/files")
        .segment(fileId)
        .path("/roaminginfo")
        .submitRecord(std::move(callback), addresses);
}

// The path here is a query value, not part of the request's own path, and it is paired with the id
// of the device named as the original one. The endpoint is the singular /api/roaminginfo, distinct
// from the plural one used by the lists.
void DoviRoamingApi::getRoamingInfoByPath(const Session& session, const std::string& path,
                                          const std::string& firstDeviceId,
                                          std::weak_ptr<INimbCallback<RoamingInfo>> callback) {
    call(&session, kGet)
        .path("/api/roaminginfo")
        .query("original_device_id", firstDeviceId)
        .query("path", path)
        .submitRecord(std::move(callback));
}

// Here the start time comes before the sort time, the reverse of their order in
// getRoamingPeriod(). The app type is a string reference, so it cannot be null as the pointer in
// that method can. The result is a plain vector of records.
void DoviRoamingApi::getRoamingInfos(const Session& session, const long long* startTime,
                                     const long long* sortTime, const long long* offset,
                                     const long long* count, const std::string& appType,
                                     std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) {
    call(&session, kGet)
        .path("/api/roaminginfos")
        .query("start_time", startTime)
        .query("sort_time", sortTime)
        .query("offset", offset)
        .query("count", count)
        .query("app_type", appType)
        .submitRecords<RoamingInfos>(std::move(callback), ipStrategy());
}

// The user id comes from the session, so a caller cannot name another user. Off is sent as an
// explicit 0 rather than by leaving the field out.
void DoviRoamingApi::setRoamingSwitch(const Session& session, bool on,
                                      std::weak_ptr<INimbCallbackVoid> callback) {
    // The switch is the session's own user's; the service takes it as a number.
    call(&session, kPut)
        .path("/api/users")
        .segment(session.getUserId())
        .path("/roamingswitch")
        .json("switch", on ? 1 : 0)
        .submitVoid(std::move(callback));
}

}  // namespace pellora
