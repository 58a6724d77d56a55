#pragma once

struct evp_md_st;

namespace pellora {

// OpenSSL's MD5 and SHA-1, fetched once for the process: naming EVP_md5() or EVP_sha1() at each
// digest makes OpenSSL look the implementation up again under a lock. Null when OpenSSL has none.
const evp_md_st* fetchedMd5();
const evp_md_st* fetchedSha1();

}  // namespace pellora
