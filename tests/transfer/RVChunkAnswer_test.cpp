/*
 * Feeds literal JSON answers through the chunk parser and checks that the stat word decides which
 * fields of the record get filled.
 */
#include "transfer/RVApi.h"

#include <gtest/gtest.h>

#include "core/json/JsonQtDocument.h"

namespace pellora {
namespace {

RVChunkAnswer parse(const char* json) {
    JsonQtDocument document;
    EXPECT_TRUE(document.parse(json));
    return RVApi::parseChunkAnswer(document.root());
}

TEST(RVChunkAnswerTest, TheCompletionWordInAnyCaseCarriesTheCommitMeta) {
    for (const char* stat : {"BLOCK_COMPLETED", "block_completed", "Block_Completed"}) {
        SCOPED_TRACE(stat);
        const RVChunkAnswer answer =
            parse((std::string("{\"stat\":\"") + stat + "\",\"commit_meta\":\"cm\",\"next_pos\":9}").c_str());
        EXPECT_TRUE(RVApi::isBlockCompleted(answer));
        EXPECT_EQ(answer.commit_meta, "cm");
        // The answer sends next_pos 9, yet the record keeps 0: a completed block has no position
        // to go on from.
        EXPECT_EQ(answer.next_pos, 0);
    }
}

TEST(RVChunkAnswerTest, AnyOtherStatSaysWhereToGoOn) {
    const RVChunkAnswer answer = parse(
        "{\"stat\":\"BLOCK_UPLOADING\",\"commit_meta\":\"cm\",\"next_pos\":4,\"left_bytes\":6,\"upload_id\":"
        "\"u\"}");
    EXPECT_FALSE(RVApi::isBlockCompleted(answer));
    // The answer does send a commit meta, but it is dropped while the block is unfinished.
    EXPECT_EQ(answer.commit_meta, "");
    EXPECT_EQ(answer.next_pos, 4);
    EXPECT_EQ(answer.left_bytes, 6);
    EXPECT_EQ(answer.upload_id, "u");
    // The stat is compared as a whole word, so one that merely begins with BLOCK_COMPLETED does
    // not count.
    EXPECT_FALSE(RVApi::isBlockCompleted(parse("{\"stat\":\"BLOCK_COMPLETED_NOT\"}")));
}

}  // namespace
}  // namespace pellora
