#pragma once

namespace pellora {

// The stores the document service names in its upload and download answers, and the store texts
// the transfers request.
namespace store {
constexpr const char* kBigTq7OrTq7 = "bigtq7_tq7";
constexpr const char* kBigTq7 = "bigtq7";
constexpr const char* kTq7 = "tq7";
constexpr const char* kRv = "rv";
constexpr const char* kQiNiu = "qn";
constexpr const char* kS3 = "s3";
constexpr const char* kAnyForDownload = "bigtq7_tq7_qn_rv";
}  // namespace store

// The failure of a store the family cannot handle.
constexpr const char* kUnknownStorageType = "unknown storage type!";

}  // namespace pellora
