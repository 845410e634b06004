/*
 * Checks sealing, opening and key parsing against a table of vectors in JSON, which the fixture
 * loads anew for each test: texts that must open, damaged ones that must not, and strings that
 * must be refused as keys.
 */
#include "base/files.h"
#include "support/paths.h"
#include "support/results.h"
#include "sync/sealing.h"

#include <gtest/gtest.h>

namespace tavix::sync {
namespace {

/// The pages' tests read the same table.
struct Sealing : testing::Test {
    json::Value vectors =
        test::must(json::parse(test::must(files::read(test::test_file("vectors/sealed_texts.json")))));
    // Initialized from `vectors`, so it has to stay below it.
    crypto::Key key = cipher_from_key(vectors["key"].text()).value();
};

TEST_F(Sealing, OpensTheSharedVectorsAndItsOwnSeals)
{
    for (const auto& row : *vectors["sealed"].as_array()) {
        const auto text = row["text"].text();
        EXPECT_EQ(open_text(key, row["sealed"].text()), text);
        // An empty text seals to an empty text, so two seals of it can't differ; the last line
        // checks that case.
        if (text.empty())
            continue;
        const auto sealed = seal_text(key, text);
        EXPECT_EQ(open_text(key, sealed), text);
        EXPECT_NE(seal_text(key, text), sealed) << "each seal has its own nonce";
    }
    EXPECT_EQ(seal_text(key, ""), "");
}

TEST_F(Sealing, OpensNothingThatIsDamagedAndTakesOnlyExactKeys)
{
    for (const auto* table : {"unopenable", "unopenableByTheProgram"}) {
        for (const auto& row : *vectors[table].as_array())
            EXPECT_EQ(open_text(key, row["sealed"].text()), std::nullopt) << row["why"].text();
    }
    for (const auto& text : *vectors["notKeys"].as_array())
        EXPECT_FALSE(cipher_from_key(text.text())) << text.text();
}

} // namespace
} // namespace tavix::sync
