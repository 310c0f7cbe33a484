/*
 * Tests how a save dialog's answer gets a default extension. The first pattern of the first filter
 * is appended only when the chosen file name has no extension of its own. Nothing is added when
 * there are no filters, when that pattern is "*", or when the dialog opens rather than saves.
 */
#include "runtime/host.h"

#include <gtest/gtest.h>

namespace velmora::runtime {
namespace {

// Builds a Save dialog with the given filters and every other field left at its default.
FileDialog save_dialog(std::vector<FileFilter> filters) {
    FileDialog d;
    d.kind = FileDialog::Kind::Save;
    d.filters = std::move(filters);
    return d;
}

TEST(SaveDialog, ANameWithoutAnExtensionGetsTheFirstFiltersFirstOne) {
    // "jpg" is the default suffix because it is the first pattern of the first filter; "jpeg" is
    // only accepted, so board1.jpeg keeps its name.
    const FileDialog jpg = save_dialog({{"jpg", {"jpg", "jpeg"}}, {"All files", {"*"}}});
    struct Case {
        const char* answered;
        const char* saved;
    };
    const Case cases[] = {
        {"/home/u/board1", "/home/u/board1.jpg"},
        {"/home/u/board1.jpeg", "/home/u/board1.jpeg"},
        {"/home/u/board1.png", "/home/u/board1.png"},      // the user's own extension is kept
        {"/home/u/v1.2/board", "/home/u/v1.2/board.jpg"},  // a dot in a folder is no extension
        {"/home/u/.board", "/home/u/.board.jpg"},          // nor a leading dot
        {"relative", "relative.jpg"},
        {"/home/u/folder/", "/home/u/folder/"},  // no file name: left for the save to refuse
    };
    for (const auto& c : cases) EXPECT_EQ(with_default_suffix(c.answered, jpg), c.saved) << c.answered;
}

TEST(SaveDialog, NoSuffixWithoutOneToGiveOrForAnOpenDialog) {
    EXPECT_EQ(default_suffix(save_dialog({})), "");
    EXPECT_EQ(default_suffix(save_dialog({{"All files", {"*"}}})), "");
    EXPECT_EQ(default_suffix(save_dialog({{"pgn", {"pgn"}}})), "pgn");
    EXPECT_EQ(with_default_suffix("/tmp/game", save_dialog({{"All files", {"*"}}})), "/tmp/game");

    FileDialog open = save_dialog({{"Opening Book", {"bin"}}});
    open.kind = FileDialog::Kind::Open;
    // The same filter on an Open dialog adds nothing, since only saving names a new file.
    EXPECT_EQ(with_default_suffix("/books/gm2001", open), "/books/gm2001");
}

}  // namespace
}  // namespace velmora::runtime
