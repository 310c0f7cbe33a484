// settings.json: the input is the file's text. The settings it gives are written out, and the text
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
    // Every text gives a record (what does not read takes its default); the record written out
    // reads back whole and writes the same text again.
    const ParsedSettings parsed = parse_settings(fuzz::as_text(data, size));
    const std::string text = settings_json(parsed.config);
    const ParsedSettings again = parse_settings(text);
    FUZZ_CHECK(!again.damaged && again.config == parsed.config);
    FUZZ_CHECK(settings_json(again.config) == text);

    FUZZ_CHECK(write_settings_file(parsed.config).status == SettingsWriteStatus::Written);
    const SettingsFile file = read_settings_file();
    FUZZ_CHECK(file.state == SettingsFileState::Read && file.config == parsed.config);
    return 0;
}
