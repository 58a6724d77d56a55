/*
 * Checks how storage answers turn into records, and how the upload and download records keep a
 * store's own object as JSON text for later. The helpers upload() and download() parse an answer
 * and pass its root, with the store that was asked for, to fromJsonObject. A typed view such as
 * getS3UploadAuthInfo() then parses the kept text again, so uploadinfo or downloadinfo must be
 * filled before it is called. Results and failures are both rendered as one string: direct reads
 * go through outcome(), views through viewOutcome(), where parser failures must appear as
 * NimbException with code 0.
 */
#include "core/json/JsonQtDocument.h"
#include "core/transport/NimbException.h"
#include "model/NewFileName.h"
#include "pellora/QiNiuUploadInfo.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/RVUploadBlocksInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/TQ7UploadAuthInfo.h"
#include "pellora/Tq7BlockUploadInfo.h"
#include "pellora/UnivDownloadInfo.h"
#include "pellora/UnivUploadAuthInfo.h"
#include "support/JsonFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace pellora {
namespace {

// Covers the two records that keep JSON text and the upload state, all of which the tests below
// handle by value.
static_assert(!std::is_polymorphic<UnivUploadAuthInfo>::value &&
                  !std::is_polymorphic<UnivDownloadInfo>::value &&
                  !std::is_polymorphic<QiNiuUploadState>::value,
              "storage records are plain values");

using namespace test;

// What a view gave: "=" and a rendering, "nimb <code>: <message>" for the kit's exception, or
// "other: <message>" for anything else (which a view must never let out).
template <typename T>
std::string viewOutcome(const std::function<T()>& view, const std::function<std::string(const T&)>& show) {
    // Both the view and its rendering run inside the try. NimbException is caught first, so its
    // code reaches the text even if the type is also a std::exception; with the order turned
    // round, such an exception would be reported as "other".
    try {
        return "=" + show(view());
    } catch (const NimbException& e) {
        return "nimb " + std::to_string(e.getCode()) + ": " + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
}

// The document is destroyed on return, so the record has to own its strings and cannot point into
// the parsed tree. EXPECT_TRUE is used because the ASSERT macros need a function returning void; a
// bad fixture is reported with its text and the test goes on.
UnivUploadAuthInfo upload(const std::string& answer, const std::string& store) {
    JsonQtDocument doc;
    EXPECT_TRUE(doc.parse(answer)) << answer;
    return UnivUploadAuthInfo::fromJsonObject(doc.root(), store);
}

// Does the same for download answers. The store argument is a fallback, used when "fileinfo" names
// no store of its own.
UnivDownloadInfo download(const std::string& answer, const std::string& store) {
    JsonQtDocument doc;
    EXPECT_TRUE(doc.parse(answer)) << answer;
    return UnivDownloadInfo::fromJsonObject(doc.root(), store);
}

// --- upload authorisations ---------------------------------------------------------------------

TEST(StorageRecords, QiNiuUploadAnswerKeepsTheStoreObjectForItsView) {
    // The object has five members and names no store, so the record takes "qn" from the request.
    // "exist" lies outside this object, while exist_fname and fname come from inside it.
    const std::string object =
        "{\"exist_fname\":true,\"fname\":\"f\",\"token\":\"t\",\"upload_url\":\"https://up.example/\","
        "\"expires\":1700000000}";
    const UnivUploadAuthInfo info = upload("{\"exist\":true,\"uploadinfo\":" + object + "}", "qn");
    EXPECT_EQ(info.store, "qn");
    EXPECT_TRUE(info.exist);
    EXPECT_TRUE(info.exist_fname);
    EXPECT_EQ(info.fname, "f");

    // The kept text is the object itself, not the whole answer.
    JsonQtDocument kept;
    ASSERT_TRUE(kept.parse(info.uploadinfo));
    EXPECT_FALSE(kept.root().hasMember("exist"));
    // Five members are the ones written above: neither the outer "exist" nor the store name filled
    // in from the request has been added to the text.
    EXPECT_EQ(kept.root().memberCount(), 5u);
    // The text is kept in compact form, with no line breaks or spaces added. Other tests compare
    // it as a whole string and depend on that.
    EXPECT_EQ(info.uploadinfo.find('\n'), std::string::npos);
    EXPECT_EQ(info.uploadinfo.find(' '), std::string::npos);

    // The view parses info.uploadinfo afresh and does not need the answer any more.
    const QiNiuUploadInfo qiniu = info.getQiNiuUploadInfo();
    EXPECT_EQ(qiniu.token, "t");
    EXPECT_EQ(qiniu.upload_url, "https://up.example/");
    EXPECT_EQ(qiniu.expires, 1700000000);
}

TEST(StorageRecords, ObjectNamingItsStoreWinsOverTheRequest) {
    // The request asks for "qn" but the object says "tq7", and the object decides. The signing
    // fields sit one level deeper, in "put_auth", so this also covers a view that has to step into
    // a wrapper.
    const UnivUploadAuthInfo info = upload(
        "{\"exist\":\"TRUE\",\"uploadinfo\":{\"store\":\"tq7\",\"exist_fname\":1,\"fname\":7,\"put_auth\":{"
        "\"upload_url\":\"https://tq7.example/b/k\",\"authorization\":\"TQ7 ak:sig\",\"bucket_name\":\"b\","
        "\"object_key\":\"k\",\"date\":\"Tue, 01 Sep 2020 00:00:00 GMT\",\"content_type\":\"application/"
        "octet-stream\",\"x-tqs-newfilename-in-body\":true}}}",
        "qn");
    EXPECT_EQ(info.store, "tq7");
    EXPECT_TRUE(info.exist);
    EXPECT_FALSE(info.exist_fname);  // 1 is no bool
    // A numeric name is turned into text, unlike a numeric "store", which fails.
    EXPECT_EQ(info.fname, "7");

    const TQ7UploadAuthInfo tq7 = info.getTQ7UploadAuthInfo();
    EXPECT_EQ(tq7.upload_url, "https://tq7.example/b/k");
    EXPECT_EQ(tq7.authorization, "TQ7 ak:sig");
    EXPECT_EQ(tq7.bucket_name, "b");
    EXPECT_EQ(tq7.object_key, "k");
    EXPECT_EQ(tq7.date, "Tue, 01 Sep 2020 00:00:00 GMT");
    EXPECT_EQ(tq7.content_type, "application/octet-stream");
    // The hyphenated key "x-tqs-newfilename-in-body" is the one that fills this field.
    EXPECT_TRUE(tq7.newfilename_in_body);
}

TEST(StorageRecords, S3UploadAnswer) {
    // The credentials are nested in "uptoken", and expires is sent as text but must come out as
    // the number 1700000000. With no exist, exist_fname or fname in the answer, the record keeps
    // false, false and an empty name.
    const UnivUploadAuthInfo info = upload(
        "{\"uploadinfo\":{\"store\":\"s3\",\"uptoken\":{\"accesskey\":\"AK\",\"secretkey\":\"SK\","
        "\"sessiontoken\":\"ST\",\"bucket\":\"docs\",\"expires\":\"1700000000\",\"key\":\"u/1/f\"}}}",
        "qn");
    EXPECT_EQ(info.store, "s3");
    EXPECT_FALSE(info.exist);
    EXPECT_FALSE(info.exist_fname);
    EXPECT_EQ(info.fname, "");
    const S3UploadAuthInfo s3 = info.getS3UploadAuthInfo();
    EXPECT_EQ(s3.accesskey, "AK");
    EXPECT_EQ(s3.secretkey, "SK");
    EXPECT_EQ(s3.sessiontoken, "ST");
    EXPECT_EQ(s3.bucket, "docs");
    EXPECT_EQ(s3.expires, 1700000000);
    EXPECT_EQ(s3.key, "u/1/f");

    // The same credentials, bare.
    const S3UploadAuthInfo bare = parse<S3UploadAuthInfo>(
        "{\"accesskey\":\"AK\",\"secretkey\":\"SK\",\"sessiontoken\":\"ST\",\"bucket\":\"docs\",\"expires\":"
        "5,"
        "\"key\":\"k\",\"uptoken\":null}");
    // A null "uptoken" counts as absent, so the fields are taken from the object itself.
    EXPECT_EQ(bare.accesskey, "AK");
    EXPECT_EQ(bare.expires, 5);
}

TEST(StorageRecords, UploadAnswerFailures) {
    // Renders the store and the kept text, so one string shows both which store was chosen and
    // what a view would later parse.
    const auto read = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const UnivUploadAuthInfo info = UnivUploadAuthInfo::fromJsonObject(v, "qn");
            return info.store + "|" + info.uploadinfo;
        });
    };
    // A store of the wrong type is an error and does not fall back to "qn"; only an absent or null
    // store does.
    EXPECT_EQ(read("{\"uploadinfo\":{\"store\":5}}"), kNotString);
    // A missing "uploadinfo" and a null one fail alike.
    EXPECT_EQ(read("{\"exist\":true}"), kNoKey);
    EXPECT_EQ(read("{\"uploadinfo\":null}"), kNoKey);
    EXPECT_EQ(read("[1]"), kNotObject);
    // The fallback changes the store field only: the record says "qn" while the kept text still
    // holds the null that was sent.
    EXPECT_EQ(read("{\"uploadinfo\":{\"store\":null,\"token\":\"t\"}}"),
              "=qn|{\"store\":null,\"token\":\"t\"}");
    // An empty object is accepted at this stage, because the credentials are not checked until a
    // view reads them.
    EXPECT_EQ(read("{\"uploadinfo\":{}}"), "=qn|{}");

    // The one-argument form reads the store's object itself.
    const auto readObject = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const UnivUploadAuthInfo info = UnivUploadAuthInfo::fromJsonObject(v);
            return info.store + "|" + info.uploadinfo + "|" + std::to_string(info.exist);
        });
    };
    // The kept text has its keys in name order, "exist" before "store", although the input has
    // them the other way round. The final 0 shows that an "exist" inside the object does not set
    // the record's flag.
    EXPECT_EQ(readObject("{\"store\":\"rv\",\"exist\":true}"), "=rv|{\"exist\":true,\"store\":\"rv\"}|0");
    // With no request to fall back on, the store name is required in this form.
    EXPECT_EQ(readObject("{\"token\":\"t\"}"), kNoKey);
}

// --- download authorisations -------------------------------------------------------------------

TEST(StorageRecords, DownloadAnswers) {
    // url is copied out of the object and also stays in downloadinfo, so the plain link can be had
    // without a view.
    const UnivDownloadInfo s3 = download("{\"fileinfo\":{\"url\":\"u\"}}", "s3");
    EXPECT_EQ(s3.store, "s3");
    EXPECT_EQ(s3.url, "u");
    EXPECT_EQ(s3.downloadinfo, "{\"url\":\"u\"}");

    // "fileinfo" names "rv", which beats the requested "s3". This object has no url of its own, as
    // the links belong to the blocks, and url stays empty without a failure.
    const UnivDownloadInfo rv = download(
        "{\"result\":\"ok\",\"fileinfo\":{\"store\":\"rv\",\"secure_key\":\"00ff\",\"sha1\":\"s\",\"blocks\":"
        "["
        "{\"sha1\":\"b1\",\"size\":4194304,\"urls\":[\"https://n1.example/b1\",\"https://n2.example/b1\"]},"
        "{\"sha1\":\"b2\",\"size\":\"17\",\"urls\":[]}]}}",
        "s3");
    EXPECT_EQ(rv.store, "rv");
    EXPECT_EQ(rv.url, "");
    const RVDownloadBlocksInfo blocks = rv.getRVDownloadLBlocksInfo();
    EXPECT_EQ(blocks.secure_key, "00ff");
    EXPECT_EQ(blocks.sha1, "s");
    ASSERT_EQ(blocks.blocks.size(), 2u);
    EXPECT_EQ(blocks.blocks[0].sha1, "b1");
    EXPECT_EQ(blocks.blocks[0].size, 4194304);
    EXPECT_EQ(blocks.blocks[0].urls,
              (std::vector<std::string>{"https://n1.example/b1", "https://n2.example/b1"}));
    // The second block sends its size as the text "17" and has an empty url list; both are valid.
    EXPECT_EQ(blocks.blocks[1].size, 17);
    EXPECT_TRUE(blocks.blocks[1].urls.empty());

    const UnivDownloadInfo tq7 =
        download("{\"fileinfo\":{\"store\":\"tq7\",\"url\":\"https://tq7.example/o\",\"sha1\":\"h\"}}", "qn");
    EXPECT_EQ(tq7.store, "tq7");
    EXPECT_EQ(tq7.url, "https://tq7.example/o");
    const TQ7DownloadInfo tq7View = tq7.getTQ7DownloadInfo();
    EXPECT_EQ(tq7View.url, "https://tq7.example/o");
    EXPECT_EQ(tq7View.sha1, "h");
    // A view does not look at the store name. The record says "tq7", yet the QiNiu view reads the
    // same text happily, so the caller has to choose the view that suits the store.
    const QiNiuDownloadInfo qiniuView = tq7.getQiNiuDownloadInfo();
    EXPECT_EQ(qiniuView.url, "https://tq7.example/o");
    EXPECT_EQ(qiniuView.sha1, "h");

    const UnivDownloadInfo s3Full = download(
        "{\"fileinfo\":{\"url\":\"https://s3.example/o\",\"md5\":\"d41d8cd98f00b204e9800998ecf8427e\"}}",
        "s3");
    // This view takes md5 where the TQ7 and QiNiu ones take sha1, and it fails when given the url
    // alone.
    const S3DownloadInfo s3View = s3Full.getS3DownloadInfo();
    EXPECT_EQ(s3View.url, "https://s3.example/o");
    EXPECT_EQ(s3View.md5, "d41d8cd98f00b204e9800998ecf8427e");

    const auto read = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const UnivDownloadInfo info = UnivDownloadInfo::fromJsonObject(v, "qn");
            return info.store + "|" + info.url;
        });
    };
    EXPECT_EQ(read("{}"), kNoKey);
    // A url beside a null "fileinfo" is not used, so there is no bare form of this answer.
    EXPECT_EQ(read("{\"fileinfo\":null,\"url\":\"u\"}"), kNoKey);
    EXPECT_EQ(read("{\"fileinfo\":{\"store\":1}}"), kNotString);
    // A numeric url becomes "5" and a null one becomes empty, whereas a numeric store is refused.
    EXPECT_EQ(read("{\"fileinfo\":{\"store\":\"rv\",\"url\":5}}"), "=rv|5");
    EXPECT_EQ(read("{\"fileinfo\":{\"url\":null}}"), "=qn|");
}

// DownloadInfo is stricter than UnivDownloadInfo: url, sha1 and store must all be inside
// "fileinfo", no store is supplied from a request, and a number is not turned into text.
TEST(StorageRecords, V3DownloadAnswer) {
    const auto read = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const DownloadInfo info = DownloadInfo::fromJsonObject(v);
            return info.url + "|" + info.sha1 + "|" + info.store;
        });
    };
    EXPECT_EQ(read("{\"fileinfo\":{\"url\":\"https://d.example/1\",\"sha1\":\"s\",\"store\":\"tq7\"}}"),
              "=https://d.example/1|s|tq7");
    EXPECT_EQ(read("{\"url\":\"u\",\"sha1\":\"s\",\"store\":\"tq7\"}"), kNoKey);
    EXPECT_EQ(read("{\"fileinfo\":{\"url\":\"u\",\"sha1\":\"s\"}}"), kNoKey);
    EXPECT_EQ(read("{\"fileinfo\":{\"url\":\"u\",\"sha1\":1,\"store\":\"tq7\"}}"), kNotString);
}

// --- views -------------------------------------------------------------------------------------

TEST(StorageViews, ParserFailuresBecomeTheKitsException) {
    // The three lambdas hold this record by reference, so each assignment to up.uploadinfo below
    // changes what the next call parses.
    UnivUploadAuthInfo up;
    const auto s3 = [&] {
        return viewOutcome<S3UploadAuthInfo>([&] { return up.getS3UploadAuthInfo(); },
                                             [](const S3UploadAuthInfo& a) { return a.accesskey; });
    };
    const auto tq7 = [&] {
        return viewOutcome<TQ7UploadAuthInfo>([&] { return up.getTQ7UploadAuthInfo(); },
                                              [](const TQ7UploadAuthInfo& a) { return a.upload_url; });
    };
    const auto qiniu = [&] {
        // All three fields are rendered, so "=||0" proves that the view gave a wholly default
        // record and did not fail.
        return viewOutcome<QiNiuUploadInfo>([&] { return up.getQiNiuUploadInfo(); },
                                            [](const QiNiuUploadInfo& a) {
                                                return a.token + "|" + a.upload_url + "|" +
                                                       std::to_string(a.expires);
                                            });
    };

    // The wrapper is found but has no accesskey, so the failure comes from the object inside it.
    up.uploadinfo = "{\"uptoken\":{\"secretkey\":\"SK\"}}";
    EXPECT_EQ(s3(), "nimb 0: json object don't has the key!");
    up.uploadinfo = "{\"uptoken\":[1]}";
    EXPECT_EQ(s3(), "nimb 0: must be json object or null!");
    // Text that cannot be parsed is reported by the strict views as a missing key, not as a syntax
    // error. The QiNiu view has no required fields and returns its defaults.
    up.uploadinfo = "not json";
    EXPECT_EQ(s3(), "nimb 0: json object don't has the key!");
    EXPECT_EQ(tq7(), "nimb 0: json object don't has the key!");
    EXPECT_EQ(qiniu(), "=||0");
    up.uploadinfo = "";
    EXPECT_EQ(qiniu(), "=||0");
    // Valid JSON with the wrong root gives another message: the strict views say it is no object,
    // and the QiNiu view again gives defaults.
    up.uploadinfo = "[1,2]";
    EXPECT_EQ(s3(), "nimb 0: must be json object or null!");
    EXPECT_EQ(tq7(), "nimb 0: must be json object or null!");
    EXPECT_EQ(qiniu(), "=||0");

    // "put_auth" when present and not null, else the object itself.
    const std::string signedHeaders =
        "\"upload_url\":\"u\",\"authorization\":\"a\",\"date\":\"d\",\"content_type\":\"c\"";
    up.uploadinfo = "{\"put_auth\":null," + signedHeaders + "}";
    EXPECT_EQ(tq7(), "=u");
    // Once "put_auth" is an object it is the only source. The full set of headers beside it does
    // not make up for the three members it lacks.
    up.uploadinfo = "{\"put_auth\":{\"upload_url\":\"inner\"}," + signedHeaders + "}";
    EXPECT_EQ(tq7(), "nimb 0: json object don't has the key!");
    // "authorization" appears twice inside the wrapper and the later value, 5, is the one kept.
    // That turns a complete set of headers into a type failure.
    up.uploadinfo = "{\"put_auth\":{" + signedHeaders + ",\"authorization\":5}}";
    EXPECT_EQ(tq7(), "nimb 0: json value is not a string.");

    UnivDownloadInfo down;
    // The url alone is not enough for any of the three views, although UnivDownloadInfo itself
    // reads such an object without complaint.
    down.downloadinfo = "{\"url\":\"u\"}";
    EXPECT_EQ(viewOutcome<S3DownloadInfo>([&] { return down.getS3DownloadInfo(); },
                                          [](const S3DownloadInfo& d) { return d.url; }),
              "nimb 0: json object don't has the key!");
    EXPECT_EQ(viewOutcome<TQ7DownloadInfo>([&] { return down.getTQ7DownloadInfo(); },
                                           [](const TQ7DownloadInfo& d) { return d.url; }),
              "nimb 0: json object don't has the key!");
    EXPECT_EQ(viewOutcome<QiNiuDownloadInfo>([&] { return down.getQiNiuDownloadInfo(); },
                                             [](const QiNiuDownloadInfo& d) { return d.url; }),
              "nimb 0: json object don't has the key!");
    down.downloadinfo = "{\"blocks\":{},\"secure_key\":\"k\",\"sha1\":\"s\"}";
    EXPECT_EQ(viewOutcome<RVDownloadBlocksInfo>([&] { return down.getRVDownloadLBlocksInfo(); },
                                                [](const RVDownloadBlocksInfo& d) { return d.sha1; }),
              "nimb 0: json is not a array.");
    // A block size must be a number or text holding one: "17" passes in the download test above,
    // "x" fails. It is not quietly set to 0, as the upload expiry is in QiNiuUploadInfo.
    down.downloadinfo =
        "{\"blocks\":[{\"sha1\":\"b\",\"size\":\"x\",\"urls\":[]}],\"secure_key\":\"k\",\"sha1\":\"s\"}";
    EXPECT_EQ(viewOutcome<RVDownloadBlocksInfo>([&] { return down.getRVDownloadLBlocksInfo(); },
                                                [](const RVDownloadBlocksInfo& d) { return d.sha1; }),
              "nimb 0: json can not convert to int64.");
}

// Numbers beyond 2^53 survive being kept as text and read again by a view.
TEST(StorageViews, LargeNumbersSurviveTheKeptText) {
    const UnivUploadAuthInfo info = upload(
        "{\"uploadinfo\":{\"uptoken\":{\"accesskey\":\"AK\",\"secretkey\":\"SK\",\"sessiontoken\":\"ST\","
        "\"bucket\":\"b\",\"expires\":9007199254740993,\"key\":\"k\"}}}",
        "s3");
    // A trip through a double would write 9007199254740992, and this search would find nothing.
    // Checking the text and then the view tells which of the two steps lost the digit.
    EXPECT_NE(info.uploadinfo.find("9007199254740993"), std::string::npos) << info.uploadinfo;
    EXPECT_EQ(info.getS3UploadAuthInfo().expires, 9007199254740993LL);

    const UnivDownloadInfo rv = download(
        "{\"fileinfo\":{\"store\":\"rv\",\"secure_key\":\"k\",\"sha1\":\"s\",\"blocks\":[{\"sha1\":\"b\","
        "\"size\":9223372036854775807,\"urls\":[]}]}}",
        "s3");
    // at(0) throws on an empty list, so a lost block fails the test instead of reading past the
    // end.
    EXPECT_EQ(rv.getRVDownloadLBlocksInfo().blocks.at(0).size, 9223372036854775807LL);
}

// --- store answers -----------------------------------------------------------------------------

TEST(StorageRecords, RVUploadPlan) {
    // Renders a plan as stoid|file_meta|secure_key| followed by each url with a semicolon, then
    // "|meta,commit,existed" for each block. A block without a commit_meta therefore shows two
    // commas together.
    const auto read = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const RVUploadBlocksInfo plan = RVUploadBlocksInfo::fromJsonObject(v);
            std::string out = plan.stoid + "|" + plan.file_meta + "|" + plan.secure_key + "|";
            for (const auto& url : plan.node_urls) {
                out += url + ";";
            }
            for (const auto& block : plan.block_metas) {
                out +=
                    "|" + block.block_meta + "," + block.commit_meta + "," + std::to_string(block.is_existed);
            }
            return out;
        });
    };
    // A stoid that is not null ends the reading: the wrong type of file_meta and the absent keys
    // are never noticed, and the other fields stay empty.
    EXPECT_EQ(read("{\"stoid\":\"x\",\"file_meta\":1}"), "=x|||");
    EXPECT_EQ(read("{\"stoid\":5}"), kNotString);
    const std::string plan =
        "\"file_meta\":\"fm\",\"secure_key\":\"0a0b\",\"node_urls\":[\"https://n1/\",\"https://n2/\"],"
        "\"block_metas\":[{\"block_meta\":\"bm1\",\"commit_meta\":\"cm1\",\"is_existed\":0},"
        "{\"block_meta\":7,\"is_existed\":\"1\"}]";
    // Without a stoid the whole plan is needed. Inside a block the rules are looser: the number 7
    // becomes "7", a missing commit_meta is empty, and an is_existed of "1" reads as 1.
    EXPECT_EQ(read("{" + plan + "}"), "=|fm|0a0b|https://n1/;https://n2/;|bm1,cm1,0|7,,1");
    // A null stoid counts as absent and leads to the full plan, with the same result.
    EXPECT_EQ(read("{\"stoid\":null," + plan + "}"), "=|fm|0a0b|https://n1/;https://n2/;|bm1,cm1,0|7,,1");
    // The urls must be strings; a number in the list is refused, not converted.
    EXPECT_EQ(read("{\"file_meta\":\"fm\",\"secure_key\":\"k\",\"node_urls\":[1],\"block_metas\":[]}"),
              kNotString);
    EXPECT_EQ(read("{\"file_meta\":\"fm\",\"secure_key\":\"k\",\"node_urls\":\"n\",\"block_metas\":[]}"),
              kNotArray);
    // The block list may be empty but may not be left out.
    EXPECT_EQ(read("{\"file_meta\":\"fm\",\"secure_key\":\"k\",\"node_urls\":[]}"), kNoKey);
    // A block needs more than an empty object, although its commit_meta alone may be missing.
    EXPECT_EQ(read("{\"file_meta\":\"fm\",\"secure_key\":\"k\",\"node_urls\":[],\"block_metas\":[{}]}"),
              kNoKey);
    EXPECT_EQ(read("{\"secure_key\":\"k\"}"), kNoKey);
}

TEST(StorageRecords, RVDownloadAnswersBareOrWrapped) {
    const std::string blocks =
        "{\"secure_key\":\"k\",\"sha1\":\"s\",\"blocks\":[{\"sha1\":\"b\",\"size\":1,"
        "\"urls\":[\"u\"]}]}";
    // The same blocks bare, inside "fileinfo", and bare beside a null "fileinfo". All three must
    // give equal records, so code that gets either form can use one reader.
    const std::vector<std::string> answers = {
        blocks, "{\"result\":\"ok\",\"fileinfo\":" + blocks + "}",
        "{\"fileinfo\":null,\"secure_key\":\"k\",\"sha1\":\"s\",\"blocks\":[{\"sha1\":\"b\",\"size\":1,"
        "\"urls\":[\"u\"]}]}"};
    for (const std::string& answer : answers) {
        const RVDownloadBlocksInfo info = parse<RVDownloadBlocksInfo>(answer);
        EXPECT_EQ(info.secure_key, "k") << answer;
        EXPECT_EQ(info.sha1, "s") << answer;
        ASSERT_EQ(info.blocks.size(), 1u) << answer;
        EXPECT_EQ(info.blocks[0].urls, std::vector<std::string>{"u"});
    }
    const auto readBlocks = [](const std::string& json) {
        return outcome(json,
                       [](const JsonQtValue& v) { return RVDownloadBlocksInfo::fromJsonObject(v).sha1; });
    };
    // The block list is read before the key.
    EXPECT_EQ(readBlocks("{\"fileinfo\":{\"blocks\":5}}"), kNotArray);
    // An empty block list passes, and the reading gets as far as the missing secure_key before it
    // fails.
    EXPECT_EQ(readBlocks("{\"fileinfo\":{\"blocks\":[],\"sha1\":\"s\"}}"), kNoKey);
    EXPECT_EQ(readBlocks("{\"fileinfo\":{\"blocks\":[{\"sha1\":\"b\",\"size\":1,\"urls\":[2]}],"
                         "\"secure_key\":\"k\",\"sha1\":\"s\"}}"),
              kNotString);
    EXPECT_EQ(readBlocks("[]"), kNotObject);

    // RVDownloadInfo reads a single url with its sha1, and like the block form it takes the answer
    // wrapped or bare.
    const auto readWhole = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const RVDownloadInfo info = RVDownloadInfo::fromJsonObject(v);
            return info.url + "|" + info.sha1;
        });
    };
    EXPECT_EQ(readWhole("{\"fileinfo\":{\"url\":\"u\",\"sha1\":\"s\"}}"), "=u|s");
    EXPECT_EQ(readWhole("{\"url\":\"u\",\"sha1\":\"s\"}"), "=u|s");
    // The two forms do not mix: with "fileinfo" present, a sha1 outside it does not fill the gap.
    EXPECT_EQ(readWhole("{\"fileinfo\":{\"url\":\"u\"},\"sha1\":\"s\"}"), kNoKey);
    EXPECT_EQ(readWhole("[\"u\"]"), kNotObject);
}

TEST(StorageRecords, TQ7Answers) {
    // Renders the six fields in a fixed order, so an empty place between two bars shows exactly
    // which one was not read.
    const auto readBlock = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const Tq7BlockUploadInfo b = Tq7BlockUploadInfo::fromJsonObject(v);
            return b.authorization + "|" + b.bucket_name + "|" + b.content_type + "|" + b.date + "|" +
                   b.object_key + "|" + b.url;
        });
    };
    EXPECT_EQ(readBlock("{\"object_key\":\"k\",\"uploadinfo\":{\"authorization\":\"a\",\"bucket_name\":\"b\","
                        "\"content_type\":\"c\",\"date\":\"d\",\"url\":\"https://tq7.example/k?uploads\"}}"),
              "=a|b|c|d|k|https://tq7.example/k?uploads");
    // object_key is taken from beside "uploadinfo", not from inside it. Here it is written inside,
    // and its place, the fifth, stays empty.
    EXPECT_EQ(readBlock("{\"uploadinfo\":{\"object_key\":\"k\",\"url\":\"u\"}}"), "=|||||u");
    // Only the "uploadinfo" wrapper is required; its members may be missing, and a number such as
    // 5 becomes text.
    EXPECT_EQ(readBlock("{\"uploadinfo\":{\"date\":5}}"), "=|||5||");
    EXPECT_EQ(readBlock("{\"object_key\":\"k\"}"), kNoKey);
    EXPECT_EQ(readBlock("{\"uploadinfo\":null}"), kNoKey);

    const auto readSingle = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const TQ7UploadAuthInfo a = TQ7UploadAuthInfo::fromJsonObject(v);
            return a.bucket_name + "|" + a.object_key + "|" + std::to_string(a.newfilename_in_body);
        });
    };
    // These four members are the ones a single upload cannot do without. The cases below add
    // optional ones or leave out the date.
    const std::string required =
        "\"upload_url\":\"u\",\"authorization\":\"a\",\"date\":\"d\",\"content_type\":\"c\"";
    EXPECT_EQ(readSingle("{" + required + "}"), "=||0");
    EXPECT_EQ(readSingle("{" + required + ",\"bucket_name\":1,\"x-tqs-newfilename-in-body\":\"True\"}"),
              "=1||1");
    // As with the other flags, the number 1 is not true, while the text "True" in the case before
    // is.
    EXPECT_EQ(readSingle("{" + required + ",\"x-tqs-newfilename-in-body\":1}"), "=||0");
    EXPECT_EQ(readSingle("{\"upload_url\":\"u\",\"authorization\":\"a\",\"content_type\":\"c\"}"), kNoKey);

    const auto newName = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) { return readNewFileName(v); });
    };
    EXPECT_EQ(newName("{\"newfilename\":\"obj-2\"}"), "=obj-2");
    // No new name is a normal answer, so a missing key or even an array gives an empty string. The
    // caller has to check for it.
    EXPECT_EQ(newName("{}"), "=");
    EXPECT_EQ(newName("[]"), "=");
}

TEST(StorageRecords, QiNiuAnswers) {
    const auto block = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const CreateBlockResponse b = CreateBlockResponse::fromJson(v);
            return b.ctx + "|" + b.host + "|" + std::to_string(b.crc32) + "|" + b.checksum + "|" +
                   std::to_string(b.offset);
        });
    };
    // 4294967295 is 2^32 - 1, the largest 32-bit checksum; a signed 32-bit field would turn it
    // into -1.
    EXPECT_EQ(block("{\"ctx\":\"c1\",\"host\":\"https://up.example\",\"crc32\":4294967295,\"checksum\":\"x\","
                    "\"offset\":4194304}"),
              "=c1|https://up.example|4294967295|x|4194304");
    // The two numbers follow different rules: an offset of "z" becomes 0, but crc32 must hold a
    // real number, which "12" does.
    EXPECT_EQ(block("{\"ctx\":\"c1\",\"host\":\"h\",\"crc32\":\"12\",\"checksum\":\"x\",\"offset\":\"z\"}"),
              "=c1|h|12|x|0");
    EXPECT_EQ(block("{\"ctx\":\"c1\",\"host\":\"h\",\"checksum\":\"x\"}"), kNoKey);
    EXPECT_EQ(block("{\"ctx\":1,\"host\":\"h\",\"crc32\":1,\"checksum\":\"x\"}"), kNotString);
    // Text in hexadecimal is not converted and fails as no int64.
    EXPECT_EQ(block("{\"ctx\":\"c\",\"host\":\"h\",\"crc32\":\"0x1f\",\"checksum\":\"x\"}"), kNotInt64);

    const auto made = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const QiNiuUploadResult r = QiNiuUploadResult::fromJson(v);
            return r.hash + "|" + r.sha1;
        });
    };
    EXPECT_EQ(made("{\"hash\":\"h\",\"sha1\":\"s\"}"), "=h|s");
    EXPECT_EQ(made("{\"hash\":\"h\"}"), kNoKey);

    const auto credentials = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const QiNiuUploadInfo q = QiNiuUploadInfo::fromJson(v);
            return q.token + "|" + q.upload_url + "|" + std::to_string(q.expires);
        });
    };
    // This reader never fails here: a numeric token becomes text, an unreadable expiry becomes 0
    // and a missing url is empty. Callers must check the token themselves before using it.
    EXPECT_EQ(credentials("{\"token\":5,\"expires\":\"x\"}"), "=5||0");
    EXPECT_EQ(credentials("[1]"), "=||0");
}

TEST(StorageRecords, QiNiuStateJoinsContextsInOrder) {
    QiNiuUploadState state;
    EXPECT_EQ(state.ctxsSize(), 0);
    EXPECT_EQ(state.getCtxs(), "");
    state.addCtxs("a");
    EXPECT_EQ(state.getCtxs(), "a");
    // An empty context still takes a place. The count goes up to 3 and the joined text has two
    // commas in a row, so positions keep matching the order of the calls.
    state.addCtxs("");
    state.addCtxs("b");
    EXPECT_EQ(state.ctxsSize(), 3);
    EXPECT_EQ(state.getCtxs(), "a,,b");

    state.offset = 8388608;
    state.last_ctx = "b";
    state.upload_host = "https://up.example";
    QiNiuUploadState copy(state);
    // Adding to the copy must leave the source at three contexts, which shows that the list itself
    // was copied and is not shared.
    copy.addCtxs("c");
    EXPECT_EQ(state.ctxsSize(), 3);
    EXPECT_EQ(copy.getCtxs(), "a,,b,c");
    EXPECT_EQ(copy.offset, 8388608);
    QiNiuUploadState assigned;
    assigned = copy;
    // Through this reference the next line assigns the object to itself; the contexts and the host
    // must survive it.
    QiNiuUploadState& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.getCtxs(), "a,,b,c");
    EXPECT_EQ(assigned.upload_host, "https://up.example");
}

// --- special members ---------------------------------------------------------------------------

TEST(StorageSpecialMembers, Defaults) {
    // Records built without an answer start with false flags, zero numbers and empty text. The
    // lenient readers give these same values for fields they cannot fill, so a default and an
    // unread field look alike to a caller.
    const UnivUploadAuthInfo none;
    EXPECT_FALSE(none.exist);
    EXPECT_FALSE(none.exist_fname);
    EXPECT_TRUE(none.uploadinfo.empty());
    EXPECT_EQ(S3UploadAuthInfo().expires, 0);
    EXPECT_FALSE(TQ7UploadAuthInfo().newfilename_in_body);
    EXPECT_EQ(QiNiuUploadInfo().expires, 0);
    EXPECT_EQ(CreateBlockResponse().crc32, 0);
    EXPECT_EQ(CreateBlockResponse().offset, 0);
    EXPECT_EQ(QiNiuUploadState().offset, 0);
    EXPECT_EQ(RVUploadBlockInfo().is_existed, 0);
    EXPECT_EQ(RVDownloadBlockInfo().size, 0);
}

// Copies are member by member: the records' special members are defaulted.
static_assert(std::is_copy_constructible<UnivUploadAuthInfo>::value &&
                  std::is_copy_assignable<UnivUploadAuthInfo>::value &&
                  std::is_copy_constructible<RVDownloadBlocksInfo>::value &&
                  std::is_copy_assignable<RVDownloadBlocksInfo>::value,
              "records are values");

}  // namespace
}  // namespace pellora
