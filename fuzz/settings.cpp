// settings.json: the input is the file's text. Settings that read are written out, and the text
// written reads back to the same settings and writes the same text again; through the file too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "settings/config.h"

namespace {

std::filesystem::path data_home;

void remove_data_home() {
    std::error_code ignored;
    std::filesystem::remove_all(data_home, ignored);
}

}  // namespace

// The data folder is a fresh temporary one, never the user's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/velmora-fuzz-settings-XXXXXX";
    if (::mkdtemp(folder) == nullptr) velmora::fuzz::fail(__FILE__, __LINE__, "mkdtemp");
    data_home = folder;
    ::setenv("XDG_DATA_HOME", folder, 1);
    std::atexit(remove_data_home);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const auto config = parse_settings(fuzz::as_text(data, size));
    if (!config) return 0;
    const std::string text = settings_json(*config);
    const auto again = parse_settings(text);
    FUZZ_CHECK(again.has_value() && *again == *config);
    FUZZ_CHECK(settings_json(*again) == text);

    FUZZ_CHECK(write_settings_file(*config).status == SettingsWriteStatus::Written);
    FUZZ_CHECK(read_settings_file() == config);
    return 0;
}
