/*
 * Reports the outcome of logins, transfers, verifications and file access as named usage events.
 * Each collect function hands send an event name and a lambda that builds its fields, and send
 * runs the lambda only when collection is on. The fields are plain strings without names, so their
 * order is their meaning and must stay fixed for each event. Failures with a kit exception append
 * the same three error fields through appendError.
 */
#include "core/usage/InfoCollectEvents.h"

#include <vector>

#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectFields.h"
#include "core/usage/InfoCollectSwitch.h"
#include "pellora/NimbInfoCollectBase.h"

namespace pellora {

namespace {

using Fields = std::vector<std::string>;

// The fields are made only while events are sent: a failure's detail is masked, paths are hashed
// and files measured for nothing otherwise.
template <typename MakeFields>
void send(const char* event, MakeFields makeFields) {
    // Leaving here means the lambda never runs. The lambdas capture by reference, which is sound
    // because send calls them before it returns and does not keep them.
    if (!isInfoCollectSend()) {
        return;
    }
    NimbInfoCollectBase::instance().sendInfo(event, makeFields());
}

std::string elapsedField(int64_t startMs) {
    // The time is taken when the fields are built, so it covers everything from startMs up to the
    // report.
    return std::to_string(elapsedMs(startMs));
}

// error class, code, detail: the tail of every failure event that has a kit exception.
void appendError(Fields& fields, const NimbException& error) {
    // Appended in this fixed order after the event's own fields. Anything that comes later, such
    // as a store's URL, has to be pushed after this call.
    fields.push_back(errorClass(error));
    fields.push_back(std::to_string(error.getCode()));
    fields.push_back(errorDetail(error));
}

Fields commitFields(const std::string& fileSha1, const std::string& proxyAddress, int64_t startMs,
                    const std::string& store, bool roaming, bool exist, const std::string& fileId) {
    // Shared by the success and failure events of a commit, so their first seven fields stay
    // aligned; a failure then adds its three error fields.
    return {fileSha1, proxyField(proxyAddress), elapsedField(startMs),
            store,    flagField(roaming),       flagField(exist),
            fileId};
}

Fields pathCodeFields(const std::string& path, int code, const char* failText, const char* cancelText) {
    Fields fields{pathField(path)};
    // Only -1 and -2 add a second field. With code -2 and the upload texts the result is the path
    // field and "upload_cancel"; with code 0 it is the path field alone.
    if (code == -1) {
        fields.push_back(failText);
    } else if (code == -2) {
        fields.push_back(cancelText);
    }
    return fields;
}

}  // namespace

void collectLoginSuccess(int64_t startMs) {
    send("public_pellora_login_success", [&] { return Fields{elapsedField(startMs)}; });
}

void collectLoginFail(int64_t startMs, const NimbException& error) {
    send("public_pellora_login_fail", [&] {
        // The elapsed time comes first, as in the success event, and the error fields make four in
        // all.
        Fields fields{elapsedField(startMs)};
        appendError(fields, error);
        return fields;
    });
}

void collectUploadRequestSuccess(const std::string& path, const std::string& proxyAddress, int64_t startMs) {
    send("public_pellora_upload_request_success", [&] {
        // The file's size is looked up by path at the moment of the report, not when the upload
        // began.
        return Fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs), fileSizeField(path)};
    });
}

void collectUploadRequestFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                              const NimbException& error) {
    send("public_pellora_upload_request_fail", [&] {
        // Repeats the four fields of the success event before the error fields, so both events can
        // be read by the same positions.
        Fields fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs), fileSizeField(path)};
        appendError(fields, error);
        return fields;
    });
}

void collectUploadFileSuccess(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                              const std::string& store, bool resumed) {
    send("public_pellora_upload_file_success", [&] {
        // The first four fields match those of the upload request events; the store and the resume
        // flag follow.
        return Fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs), fileSizeField(path),
                      store,           flagField(resumed)};
    });
}

void collectUploadFileFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                           const std::string& store, bool resumed, const NimbException& error,
                           const std::string& storeUrl) {
    send("public_pellora_upload_file_fail", [&] {
        Fields fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs), fileSizeField(path),
                      store,           flagField(resumed)};
        appendError(fields, error);
        // Only what urlSchemeHost makes of the store's URL is sent, as the tenth and last field,
        // after the error fields.
        fields.push_back(urlSchemeHost(storeUrl));
        return fields;
    });
}

void collectUploadCommitSuccess(const std::string& fileSha1, const std::string& proxyAddress, int64_t startMs,
                                const std::string& store, bool roaming, bool exist,
                                const std::string& fileId) {
    send("public_pellora_upload_commit_success",
         [&] { return commitFields(fileSha1, proxyAddress, startMs, store, roaming, exist, fileId); });
}

void collectUploadCommitFail(const std::string& fileSha1, const std::string& proxyAddress, int64_t startMs,
                             const std::string& store, bool roaming, bool exist, const std::string& fileId,
                             const NimbException& error) {
    send("public_pellora_upload_commit_fail", [&] {
        // The values are the same as for a success, so exist and fileId are sent even though the
        // commit failed.
        Fields fields = commitFields(fileSha1, proxyAddress, startMs, store, roaming, exist, fileId);
        appendError(fields, error);
        return fields;
    });
}

void collectDownloadRequestSuccess(const std::string& path, const std::string& proxyAddress,
                                   int64_t startMs) {
    send("public_pellora_download_request_success", [&] {
        // Unlike the upload request events, this one carries no file size.
        return Fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs)};
    });
}

void collectDownloadRequestFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                                const NimbException& error) {
    send("public_pellora_download_request_fail", [&] {
        // Three fields precede the error fields here, so the error class is the fourth field,
        // where the upload request failure has it fifth.
        Fields fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs)};
        appendError(fields, error);
        return fields;
    });
}

void collectDownloadFileSuccess(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                                const std::string& store, bool resume) {
    send("public_pellora_download_file_success", [&] {
        // The size comes last here, not fourth as in the upload events, and is measured on the
        // file at path when the event is built.
        return Fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs),
                      store,           flagField(resume),        fileSizeField(path)};
    });
}

void collectDownloadFileFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                             const std::string& store, bool resume, const NimbException& error,
                             const std::string& downloadUrl) {
    send("public_pellora_download_file_fail", [&] {
        // No size is sent for a failed download, so the error class is the sixth field and the
        // URL's part the ninth.
        Fields fields{pathField(path), proxyField(proxyAddress), elapsedField(startMs), store,
                      flagField(resume)};
        appendError(fields, error);
        fields.push_back(urlSchemeHost(downloadUrl));
        return fields;
    });
}

void collectDownloadVerifySuccess(const std::string& store, bool resume) {
    send("public_pellora_download_verify_success", [&] { return Fields{store, flagField(resume)}; });
}

void collectDownloadVerifyFail(const std::string& store, bool resume) {
    // The event name alone tells a failed verification from a successful one; the fields are the
    // same and hold no error.
    send("public_pellora_download_verify_fail", [&] { return Fields{store, flagField(resume)}; });
}

void collectWriteFileSuccess(const std::string& path) {
    send("public_pellora_write_file_success", [&] { return Fields{pathField(path)}; });
}

void collectWriteFileFail(const std::string& path, const std::exception& error) {
    // The parameter is a std::exception, which has no kit code, so only its class follows the
    // path.
    send("public_pellora_write_file_fail", [&] { return Fields{pathField(path), errorClass(error)}; });
}

void collectWriteFileFailByCode(const std::string& path, int code) {
    // Uses the same event name as collectWriteFileFail, but the second field is a fixed text in
    // place of an error class, and is absent for codes other than -1 and -2.
    send("public_pellora_write_file_fail",
         [&] { return pathCodeFields(path, code, "upload_fail", "upload_cancel"); });
}

void collectReadFileSuccess(const std::string& path) {
    send("public_pellora_read_file_success", [&] { return Fields{pathField(path)}; });
}

void collectReadFileFail(const std::string& path, const std::exception& error) {
    send("public_pellora_read_file_fail", [&] { return Fields{pathField(path), errorClass(error)}; });
}

void collectReadFileFailByCode(const std::string& path, int code) {
    // Reading is reported with the download texts, so code -1 gives "download_fail" as the second
    // field.
    send("public_pellora_read_file_fail",
         [&] { return pathCodeFields(path, code, "download_fail", "download_cancel"); });
}

void collectReaderWriterThrowable(const std::string& step, const std::exception& error) {
    // step is sent exactly as the caller gives it, and the error's detail follows without its
    // class.
    send("public_pellora_reader_writer_throwable", [&] { return Fields{step, errorDetail(error)}; });
}

}  // namespace pellora
