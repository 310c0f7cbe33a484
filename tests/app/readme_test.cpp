#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Every file or folder of the repository the README names is there ("fuzz/corpus/TARGET" stands
// for the folders under fuzz/corpus).
TEST(Readme, NamesOnlyFilesThatExist) {
    const fs::path root = VELMORA_SOURCE_DIR;
    std::ifstream in(root / "README.md");
    ASSERT_TRUE(in) << "README.md is missing";
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const std::regex path(
        R"(\b(?:src|scripts|resources|tests|fuzz|bench|docs)/[A-Za-z0-9_./-]*[A-Za-z0-9_])");
    int named = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), path); it != std::sregex_iterator();
         ++it) {
        std::string named_path = it->str();
        const std::regex placeholder("/[A-Z]+$");
        named_path = std::regex_replace(named_path, placeholder, "");
        ++named;
        EXPECT_TRUE(fs::exists(root / named_path))
            << it->str() << " is named in README.md but does not exist";
    }
    EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace velmora
