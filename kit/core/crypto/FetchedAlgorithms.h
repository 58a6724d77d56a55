#pragma once

struct evp_md_st;
struct evp_cipher_st;

namespace pellora {

// OpenSSL's digests and ciphers the kit uses, fetched once for the process: naming EVP_md5(),
// EVP_aes_256_ecb() and the like at each use makes OpenSSL look the implementation up again, under
// a lock, at every initialisation. Null when OpenSSL has none.
const evp_md_st* fetchedMd5();
const evp_md_st* fetchedSha1();
const evp_cipher_st* fetchedAes256Ecb();
const evp_cipher_st* fetchedAes256Cbc();

}  // namespace pellora
