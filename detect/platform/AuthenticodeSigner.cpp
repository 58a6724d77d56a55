/*
 * Verifies the signature embedded in a Windows program file and gives the signer's name, or an
 * empty name with the problem. Two checks depend on each other: PKCS7_verify() ties the signed
 * content to a trusted certificate, and the image digest ties that content to the bytes of this
 * file. The first alone says nothing about the file, the second alone nothing about the signer.
 * verifiedSigner() runs the steps in order and returns at the first that fails.
 */
#include "platform/AuthenticodeSigner.h"

#include <QFile>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <optional>

#include "platform/PeImage.h"

namespace pellora::detect {

namespace {

// The file is read into memory as a whole, so its size is limited first; exactly 268435456 bytes
// still pass.
constexpr qint64 kLargestFile = 256 * 1024 * 1024;
// The content types of a signed program: indirect data about a PE image.
constexpr const char* kIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kPeImageDataOid = "1.3.6.1.4.1.311.2.1.15";

// Makes an OpenSSL free function part of the pointer type, so the unique_ptr needs no stored
// function pointer.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using SigPtr = std::unique_ptr<X509_SIG, Deleter<X509_SIG, X509_SIG_free>>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT, ASN1_OBJECT_free>>;

// OpenSSL keeps its failures in a per-thread queue: leave it empty behind each check.
struct ClearErrors {
    ~ClearErrors() { ERR_clear_error(); }
};

// The 1 makes OBJ_txt2obj accept the dotted number form only. A null object matches nothing.
bool isOid(const ASN1_OBJECT* object, const char* oid) {
    const ObjectPtr expected(OBJ_txt2obj(oid, 1));
    return object && expected && OBJ_cmp(object, expected.get()) == 0;
}

// One DER element: its content and where the next element starts.
struct Element {
    const unsigned char* content = nullptr;
    long length = 0;
    int tag = 0;
    const unsigned char* next = nullptr;
};

// For the bytes 30 03 02 01 05 the content starts at offset 2, the length is 3 and next points to
// offset 5. Reading at the end of the range gives none, so callers can walk on without a check of
// their own.
std::optional<Element> readElement(const unsigned char* from, const unsigned char* end) {
    if (from >= end) {
        return std::nullopt;
    }
    Element element;
    const unsigned char* p = from;
    long length = 0;
    int tag = 0;
    int cls = 0;
    const int flags = ASN1_get_object(&p, &length, &tag, &cls, long(end - from));
    // ASN1_get_object sets 0x80 when the header is unreadable. The length is also held against the
    // bytes left, so that content and next stay within the range.
    if ((flags & 0x80) != 0 || length > end - p || cls != V_ASN1_UNIVERSAL) {
        return std::nullopt;
    }
    element.content = p;
    element.length = length;
    element.tag = tag;
    element.next = p + length;
    return element;
}

// What a signed program's content says: the image digest, its algorithm, and the content bytes
// that the signature's message digest covers (the value of the outer SEQUENCE).
struct IndirectData {
    QByteArray content;
    QByteArray digest;
    QByteArray digestName;
};

// The caller must have checked that the PKCS7 is of the signed type, because d.sign is read here
// without a test. The walk goes into the outer sequence, reads the data type from its first
// element and takes the digest from what follows.
std::optional<IndirectData> readIndirectData(const PKCS7* p7) {
    const PKCS7* inner = p7->d.sign->contents;
    if (!inner || !isOid(inner->type, kIndirectDataOid) || !inner->d.other ||
        inner->d.other->type != V_ASN1_SEQUENCE) {
        return std::nullopt;
    }
    // This string holds the complete encoding with its tag and length, which is why the outer
    // element is read from it first.
    const ASN1_STRING* sequence = inner->d.other->value.sequence;
    const unsigned char* begin = ASN1_STRING_get0_data(sequence);
    const unsigned char* end = begin + ASN1_STRING_length(sequence);
    const std::optional<Element> outer = readElement(begin, end);
    if (!outer || outer->tag != V_ASN1_SEQUENCE) {
        return std::nullopt;
    }
    // SpcAttributeTypeAndOptionalValue: its type must name PE image data.
    const std::optional<Element> data = readElement(outer->content, outer->next);
    const std::optional<Element> dataType = data ? readElement(data->content, data->next) : std::nullopt;
    if (!data || data->tag != V_ASN1_SEQUENCE || !dataType || dataType->tag != V_ASN1_OBJECT) {
        return std::nullopt;
    }
    const unsigned char* oidStart = data->content;
    // d2i_ASN1_OBJECT expects the tag and length too, so it gets the start of the element and not
    // dataType->content.
    const ObjectPtr type(d2i_ASN1_OBJECT(nullptr, &oidStart, long(dataType->next - data->content)));
    if (!isOid(type.get(), kPeImageDataOid)) {
        return std::nullopt;
    }
    // DigestInfo.
    const unsigned char* digestStart = data->next;
    const SigPtr digestInfo(d2i_X509_SIG(nullptr, &digestStart, long(outer->next - data->next)));
    if (!digestInfo) {
        return std::nullopt;
    }
    const X509_ALGOR* algorithm = nullptr;
    const ASN1_OCTET_STRING* digest = nullptr;
    X509_SIG_get0(digestInfo.get(), &algorithm, &digest);
    const ASN1_OBJECT* algorithmOid = nullptr;
    X509_ALGOR_get0(&algorithmOid, nullptr, nullptr, algorithm);
    IndirectData result;
    // Only the value is taken: with the outer tag and length included, the message digest would
    // not match in PKCS7_verify(). The bytes are copied, so the result does not point into p7.
    result.content = QByteArray(reinterpret_cast<const char*>(outer->content), int(outer->length));
    result.digest =
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(digest)), ASN1_STRING_length(digest));
    // The short name is what isAcceptedDigest() compares, for example "SHA256". An algorithm
    // OpenSSL does not know becomes "UNDEF" and is refused there.
    result.digestName = OBJ_nid2sn(OBJ_obj2nid(algorithmOid));
    return result;
}

bool isAcceptedDigest(const QByteArray& name) {
    // MD5 and SHA-1 no longer bind a signature to one file.
    return name == "SHA256" || name == "SHA384" || name == "SHA512";
}

// A named bundle that cannot be loaded gives null and not the default store, so the check fails
// instead of trusting other CAs than those asked for.
StorePtr trustStore(const QString& caBundle) {
    StorePtr store(X509_STORE_new());
    if (!store) {
        return nullptr;
    }
    const bool loaded = caBundle.isEmpty()
                            ? X509_STORE_set_default_paths(store.get()) == 1
                            : X509_STORE_load_file(store.get(), QFile::encodeName(caBundle).constData()) == 1;
    if (!loaded) {
        return nullptr;
    }
    // Chains are checked for any purpose here; the signer's own certificate must allow code
    // signing, which is checked on it below.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    return store;
}

// A certificate without the extended key usage extension is not restricted to certain uses; one
// that has it must list code signing.
bool maySignCode(X509* certificate) {
    if ((X509_get_extension_flags(certificate) & EXFLAG_XKUSAGE) == 0) {
        return true;
    }
    return (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN) != 0;
}

// Starting at -1 finds the first entry of the kind; later ones are not looked at. OpenSSL
// allocates the UTF-8 text, which is freed once the QString has copied it.
QString nameEntry(const X509_NAME* name, int nid) {
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0) {
        return QString();
    }
    unsigned char* text = nullptr;
    const int length = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        return QString();
    }
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    OPENSSL_free(text);
    return value;
}

// The order is a preference: the organization name is used only when common name and
// organizational unit are both missing or empty.
QString displayName(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    for (const int nid :
         {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        if (QString value = nameEntry(subject, nid); !value.isEmpty()) {
            return value;
        }
    }
    return QString();
}

SignerCheckResult failed(const char* problem) {
    return SignerCheckResult{QString(), QString::fromLatin1(problem)};
}

}  // namespace

AuthenticodeSigner::AuthenticodeSigner(const QString& caBundle) : caBundle_(caBundle) {}

SignerCheckResult AuthenticodeSigner::verifiedSigner(const QString& path) const {
    // Declared first and so destroyed last: the error queue is emptied on every return, after the
    // OpenSSL objects below are freed.
    const ClearErrors clearErrors;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed("cannot be read");
    }
    if (file.size() > kLargestFile) {
        return failed("too large");
    }
    const QByteArray bytes = file.readAll();
    const std::optional<PeImage> image = PeImage::parse(bytes);
    if (!image) {
        return failed("not a PE file");
    }
    const QByteArray signedData = image->signedData();
    if (signedData.isEmpty()) {
        return failed("no embedded signature");
    }
    const auto* der = reinterpret_cast<const unsigned char*>(signedData.constData());
    const Pkcs7Ptr p7(d2i_PKCS7(nullptr, &der, signedData.size()));
    // Exactly one signer is required, so that there is no doubt whose name is returned.
    if (!p7 || !PKCS7_type_is_signed(p7.get()) ||
        sk_PKCS7_SIGNER_INFO_num(PKCS7_get_signer_info(p7.get())) != 1) {
        return failed("malformed signature");
    }
    const std::optional<IndirectData> indirect = readIndirectData(p7.get());
    if (!indirect) {
        return failed("does not sign a PE image");
    }
    if (!isAcceptedDigest(indirect->digestName)) {
        return failed("weak or unknown digest");
    }
    const StorePtr store = trustStore(caBundle_);
    if (!store) {
        return failed("no trust store");
    }
    // The BIO reads the bytes in place, so indirect must outlive it; being declared earlier, it
    // does.
    const BioPtr content(BIO_new_mem_buf(indirect->content.constData(), int(indirect->content.size())));
    // The content is handed over separately because it is not of the plain data type. No extra
    // certificates are given, so the signer's must be among those in the signature; with flags 0
    // both the chain and the signature are checked.
    if (!content || PKCS7_verify(p7.get(), nullptr, store.get(), content.get(), nullptr, 0) != 1) {
        return failed("signature does not verify");
    }
    STACK_OF(X509)* signers = PKCS7_get0_signers(p7.get(), nullptr, 0);
    X509* signer = signers && sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
    const bool codeSigner = signer && maySignCode(signer);
    const QString name = signer ? displayName(signer) : QString();
    // The stack belongs to this function, but the certificates in it belong to p7, so only the
    // stack is freed.
    sk_X509_free(signers);
    if (!codeSigner) {
        return failed("certificate may not sign code");
    }
    // The digest is computed over the file with the algorithm that the signed content names. The
    // expected value can be relied on only because the signature over it was verified above.
    if (image->imageDigest(indirect->digestName.constData()) != indirect->digest) {
        return failed("file changed after signing");
    }
    // Callers take an empty signer as a failure, so a nameless certificate must come with a
    // problem text.
    if (name.isEmpty()) {
        return failed("signer has no name");
    }
    return SignerCheckResult{name, QString()};
}

}  // namespace pellora::detect
