/*
 * Helpers that give a path typed into a save dialog the extension of the dialog's first filter.
 */
#include "runtime/host.h"

#include <filesystem>

namespace velmora::runtime {

std::string default_suffix(const FileDialog& dialog) {
    if (dialog.filters.empty() || dialog.filters[0].extensions.empty()) return {};
    const std::string& first = dialog.filters[0].extensions[0];
    return first == "*" ? std::string() : first;
}

std::string with_default_suffix(std::string path, const FileDialog& dialog) {
    const std::string suffix = default_suffix(dialog);
    if (dialog.kind != FileDialog::Kind::Save || suffix.empty() || path.empty()) return path;
    const std::filesystem::path p(path);
    // "dir/" has no file name and "board1.v2" has an extension, so both come back unchanged.
    if (!p.has_filename() || p.has_extension()) return path;
    return path + "." + suffix;
}

}  // namespace velmora::runtime
