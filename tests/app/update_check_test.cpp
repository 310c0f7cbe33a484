#include "app/update_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace velmora {
namespace {

TEST(VersionDocument, ReadsOnlyWhenEveryKeyIsThereOnce) {
    const VersionInfo release{
        "4.6.0", true, {"https://x/win64.exe", "https://x/win32.exe", "https://x/linux", "https://x/mac"}};
    struct Case {
        const char* name;
        std::string body;
        std::optional<VersionInfo> expected;
    };
    const std::string downloads =
        R"({"windows_x64": "https://x/win64.exe", "windows_x86": "https://x/win32.exe", "linux": "https://x/linux", "mac": "https://x/mac"})";
    const Case cases[] = {
        {"objects", R"({"latest_version": "4.6.0", "force_update": true, "downloads": )" + downloads + "}",
         release},
        {"unknown keys are ignored",
         R"({"notes": [1, 2], "latest_version": "4.6.0", "force_update": true, "downloads": )" + downloads +
             "}",
         release},
        {"arrays in field order",
         R"(["4.6.0", true, ["https://x/win64.exe", "https://x/win32.exe", "https://x/linux", "https://x/mac"]])",
         release},
        {"a missing key", R"({"latest_version": "4.6.0", "downloads": )" + downloads + "}", std::nullopt},
        {"a missing download link",
         R"({"latest_version": "4.6.0", "force_update": true, "downloads": {"windows_x64": "a", "linux": "b", "mac": "c"}})",
         std::nullopt},
        {"a key given twice",
         R"({"latest_version": "4.6.0", "latest_version": "9.9.9", "force_update": true, "downloads": )" +
             downloads + "}",
         std::nullopt},
        {"a link given twice",
         R"({"latest_version": "4.6.0", "force_update": true, "downloads": {"windows_x64": "a", "windows_x64": "b", "windows_x86": "c", "linux": "d", "mac": "e"}})",
         std::nullopt},
        {"a version that is a number",
         R"({"latest_version": 4.6, "force_update": true, "downloads": )" + downloads + "}", std::nullopt},
        {"a flag that is text",
         R"({"latest_version": "4.6.0", "force_update": "yes", "downloads": )" + downloads + "}",
         std::nullopt},
        {"an array too long", R"(["4.6.0", true, [], 1])", std::nullopt},
        {"text after the value", R"(["4.6.0", true, ["a", "b", "c", "d"]] x)", std::nullopt},
        {"an error page", "<html>502 Bad Gateway</html>", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_version_info(c.body);
        if (c.expected) {
            ASSERT_TRUE(std::holds_alternative<VersionInfo>(read)) << std::get<std::string>(read);
            EXPECT_EQ(std::get<VersionInfo>(read), *c.expected);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(read));
            EXPECT_FALSE(std::get<std::string>(read).empty());  // the reason is printed with the failure
        }
    }
}

}  // namespace
}  // namespace velmora
