// Every label the interface looks up by a literal key has a row in the language table, and
// every row has both languages: a missing one shows the bare key, or English in German.
#include "env/LL.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using rux::LL;

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Keys passed as literals to the lookups and to the helpers that look their argument up.
std::set<std::string> LiteralKeys() {
    const std::regex forms[] = {
        std::regex(R"re("([^"\\]+)"_[SC]\b)re"),
        std::regex(R"re(lookup\("([^"\\]+)"\))re"),
        std::regex(R"re(lookup\([^;()"]*\?\s*"([^"\\]+)"\s*:\s*"([^"\\]+)"\))re"),
        std::regex(R"re(\bLabel\("([^"\\]+)")re"),
        std::regex(R"re(LL::ind\("([^"\\]+)")re"),
    };
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(RUX_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::istringstream lines(Read(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            // The expressions only on lines that can hold a lookup: the scan stays quick.
            if (line.find('"') == std::string::npos) continue;
            for (const std::regex& form : forms)
                for (auto m = std::sregex_iterator(line.begin(), line.end(), form); m != std::sregex_iterator(); ++m)
                    for (std::size_t group = 1; group < m->size(); ++group)
                        if ((*m)[group].matched) keys.insert((*m)[group].str());
        }
    }
    return keys;
}

}  // namespace

TEST(Labels, EveryLookedUpKeyHasBothLanguages) {
    LL table;
    ::testing::internal::CaptureStderr();
    table.load(Read(fs::path(RUX_SOURCE_DIR) / "Res" / "Languages.csv"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "rows without a translation";

    const std::set<std::string> keys = LiteralKeys();
    ASSERT_GT(keys.size(), 300u) << "the source scan found too few lookups";
    EXPECT_TRUE(keys.count("Objects")) << "the generator dialog's label is looked up";
    for (const std::string& key : keys) {
        // Array keys are asked for with an index: their first entry must exist.
        const std::string row = key.find("[]") != std::string::npos ? LL::arrayKey(key, 0) : key;
        if (!table.has(row)) {
            ADD_FAILURE() << "no row for \"" << key << "\"";
            continue;
        }
        table.language = 1;
        const std::string german = table.lookup(row);
        table.language = 0;
        EXPECT_FALSE(german.empty() && !table.lookup(row).empty()) << row;
    }
}
