/*
 * Tests the puzzle sheet written as PDF. puzzles_pdf gives the bytes, and these are checked in
 * several ways: page counts and soundness with qpdf, object layout and content streams through the
 * readers of pdf_read.h, and text, fonts and pixels through pdftotext, pdffonts and pdftoppm.
 * export_puzzles_pdf must write nothing when a sheet cannot be made, and pdf_page_count is checked
 * for reading the page setting. The whole flow also runs through the save dialog of a headless
 * app. Every fixture test needs the staged chess font and is skipped without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "export_fixtures.h"
#include "games/export.h"
#include "pdf_read.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::run_command;

// Runs of spaces as one, as text extraction gives them.
std::string squeezed(std::string text) {
    // pdftotext -layout pads columns with runs of spaces; newlines are kept, so lines stay apart.
    text = std::regex_replace(text, std::regex("[ \t]+"), " ");
    return text;
}

class PuzzlePdf : public ::testing::Test {
  protected:
    void SetUp() override {
        font_path_ = test::staged_chess_font();
        // Skipping in SetUp keeps the test body from running.
        if (font_path_.empty())
            GTEST_SKIP() << "build/assets/font/Alpha.ttf is missing: run scripts/fetch-assets";
        font_ = test::read_file(font_path_);
    }

    // The sheet written to a file of the sandbox.
    fs::path sheet(const std::vector<Puzzle>& puzzles, std::uint32_t pages,
                   Language language = Language::English, const std::string& name = "puzzles.pdf") {
        const ExportBytes pdf = puzzles_pdf(puzzles, pages, language, font_);
        // A failed build is reported but still leaves an empty file, so the test goes on and its
        // later checks fail as well.
        EXPECT_TRUE(pdf.bytes) << pdf.error;
        const fs::path path = sandbox.path() / name;
        test::write_file(path, pdf.bytes.value_or(""));
        return path;
    }

    std::string text_of(const fs::path& pdf) {
        // The trailing "-" sends the text to standard output, where run_command collects it.
        const auto r = run_command("pdftotext -layout " + quoted(pdf) + " -");
        EXPECT_EQ(r.status, 0) << r.output;
        return squeezed(r.output);
    }

    test::Sandbox sandbox;
    fs::path font_path_;
    std::string font_;
};

TEST_F(PuzzlePdf, PageCountsFollowTheListAndThePageSetting) {
    struct Case {
        const char* name;
        std::size_t puzzles;
        std::uint32_t pages;
        int expected;
    };
    // Diagrams go six to a page and solutions 44 to a page, and the page setting limits the
    // diagram pages. So 20 puzzles on 1 page show six, plus one page of their solutions, and 44
    // puzzles take ceil(44 / 6) = 8 diagram pages.
    const Case cases[] = {
        {"seven puzzles: two diagram pages and one solution page", 7, 50, 3},
        {"one page of six diagrams and their six solutions", 20, 1, 2},
        {"no page asked: one empty page", 7, 0, 1},
        {"no puzzle: one empty page", 0, 50, 1},
        {"44 solutions fill one page and no empty page follows", 44, 50, 8 + 1},
        {"the 45th solution starts a second page", 45, 50, 8 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = sheet(test::many_puzzles(c.puzzles), c.pages);
        const auto pages = run_command("qpdf --show-npages " + quoted(path));
        EXPECT_EQ(pages.status, 0) << pages.output;
        // stoi reads the count that qpdf prints.
        EXPECT_EQ(std::stoi(pages.output), c.expected);
        const auto check = run_command("qpdf --check " + quoted(path));
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
            << check.output;
    }
}

TEST_F(PuzzlePdf, ObjectsComeInTheirOrderWithTheirKeys) {
    const std::string file = test::read_file(sheet(test::many_puzzles(7), 50));
    // rfind at position 0 tests for a prefix: the file must begin with this header.
    ASSERT_EQ(file.rfind("%PDF-1.7\n", 0), 0u);
    const test::ReadBack back = test::read_back(file);
    // Fonts and resources, two diagram pages and one solution page (content and page each), the page
    // tree and the catalog.
    ASSERT_EQ(back.offsets.size(), 1u + 7 + 3 * 2 + 1);
    EXPECT_EQ(test::object_dict(file, back, 1)
                  .rfind("<< /Length1 " + std::to_string(font_.size()) + " /Filter /FlateDecode /Length ", 0),
              0u);
    EXPECT_EQ(test::object_stream(file, back, 1), font_);
    EXPECT_EQ(test::object_dict(file, back, 2),
              "<< /Type /FontDescriptor /FontName /Chess#20Alpha /FontFile2 1 0 R /FontBBox [0 0 1024 1024] "
              "/Flags 33 >>");
    EXPECT_EQ(test::object_dict(file, back, 3), "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding >>");
    std::string widths;
    // One width of 1024 for each code from FirstChar 32 to LastChar 255: 255 - 32 + 1 = 224.
    for (int i = 0; i < 224; ++i) widths += (i ? " 1024" : "1024");
    EXPECT_EQ(
        test::object_dict(file, back, 4),
        "<< /Type /Font /Subtype /TrueType /BaseFont /Chess#20Alpha /FirstChar 32 /LastChar 255 /Widths [" +
            widths + "] /FontDescriptor 2 0 R /Encoding 3 0 R >>");
    EXPECT_EQ(test::object_dict(file, back, 6),
              "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding >>");
    EXPECT_EQ(test::object_dict(file, back, 7), "<< /Font << /Chess#20Alpha 4 0 R /Regular 6 0 R >> >>");
    for (int page = 0; page < 3; ++page) {
        // Each page is a content stream followed by its page object: 8 and 9, 10 and 11, 12 and
        // 13, the same pages the page tree lists as Kids.
        const int content = 8 + 2 * page;
        EXPECT_EQ(test::object_dict(file, back, content + 1),
                  "<< /Type /Page /Parent 5 0 R /Contents " + std::to_string(content) + " 0 R >>");
    }
    EXPECT_EQ(
        test::object_dict(file, back, 5),
        "<< /Type /Pages /Count 3 /Kids [9 0 R 11 0 R 13 0 R] /Resources 7 0 R /MediaBox [0 0 600 850] >>");
    EXPECT_EQ(test::object_dict(file, back, 14), "<< /Type /Catalog /Pages 5 0 R >>");
    // The page tree is written after the last page, before the catalog.
    EXPECT_GT(back.offsets[5], back.offsets[13]);
    EXPECT_LT(back.offsets[5], back.offsets[14]);
    // The trailer names the catalog as the root and carries no Info dictionary.
    EXPECT_NE(back.trailer.find("/Root 14 0 R"), std::string::npos);
    EXPECT_EQ(back.trailer.find("/Info"), std::string::npos);
}

TEST_F(PuzzlePdf, DiagramsFaceTheSolverAndCaptionsNameTheFirstMove) {
    const std::string file = test::read_file(sheet({test::white_first(), test::black_first()}, 50));
    const test::ReadBack back = test::read_back(file);
    // Object 8 is the content of the first diagram page.
    const std::string page = test::object_stream(file, back, 8);
    // White played e4: Black solves, rank 1 on top read from h to a; a1 is a dark square.
    const std::string first =
        "BT\n/Regular 10 Tf\n0 0 0 rg\n75 780 Td\n(1. Black to move after e4) Tj\nET\n"
        "BT\n/Chess#20Alpha 25 Tf\n0 0 0 rg\n75 750 Td\n(rHbKqBhR) Tj\n0 -25 Td\n(PpP PpPp) Tj\n0 -25 Td\n";
    // Captions sit 30 units above their board, and rows step down by 25, the glyph size. The
    // second diagram starts at x 325, 250 to the right of the first.
    EXPECT_NE(page.find(first), std::string::npos) << page;
    EXPECT_NE(page.find("(oOoOoOoO) Tj\n0 -25 Td\n(TjNlWnJt) Tj\n0 -25 Td\nET\n"), std::string::npos) << page;
    // Black played d5: White solves, rank 8 on top read from a to h.
    const std::string second =
        "BT\n/Regular 10 Tf\n0 0 0 rg\n325 780 Td\n(2. White to move after ...d5) Tj\nET\n"
        "BT\n/Chess#20Alpha 25 Tf\n0 0 0 rg\n325 750 Td\n(tJnWlN T) Tj\n0 -25 Td\n(OoO OoOo) Tj\n0 -25 Td\n";
    EXPECT_NE(page.find(second), std::string::npos) << page;
}

TEST_F(PuzzlePdf, SolutionLinesNumberTheSolversMoves) {
    std::vector<Puzzle> puzzles = {test::white_first(), test::black_first(), test::promoting_first(),
                                   test::promoting_solution()};
    const std::string file = test::read_file(sheet(puzzles, 50));
    const test::ReadBack back = test::read_back(file);
    const std::string page = test::object_stream(file, back, 10);  // the first page after the diagrams
    // Solution lines start at y 800 and step down by 18; the parenthesis after each number is
    // escaped, as a PDF string needs.
    const char* lines[] = {
        "75 800 Td\n(1\\)  1. ...  e5 2. Nf3 Nc6) Tj",
        "75 782 Td\n(2\\)  1. exd6 e.p. cxd6 2. Nf3 Nc6 3. Be2 e5 4. 0-0) Tj",
        "75 764 Td\n(3\\)  1. Kd2 Qb2+) Tj",
        "75 746 Td\n(4\\)  1. a8=Q Ke6) Tj",
    };
    for (const char* line : lines) EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
}

TEST_F(PuzzlePdf, AFullSolutionPageEndsAtItsLastLine) {
    const std::string file = test::read_file(sheet(test::many_puzzles(45), 50));
    const test::ReadBack back = test::read_back(file);
    // 45 puzzles fill 8 diagram pages, objects 8 to 23, so the first solution content is object 24
    // and the next one is 26.
    const std::size_t first_solutions = 8 + 2 * 8;
    const std::string full = test::object_stream(file, back, first_solutions);
    // The 44th line lands at 800 - 43 * 18 = 26, the last place on the page.
    EXPECT_NE(full.find("75 26 Td\n(44\\)"), std::string::npos);
    EXPECT_EQ(full.find("(45\\)"), std::string::npos);
    const std::string next = test::object_stream(file, back, first_solutions + 2);
    // The 45th solution opens the next page at the top, as the first text of its stream.
    EXPECT_EQ(next.rfind("BT\n/Regular 12 Tf\n0 0 0 rg\n75 800 Td\n(45\\)", 0), 0u) << next;
}

TEST_F(PuzzlePdf, ToolsReadTheTextAndTheEmbeddedFont) {
    const fs::path path = sheet({test::white_first(), test::black_first(), test::promoting_first()}, 50);
    const auto fonts = run_command("pdffonts " + quoted(path));
    ASSERT_EQ(fonts.status, 0) << fonts.output;
    // name, type, encoding, emb, sub, uni: the chess font is embedded, the text font is not.
    EXPECT_TRUE(std::regex_search(fonts.output, std::regex("Chess Alpha +TrueType +WinAnsi +yes")))
        << fonts.output;
    EXPECT_TRUE(std::regex_search(fonts.output, std::regex("Arial +TrueType +WinAnsi +no"))) << fonts.output;

    const std::string text = text_of(path);
    for (const char* expected :
         {"1. Black to move after e4", "2. White to move after ...d5", "3. White to move after ...a1=Q+",
          "1) 1. ... e5 2. Nf3 Nc6", "2) 1. exd6 e.p. cxd6 2. Nf3 Nc6 3. Be2 e5 4. 0-0", "3) 1. Kd2 Qb2+"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(PuzzlePdf, FrenchIsWrittenInWinAnsiAndChineseInAnEmbeddedFont) {
    const std::vector<Puzzle> puzzles = {test::white_first(), test::promoting_first()};
    const fs::path fr = sheet(puzzles, 50, Language::French, "fr.pdf");
    const std::string french = text_of(fr);
    for (const char* expected : {"1. Trait aux Noirs, dernier coup e4",
                                 "2. Trait aux Blancs, dernier coup ...a1=D+", "1) 1. ... e5 2. Cf3 Cc6"}) {
        EXPECT_NE(french.find(expected), std::string::npos) << expected << "\n" << french;
    }
    // A French sheet needs no CJK font.
    EXPECT_EQ(run_command("pdffonts " + quoted(fr)).output.find("CJK"), std::string::npos);

    if (!fs::exists(kPdfUnicodeFontPath))
        GTEST_SKIP() << kPdfUnicodeFontPath << " is missing: install fonts-noto-cjk";
    const fs::path cn = sheet(puzzles, 50, Language::Chinese, "cn.pdf");
    const std::string chinese = text_of(cn);
    for (const char* expected :
         {"1. 黑方走棋，白方上一步：e4", "2. 白方走棋，黑方上一步：...a1=后+", "1) 1. ... e5 2. 马f3 马c6"}) {
        EXPECT_NE(chinese.find(expected), std::string::npos) << expected << "\n" << chinese;
    }
    const auto fonts = run_command("pdffonts " + quoted(cn));
    ASSERT_EQ(fonts.status, 0) << fonts.output;
    // name, type, encoding, emb, sub, uni: the text font is a subset, embedded, with a Unicode map.
    EXPECT_TRUE(std::regex_search(
        fonts.output, std::regex("[A-Z]{6}\\+NotoSansCJKsc-Regular +CID Type 0C +Identity-H +yes +yes +yes")))
        << fonts.output;
    // Only the glyphs used: far smaller than the face.
    EXPECT_LT(fs::file_size(cn), 200'000u);
    // The text font keeps its place and resource name; its parts follow the pages.
    const std::string file = test::read_file(cn);
    const test::ReadBack back = test::read_back(file);
    EXPECT_EQ(test::object_dict(file, back, 7), "<< /Font << /Chess#20Alpha 4 0 R /Regular 6 0 R >> >>");
    EXPECT_EQ(test::object_dict(file, back, 6).rfind("<< /Type /Font /Subtype /Type0 /BaseFont /", 0), 0u)
        << test::object_dict(file, back, 6);

    // The captions drawn: the page at 100 dpi has ink in the caption's line above the first diagram.
    const fs::path png = fs::path(VELMORA_SCREENSHOT_DIR) / "puzzle-sheet-chinese";
    fs::create_directories(VELMORA_SCREENSHOT_DIR);
    // pdftoppm adds the .png extension itself, so the existence check appends it.
    ASSERT_EQ(
        run_command("pdftoppm -r 100 -f 1 -l 1 -singlefile -png " + quoted(cn) + " " + quoted(png)).status,
        0);
    EXPECT_TRUE(fs::exists(png.string() + ".png"));  // kept for looking at
}

TEST_F(PuzzlePdf, WithoutAFontForTheirTextsChineseSheetsAreWrittenInEnglish) {
    const std::vector<Puzzle> puzzles = {test::white_first(), test::promoting_first()};
    // The last argument points the text font at a file that does not exist, so the Chinese sheet
    // falls back to English captions and piece letters.
    const ExportBytes pdf =
        puzzles_pdf(puzzles, 50, Language::Chinese, font_, (sandbox.path() / "no-such-font.ttc").string());
    ASSERT_TRUE(pdf.bytes) << pdf.error;
    test::write_file(sandbox.path() / "cn.pdf", *pdf.bytes);
    const std::string chinese = text_of(sandbox.path() / "cn.pdf");
    for (const char* expected :
         {"1. Black to move after e4", "2. White to move after ...a1=Q+", "1) 1. ... e5 2. Nf3 Nc6"}) {
        EXPECT_NE(chinese.find(expected), std::string::npos) << expected << "\n" << chinese;
    }
}

// The first page drawn at 40 dpi in grey: dark pixels where the diagrams are.
TEST_F(PuzzlePdf, TheFirstPageRendersWithDiagrams) {
    const fs::path path = sheet(test::many_puzzles(6), 50);
    fs::create_directories(VELMORA_SCREENSHOT_DIR);
    const fs::path png = fs::path(VELMORA_SCREENSHOT_DIR) / "puzzle-sheet-page1";
    const auto drawn =
        run_command("pdftoppm -r 40 -f 1 -l 1 -singlefile -png " + quoted(path) + " " + quoted(png));
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_TRUE(fs::exists(png.string() + ".png"));  // kept for looking at

    const fs::path pgm = sandbox.path() / "page1";
    ASSERT_EQ(
        run_command("pdftoppm -r 40 -f 1 -l 1 -singlefile -gray " + quoted(path) + " " + quoted(pgm)).status,
        0);
    std::ifstream in(pgm.string() + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    // Skips the single whitespace byte that ends the PGM header, before the binary pixels.
    in.get();
    ASSERT_EQ(magic, "P5");
    // 600 points at 40 dpi: 600 * 40 / 72 is 333 in integer arithmetic, and the rendered width is
    // one column more.
    EXPECT_EQ(width, 600 * 40 / 72 + 1);
    std::vector<char> pixels(static_cast<std::size_t>(width) * height);
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    ASSERT_TRUE(in);
    // Grey levels under 128 count as dark.
    const auto dark = std::count_if(pixels.begin(), pixels.end(),
                                    [](char p) { return static_cast<unsigned char>(p) < 128; });
    // Six boards of 8 x 8 glyphs take a good part of the page; captions alone would not.
    EXPECT_GT(dark, static_cast<long>(pixels.size() / 50)) << dark << " dark pixels of " << pixels.size();
}

TEST_F(PuzzlePdf, AnExportThatCannotBeMadeWritesNothing) {
    // An older file at the target path must survive a failed export untouched.
    test::write_file(sandbox.path() / "kept.pdf", "old sheet");
    fs::create_directory(sandbox.path() / "font");
    Puzzle broken = test::white_first();
    broken.moves = "e2e5";
    struct Case {
        const char* name;
        bool with_font;
        std::vector<Puzzle> puzzles;
        const char* why;  // told after "… was not written."
    };
    // The why text follows the path and " was not written. ", and the id in parentheses is the
    // puzzle's own; the broken puzzle copies it from white_first.
    const Case cases[] = {
        {"no font file", false, {test::white_first()}, "The chess font font/Alpha.ttf could not be read."},
        {"a move that is not legal",
         true,
         {test::white_first(), broken},
         "Puzzle 2 (00001) cannot be drawn: its moves do not replay."},
        {"no moves",
         true,
         {Puzzle{"x", test::white_first().fen, "", 0, 0, 0, 0, "", "", ""}},
         "Puzzle 1 (x) cannot be drawn: its moves do not replay."},
        {"a FEN that does not read",
         true,
         {Puzzle{"x", "8/8/8 w - - 0 1", "e2e4", 0, 0, 0, 0, "", "", ""}},
         "Puzzle 1 (x) cannot be drawn: its moves do not replay."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no font and puts the staged one back only when with_font is set.
        fs::remove(sandbox.path() / "font" / "Alpha.ttf");
        if (c.with_font) fs::copy_file(font_path_, sandbox.path() / "font" / "Alpha.ttf");
        testing::internal::CaptureStderr();
        // The first call aims at the existing kept.pdf and the second at a new path. Each leaves
        // one line on standard error, two lines in all.
        EXPECT_FALSE(export_puzzles_pdf(c.puzzles, 50, Language::English, sandbox.path() / "kept.pdf"));
        const ExportOutcome outcome =
            export_puzzles_pdf(c.puzzles, 50, Language::English, sandbox.path() / "new.pdf");
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.told, (sandbox.path() / "new.pdf").string() + " was not written. " + c.why);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
        EXPECT_EQ(test::read_file(sandbox.path() / "kept.pdf"), "old sheet");
        EXPECT_FALSE(fs::exists(sandbox.path() / "new.pdf"));
    }
    // A folder that does not exist: one error line, nothing written.
    fs::copy_file(font_path_, sandbox.path() / "font" / "Alpha.ttf", fs::copy_options::overwrite_existing);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(export_puzzles_pdf(std::vector{test::white_first()}, 50, Language::English,
                                    sandbox.path() / "no" / "x.pdf"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to write PDF file"), std::string::npos);
    // Only our files are in the folder: no temporary is left behind.
    for (const auto& e : fs::directory_iterator(sandbox.path())) {
        // Names starting with a dot are taken as leftover temporaries.
        EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary is left: " << e.path();
    }
}

TEST(PdfPageCount, TheSettingsTextOrFifty) {
    struct Case {
        const char* text;
        std::uint32_t pages;
    };
    // Only digits, with at most one leading plus and within 32 bits, are read, and 0 stays 0.
    // Anything else gives 50, including spaces, a minus sign, a decimal point and 4294967296.
    const Case cases[] = {
        {"3", 3},    {"+3", 3},  {"0", 0},   {"4294967295", 4294967295u}, {"", 50},  {"abc", 50}, {"-3", 50},
        {"3.5", 50}, {" 5", 50}, {"5 ", 50}, {"4294967296", 50},          {"+", 50}, {"++3", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(pdf_page_count(c.text), c.pages) << '"' << c.text << '"';
}

TEST_F(PuzzlePdf, TheSheetGoesThroughTheSaveDialogWithTheSettingsAndLanguage) {
    fs::create_directory(sandbox.path() / "font");
    fs::copy_file(font_path_, sandbox.path() / "font" / "Alpha.ttf");
    TessaroConfig config = default_settings();
    // With export_pgs at 1, the 20 puzzles give one diagram page of six and one solution page, 2
    // pages in all.
    config.export_pgs = 1;
    App app = boot(true, config);
    app.puzzles = test::many_puzzles(20);
    app.current_language = Language::French;
    auto runner = test::headless(std::move(app));
    test::Runner& r = *runner;
    const fs::path path = sandbox.path() / "sheet.pdf";
    // The first save dialog answers with the path; the second is cancelled.
    r.host().file_answers = {path.string(), std::nullopt};

    r.click(msg::CurrentPuzzleTab{puzzle_tab_msg::ExportPdf{}});
    ASSERT_EQ(r.host().dialogs.size(), 1u);
    // The save dialog's default name, extension and filter.
    test::expect_save_dialog(r.host().dialogs[0], "puzzles.pdf", "pdf", {"pdf"});
    EXPECT_EQ(std::stoi(run_command("qpdf --show-npages " + quoted(path)).output), 2);
    EXPECT_NE(text_of(path).find("1. Trait aux Noirs, dernier coup e4"), std::string::npos);

    // A page count typed but not saved is not in force yet.
    r.send(msg::SettingsTab{settings_msg::PdfPagesChanged{"50"}});
    // PdfPathChosen writes the sheet again with the settings in force, without opening a dialog.
    r.send(msg::PdfPathChosen{path.string()});
    EXPECT_EQ(std::stoi(run_command("qpdf --show-npages " + quoted(path)).output), 2);

    // Saved, 50 pages at most: all 20 puzzles on four pages, one of solutions.
    r.send(msg::SettingsTab{settings_msg::SaveSettings{}});
    r.send(msg::PdfPathChosen{path.string()});
    EXPECT_EQ(std::stoi(run_command("qpdf --show-npages " + quoted(path)).output), 4 + 1);

    // Cancelled: the file stays.
    const std::string before = test::read_file(path);
    r.click(msg::CurrentPuzzleTab{puzzle_tab_msg::ExportPdf{}});
    // The second dialog was shown, and its nullopt answer leaves the file as it was.
    EXPECT_EQ(r.host().dialogs.size(), 2u);
    EXPECT_EQ(test::read_file(path), before);
}

}  // namespace
}  // namespace velmora
