/*
 * Writes a puzzle list as a printable PDF sheet or as a PGN file, and saves or appends the current
 * board game as PGN. Each puzzle is played out from its FEN and UCI moves by read_puzzle_line, and
 * any failure is thrown as an ExportError that names the puzzle. puzzles_pdf builds a
 * pdf::Document with an embedded chess font, a text font, diagram pages and then solution pages.
 * puzzles_pgn skips the puzzles that fail and lists them in left_out. The export_ functions turn
 * these results into translated status texts, and the game handlers use file_status.request and
 * the game generation to drop answers from appends that are out of date.
 */
#include "games/export.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>
#include <fmt/std.h>

#include "board/board_view.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/san.h"
#include "games/pdf.h"
#include "games/pdf_font.h"
#include "l10n/lang.h"
#include "puzzles/judging.h"
#include "runtime/files.h"
#include "runtime/hosts.h"
#include "text/text.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using chess::Color;
using chess::Move;
using chess::Position;
using pdf::Dict;

// Thrown only by this file's helpers and caught in puzzles_pdf and puzzles_pgn, which turn it into
// an error text and, when it carries a puzzle, a left_out entry.
struct ExportError : std::runtime_error {
    using std::runtime_error::runtime_error;
    // Used by read_puzzle_line, so every failure to play out a puzzle names its 1-based number and
    // id.
    ExportError(const std::string& what, PuzzleLeftOut puzzle)
        : std::runtime_error(what), puzzle(std::move(puzzle)) {}
    // Empty for errors that belong to no single puzzle, such as a missing move text or a font
    // subset that could not be made.
    std::optional<PuzzleLeftOut> puzzle;  // the puzzle it failed on
};

// A puzzle's moves played out: positions[i] is the position before ucis[i] (moves[i]), and the last
// position follows the last move. The first move is the opponent's.
struct PuzzleLine {
    std::vector<Position> positions;
    std::vector<Move> moves;
    std::vector<std::string_view> ucis;
};

// Plays each whitespace-separated UCI move from the FEN and keeps every position, so positions
// ends one longer than moves and ucis. `number` is the puzzle's 1-based place in the list and goes
// into the message.
PuzzleLine read_puzzle_line(const Puzzle& puzzle, std::size_t number) {
    auto fail = [&](const std::string& why) {
        return ExportError(fmt::format("puzzle {} ({}): {}", number, puzzle.puzzle_id, why),
                           PuzzleLeftOut{number, puzzle.puzzle_id});
    };
    auto start = Position::from_fen(puzzle.fen);
    // The FEN text and the parser's reason both go into the message, for the player and for the
    // log.
    if (!start) throw fail(fmt::format("FEN \"{}\" refused: {}", puzzle.fen, start.error));
    PuzzleLine line;
    line.positions.push_back(*start.position);
    line.ucis = text::split_whitespace(puzzle.moves);
    // Without at least one move there is no opponent's move, and positions[1] would not exist for
    // the sheet.
    if (line.ucis.empty()) throw fail("no moves");
    for (std::string_view uci : line.ucis) {
        const auto move = puzzle_move(line.positions.back(), uci);
        // puzzle_move checks the UCI text against the position it is played from, so a line that
        // goes wrong halfway is refused as a whole.
        if (!move) throw fail(fmt::format("\"{}\" is not a move of its position", uci));
        line.moves.push_back(*move);
        // Appending after each move is what keeps positions[i] as the position before ucis[i].
        line.positions.push_back(line.positions.back().play(*move));
    }
    return line;
}

// Throws without a puzzle. On the sheet this makes the export fail with the raw message and no
// left_out entry.
std::string move_text(const Position& pos, std::string_view uci, Language language) {
    auto text = uci_move_text(pos, uci, language);
    if (!text) throw ExportError(fmt::format("no move text for \"{}\"", uci));
    return *text;
}

// Puzzle sheet layout, in PDF units.
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 850;
constexpr std::size_t kDiagramsPerPage = 6;
struct Origin {
    int x, y;  // left end of the top rank's baseline
};
// Two columns at x 75 and 325 and three rows 250 apart. Filled left to right and then top to
// bottom, this gives six diagrams a page.
constexpr Origin kSlots[kDiagramsPerPage] = {{75, 750},  {325, 750}, {75, 500},
                                             {325, 500}, {75, 250},  {325, 250}};
constexpr int kCaptionRise = 30;
constexpr int kCaptionSize = 10;
// Eight ranks take 200 units, so a diagram whose top baseline is at 750 ends at 575, well above
// the next row's caption at 500 + 30.
constexpr int kDiagramSize = 25;  // also the step between ranks
constexpr int kSolutionX = 75;
constexpr int kSolutionTop = 800;
constexpr int kSolutionStep = 18;
constexpr int kSolutionSize = 12;
// The 44th line, i = 43, sits at 800 - 43 * 18 = 26.
constexpr std::size_t kSolutionLines = 44;  // 800 down to 26 in steps of 18
// These names are the keys of the shared /Font resource dictionary and the operands of each Tf, so
// they must match those built in puzzles_pdf.
constexpr std::string_view kChessFont = "Chess Alpha";
constexpr std::string_view kTextFont = "Regular";

// One BT/ET text block: it selects the font and size, fills in black, moves to (x, y) and shows
// the text as an escaped PDF string.
std::string text_operations(std::string_view font, int size, int x, int y, std::string_view text) {
    return fmt::format("BT\n{} {} Tf\n0 0 0 rg\n{} {} Td\n{} Tj\nET\n", pdf::name(font), size, x, y,
                       pdf::literal_string(text));
}

// The solver's side at the bottom: ranks 8 to 1 and files a to h when White solves, else 1 to 8, h to a.
std::string diagram_operations(const Position& pos, Color solver, Origin at) {
    // A single Td places the first rank at the slot's origin. Each row then moves relative to the
    // start of the one before.
    std::string ops =
        fmt::format("BT\n{} {} Tf\n0 0 0 rg\n{} {} Td\n", pdf::name(kChessFont), kDiagramSize, at.x, at.y);
    for (int r = 0; r < 8; ++r) {
        // Rank 0 is rank 1. For a White solver, r = 0 gives rank 7, so rank 8 is drawn first at
        // the top.
        const int rank = solver == Color::White ? 7 - r : r;
        std::string glyphs;
        for (int c = 0; c < 8; ++c) {
            const int file = solver == Color::White ? c : 7 - c;
            // a1 (rank 0, file 0) has an even sum and is dark. piece_glyph gets the square's
            // colour, so the font draws each square's background along with the piece.
            const bool light = (rank + file) % 2 == 1;
            // Squares are numbered rank * 8 + file, so a1 is 0 and h8 is 63.
            glyphs += piece_glyph(pos.piece_at(chess::square_at(rank * 8 + file)), light);
        }
        // Each row is one string of eight glyphs, followed by a move 25 units down.
        ops += fmt::format("{} Tj\n0 -{} Td\n", pdf::literal_string(glyphs), kDiagramSize);
    }
    return ops + "ET\n";
}

// A puzzle as the sheet shows it: its diagram with a caption, and its solution line.
struct SheetPuzzle {
    // positions[1]: the puzzle as the solver faces it.
    Position diagram;  // after the opponent's first move
    Color solver;
    std::string caption;
    std::string solution;
};

// The caption gives the number, whose turn it is and the opponent's first move, played from the
// start position. The solution lists the solver's line from that move on, numbered from 1 whatever
// the FEN's move number is.
SheetPuzzle sheet_puzzle(const Puzzle& puzzle, std::size_t number, Language language) {
    const PuzzleLine line = read_puzzle_line(puzzle, number);
    const Position& start = line.positions[0];
    const Color opponent = start.side_to_move();
    // The solver is the side not to move in the FEN, because the first move always belongs to the
    // opponent.
    SheetPuzzle out{line.positions[1], ~opponent, {}, {}};
    // The key names the solver: when the opponent is Black, White is to move.
    const char* key = opponent == Color::Black ? "pdf_white_to_move" : "pdf_black_to_move";
    out.caption =
        std::to_string(number) + translate(language, key) + move_text(start, line.ucis[0], language);
    out.solution = std::to_string(number) + ") ";
    // True when the solver plays Black. Its first move is then written after "1. ...", and the
    // next White move is numbered 2.
    const bool black_first = line.positions[1].side_to_move() == Color::Black;
    if (black_first) out.solution += " 1. ... ";
    // k is the next number to print. Example: opponent White, moves e2e4 e7e5 g1f3 gives "N)  1.
    // ...  e5 2. Nf3".
    int k = black_first ? 2 : 1;
    for (std::size_t i = 1; i < line.ucis.size(); ++i) {
        out.solution += ' ';
        // A number goes only before a White move, and Black's replies follow without one.
        if (line.positions[i].side_to_move() == Color::White) out.solution += std::to_string(k++) + ". ";
        out.solution += move_text(line.positions[i], line.ucis[i], language);
    }
    return out;
}

// Numbers follow list order from 1. The first puzzle that cannot be played throws and ends the
// whole list.
std::vector<SheetPuzzle> sheet_puzzles(std::span<const Puzzle> puzzles, Language language) {
    std::vector<SheetPuzzle> out;
    for (std::size_t i = 0; i < puzzles.size(); ++i) out.push_back(sheet_puzzle(puzzles[i], i + 1, language));
    return out;
}

// The sheet's texts in the bytes its text font takes: WinAnsi for the standard font, or the glyph
// codes of the embedded Unicode font when WinAnsi cannot hold them. Without that font they are
// written in English.
struct SheetTexts {
    std::vector<SheetPuzzle> puzzles;
    // Present only when the texts are the glyph codes of that font. puzzles_pdf then reserves its
    // object and writes a subset of it.
    std::optional<pdf::UnicodeFont> font;
};

using Encode = std::function<std::optional<std::string>(std::string_view)>;

// All or nothing: one caption or solution that the encoder refuses makes the whole list refused,
// so a sheet never mixes encodings.
std::optional<std::vector<SheetPuzzle>> encoded(std::vector<SheetPuzzle> puzzles, const Encode& encode) {
    for (SheetPuzzle& p : puzzles) {
        auto caption = encode(p.caption), solution = encode(p.solution);
        if (!caption || !solution) return std::nullopt;
        p.caption = std::move(*caption);
        p.solution = std::move(*solution);
    }
    return puzzles;
}

// Tries three ways in order: the player's language in WinAnsi, then the player's language in the
// Unicode font, then English in WinAnsi.
SheetTexts sheet_texts(std::span<const Puzzle> puzzles, Language language, const std::string& unicode_font) {
    const std::vector<SheetPuzzle> utf8 = sheet_puzzles(puzzles, language);
    // WinAnsi comes first so that plain Latin texts need no embedded font.
    if (auto winansi = encoded(utf8, pdf::to_winansi)) return {std::move(*winansi), std::nullopt};
    // A font that cannot be opened falls through to the English sheet, just like a font that lacks
    // a glyph.
    if (auto font = pdf::UnicodeFont::open(unicode_font, kPdfUnicodeFontFamily)) {
        if (auto codes = encoded(utf8, [&](std::string_view t) { return font->encode(t); }))
            return {std::move(*codes), std::move(font)};
    }
    fmt::print(stderr,
               "The puzzle PDF is written in English: {} cannot be read or lacks a glyph of its texts\n",
               unicode_font);
    // The puzzles are read again in English, so the moves are named in English as well.
    auto english = encoded(sheet_puzzles(puzzles, Language::English), pdf::to_winansi);
    // Even English refused by WinAnsi ends the export here with no puzzle named.
    if (!english) throw ExportError("text outside WinAnsi");
    return {std::move(*english), std::nullopt};
}

// "1. e4 e5 2. Nf3 *", or from Black's move "1... e5 2. Nf3 *": White's moves numbered from `number`,
// then the result.
std::string movetext(std::span<const std::string> sans, Color first_mover, int number,
                     std::string_view result) {
    // With no moves, the movetext is the result alone, for example "*".
    const std::string moves = numbered_moves(sans, first_mover, number);
    return moves.empty() ? std::string(result) : fmt::format("{} {}", moves, result);
}

// The length of a control character or line break at the start of `text` (C0, DEL, C1 as UTF-8,
// U+2028 and U+2029); 0 for anything else.
std::size_t control_length(std::string_view text) {
    // Reads text[0] without a check, so callers must pass non-empty text, as tag's loop does.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // C0 covers tab, CR and LF, so no value can break its tag line.
    if (byte(0) < 0x20 || byte(0) == 0x7F) return 1;
    // C1 controls U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (text.size() >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9))
        return 3;
    return 0;
}

// A tag line; the value on the line whatever it holds: a control character or line break becomes a
// space, and a backslash or double quote is escaped.
std::string tag(std::string_view name, std::string_view value) {
    // Example: a value of a"b, a newline and then c becomes a\"b c, so the closing quote of the
    // tag stays the last one on its line.
    std::string escaped;
    while (!value.empty()) {
        if (const std::size_t n = control_length(value)) {
            escaped += ' ';
            value.remove_prefix(n);
            continue;
        }
        // The backslash comes first, so an escaped quote cannot be read as the end of the value.
        if (value.front() == '\\' || value.front() == '"') escaped += '\\';
        escaped += value.front();
        value.remove_prefix(1);
    }
    return fmt::format("[{} \"{}\"]\n", name, escaped);
}

// One PGN game per puzzle, with the opponent's first move included. White and Black are named
// Player or Opponent according to which side solves. Tags follow the puzzle's fields, with Opening
// only when it has one.
std::string puzzle_game(const Puzzle& puzzle, std::size_t number, const std::string& date) {
    const PuzzleLine line = read_puzzle_line(puzzle, number);
    const Color opponent = line.positions[0].side_to_move();
    const Color solver = ~opponent;
    std::string out = tag("Event", "Chess Puzzle");
    out += tag("Site", fmt::format("{}/training/{}", runtime::hosts::kLichess, puzzle.puzzle_id));
    out += tag("Date", date);
    out += tag("White", solver == Color::White ? "Player" : "Opponent");
    out += tag("Black", solver == Color::Black ? "Player" : "Opponent");
    out += tag("Result", "*");
    out += tag("GameID", puzzle.game_url);
    out += tag("FEN", fix_fen_en_passant(line.positions[0].to_fen()));  // as parsed, not as the file had it
    out += tag("SetUp", "1");
    if (!puzzle.opening_tags.empty()) out += tag("Opening", puzzle.opening_tags);
    out += tag("PuzzleRating", std::to_string(puzzle.rating));
    out += tag("PuzzleRatingDeviation", std::to_string(puzzle.rd));
    out += tag("PuzzlePopularity", std::to_string(puzzle.popularity));
    out += tag("PuzzleNbPlays", std::to_string(puzzle.nb_plays));
    out += tag("PuzzleThemes", puzzle.themes);
    std::vector<std::string> sans;
    // Each SAN comes from the position before its move, so checks and disambiguation are correct.
    for (std::size_t i = 0; i < line.moves.size(); ++i)
        sans.push_back(chess::to_san(line.positions[i], line.moves[i]));
    // Numbered from 1 with the opponent moving first, whatever move number the FEN carries.
    return out + movetext(sans, opponent, 1, "*") + "\n\n";
}

// Replaces the whole file and logs a failure with its kind. The result goes back so the caller can
// build the player's message.
runtime::FileWriteResult write_whole(const fs::path& path, std::string_view bytes, std::string_view kind) {
    const auto written = runtime::replace_file(path, bytes, runtime::FileMode::Usual);
    if (!written.ok())
        fmt::print(stderr, "Unable to write {} file: {}: {}\n", kind, path.string(), written.error);
    return written;
}

// "puzzles.pdf was not written." and why, in `language`.
std::string not_written(Language language, const fs::path& path, const std::string& why) {
    return translate(language, "export_not_written", {{"file", path.string()}}) + " " + why;
}

std::string write_failure(Language language, const fs::path& path, const runtime::FileWriteResult& written) {
    // A bare file name has no parent, so the current folder is named instead of an empty path.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // write_failure_text explains the error code for the folder when it can. Otherwise the raw
    // error with a period is used.
    return not_written(
        language, path,
        write_failure_text(language, folder, written.error_code).value_or(written.error + "."));
}

}  // namespace

// Accepts digits with an optional leading '+'. Anything else gives 50: empty text, a lone "+",
// "-3", "12a", or a number past 32 bits. Example: "+12" gives 12. "0" gives 0, which means no
// diagrams.
std::uint32_t pdf_page_count(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);  // the box keeps a typed sign
    std::uint32_t value = 0;
    // from_chars stops at the first non-digit. The end check turns trailing text into a failure
    // instead of a shorter number.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return 50;
    return value;
}

ExportBytes puzzles_pdf(std::span<const Puzzle> puzzles, std::uint32_t pages, Language language,
                        std::string_view font, const std::string& unicode_font) {
    try {
        // Counted in 64 bits so that 6 times any 32-bit page count cannot overflow. Example: 2
        // pages hold 12 puzzles.
        const std::uint64_t most = std::uint64_t{kDiagramsPerPage} * pages;
        const std::size_t used = puzzles.size() < most ? puzzles.size() : static_cast<std::size_t>(most);
        // Only the puzzles that fit are read, so an unplayable puzzle beyond them never fails the
        // export.
        SheetTexts texts = sheet_texts(puzzles.first(used), language, unicode_font);
        pdf::Document doc;
        // The chess font's TrueType program is embedded as is. Length1 gives its length in bytes.
        const int font_program = doc.add_stream(Dict().add("Length1", std::to_string(font.size())), font);
        const int descriptor = doc.add(Dict()
                                           .add("Type", pdf::name("FontDescriptor"))
                                           .add("FontName", pdf::name(kChessFont))
                                           .add("FontFile2", pdf::ref(font_program))
                                           .add("FontBBox", "[0 0 1024 1024]")
                                           .add("Flags", "33"));
        const int encoding = doc.add(
            Dict().add("Type", pdf::name("Encoding")).add("BaseEncoding", pdf::name("WinAnsiEncoding")));
        // One width for each code from 32 through 255, which is 224 codes, all equal, so every
        // square of a rank advances by the same step.
        const std::vector<std::string> widths(224, "1024");
        const int chess_font = doc.add(Dict()
                                           .add("Type", pdf::name("Font"))
                                           .add("Subtype", pdf::name("TrueType"))
                                           .add("BaseFont", pdf::name(kChessFont))
                                           .add("FirstChar", "32")
                                           .add("LastChar", "255")
                                           .add("Widths", pdf::array(widths))
                                           .add("FontDescriptor", pdf::ref(descriptor))
                                           .add("Encoding", pdf::ref(encoding)));
        // Reserved before any page, because each page names its Parent, while the tree's Kids and
        // Count are known only after the pages exist.
        const int page_tree = doc.reserve();
        // With a Unicode font the object is only reserved here and filled by font->write after the
        // pages, so the subset holds the glyphs used. Otherwise a standard Arial with WinAnsi
        // encoding is named and nothing is embedded.
        const int text_font = texts.font ? doc.reserve()
                                         : doc.add(Dict()
                                                       .add("Type", pdf::name("Font"))
                                                       .add("Subtype", pdf::name("TrueType"))
                                                       .add("BaseFont", pdf::name("Arial"))
                                                       .add("Encoding", pdf::name("WinAnsiEncoding")));
        // One resource dictionary, set on the page tree, serves every page. Its keys are the names
        // that the Tf operators use.
        const int resources = doc.add(Dict().add(
            "Font", Dict().add(kChessFont, pdf::ref(chess_font)).add(kTextFont, pdf::ref(text_font)).text()));

        std::vector<std::string> kids;
        // Pages are added to kids in call order, so diagram pages come before solution pages.
        auto add_page = [&](const std::string& operations) {
            const int content = doc.add_stream(Dict(), operations);
            kids.push_back(pdf::ref(doc.add(Dict()
                                                .add("Type", pdf::name("Page"))
                                                .add("Parent", pdf::ref(page_tree))
                                                .add("Contents", pdf::ref(content)))));
        };

        // Example: 14 puzzles give three diagram pages holding 6, 6 and 2 puzzles.
        for (std::size_t first = 0; first < used; first += kDiagramsPerPage) {
            std::string ops;
            for (std::size_t slot = 0; slot < kDiagramsPerPage && first + slot < used; ++slot) {
                const SheetPuzzle& p = texts.puzzles[first + slot];
                const Origin at = kSlots[slot];
                // Each caption is set 30 units above the top rank's baseline of its diagram.
                ops += text_operations(kTextFont, kCaptionSize, at.x, at.y + kCaptionRise, p.caption) +
                       diagram_operations(p.diagram, p.solver, at);
            }
            add_page(ops);
        }
        // Solutions continue the numbering across pages, 44 to a page. The 14 puzzles above fit on
        // one page.
        for (std::size_t first = 0; first < used; first += kSolutionLines) {
            std::string ops;
            for (std::size_t i = first; i < used && i < first + kSolutionLines; ++i) {
                const int y = kSolutionTop - static_cast<int>(i - first) * kSolutionStep;
                ops += text_operations(kTextFont, kSolutionSize, kSolutionX, y, texts.puzzles[i].solution);
            }
            add_page(ops);
        }
        // Happens only when no puzzle is used, that is with 0 pages or an empty list.
        if (kids.empty()) add_page("");  // a document has at least one page
        // This comes after every page, because the subset must cover the glyph codes used in all
        // of them.
        if (texts.font && !texts.font->write(doc, text_font))
            throw ExportError(fmt::format("no subset of the font {}", unicode_font));

        // Fills the object reserved at the start of the document, now that Count and Kids are
        // known.
        doc.put(page_tree, Dict()
                               .add("Type", pdf::name("Pages"))
                               .add("Count", std::to_string(kids.size()))
                               .add("Kids", pdf::array(kids))
                               .add("Resources", pdf::ref(resources))
                               .add("MediaBox", fmt::format("[0 0 {} {}]", kPageWidth, kPageHeight)));
        const int catalog =
            doc.add(Dict().add("Type", pdf::name("Catalog")).add("Pages", pdf::ref(page_tree)));
        // The catalog is added last and becomes the document's root.
        return {doc.bytes(catalog), {}, {}};
    } catch (const ExportError& e) {
        // The document is dropped. A puzzle that failed is handed on so the message can name it.
        ExportBytes failed{std::nullopt, e.what(), {}};
        if (e.puzzle) failed.left_out.push_back(*e.puzzle);
        return failed;
    } catch (const std::exception& e) {
        // Any other std::exception ends the export the same way, with its text and no puzzle.
        return {std::nullopt, e.what(), {}};
    }
}

// Each puzzle is tried on its own. One that fails is left out, and its error is joined to the
// others with "; ". today() is called once for each puzzle that is written.
ExportBytes puzzles_pgn(std::span<const Puzzle> puzzles, const std::function<std::string()>& today) {
    // bytes starts as an empty string, so an empty list still gives an empty file to write.
    ExportBytes made{std::string(), {}, {}};
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        try {
            *made.bytes += puzzle_game(puzzles[i], i + 1, today());
        } catch (const ExportError& e) {
            if (!made.error.empty()) made.error += "; ";
            made.error += e.what();
            // Any ExportError without a puzzle is credited to the puzzle being written.
            made.left_out.push_back(e.puzzle.value_or(PuzzleLeftOut{i + 1, puzzles[i].puzzle_id}));
        }
    }
    // Nothing to write when no puzzle of the list could be made.
    if (!puzzles.empty() && made.left_out.size() == puzzles.size()) made.bytes.reset();
    return made;
}

// Today's local date in the PGN Date form, for example 2024.03.07.
std::string local_date_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    // strftime returns 0 when the text does not fit. Ten characters and the NUL fit in 16 for any
    // four-digit year.
    const std::size_t n = std::strftime(text, sizeof text, "%Y.%m.%d", &local);
    return std::string(text, n);
}

// Only the Site tag depends on the form. No Date tag is written for a game against the engine.
PgnTagList engine_game_tags(Color user_color, GamePgnForm form) {
    return {{"Event", "Vs Engine"},
            {"Site", form == GamePgnForm::Append ? "Tessaro" : "Velmora"},
            {"White", user_color == Color::White ? "Human" : "Engine"},
            {"Black", user_color == Color::White ? "Engine" : "Human"},
            {"Result", "*"}};
}

// Empty fields take the PGN placeholders for unknown values, and an empty result becomes "*". Elo
// tags are added only when known.
PgnTagList pgn_game_tags(const PgnTags& tags, std::string_view result) {
    const auto given = [](const std::string& value, std::string_view unknown) {
        return value.empty() ? std::string(unknown) : value;
    };
    PgnTagList list = {{"Event", given(tags.event, "?")},        {"Site", given(tags.site, "?")},
                       {"Date", given(tags.date, "????.??.??")}, {"White", given(tags.white, "?")},
                       {"Black", given(tags.black, "?")},        {"Result", given(std::string(result), "*")}};
    if (!tags.white_elo.empty()) list.emplace_back("WhiteElo", tags.white_elo);
    if (!tags.black_elo.empty()) list.emplace_back("BlackElo", tags.black_elo);
    return list;
}

// Finds each move again by playing every legal move of positions[i] and comparing the result with
// positions[i + 1]. If any step matches no legal move, there is no PGN. A single position gives a
// game with no moves.
std::optional<std::string> game_pgn(std::span<const Position> positions, const PgnTagList& tags,
                                    GamePgnForm form) {
    if (positions.empty()) return std::nullopt;
    std::vector<std::string> sans;
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        std::optional<Move> played;
        for (Move m : positions[i].legal_moves()) {
            if (positions[i].play(m) == positions[i + 1]) played = m;
        }
        if (!played) return std::nullopt;
        sans.push_back(chess::to_san(positions[i], *played));
    }
    const Position& start = positions.front();
    // In the append form a blank line comes first, so the new game stays apart from the last game
    // already in the file.
    std::string out = form == GamePgnForm::Append ? "\n" : "";
    std::string result = "*";
    for (const auto& [name, value] : tags) {
        out += tag(name, value);
        // The Result tag's value also ends the movetext. If the tag occurs more than once, the
        // last one wins, and "*" is used when there is none.
        if (name == "Result") result = value;
    }
    // SetUp and FEN are written only when the game does not begin from the standard start
    // position, and they come after the given tags.
    if (!(start == Position::startpos())) {
        out += tag("SetUp", "1");
        out += tag("FEN", fix_fen_en_passant(start.to_fen()));
    }
    out += '\n';
    // Numbering follows the start position's move number and side to move, so a game that starts
    // with Black reads "N... move".
    return out + movetext(sans, start.side_to_move(), start.fullmove_number(), result) + "\n\n";
}

// The chess font file is read first, because without it no sheet can be built. Every failure comes
// back as a translated "not written" text, and success comes back as true with no text.
ExportOutcome export_puzzles_pdf(std::span<const Puzzle> puzzles, std::uint32_t pages, Language language,
                                 const fs::path& path) {
    const auto font = runtime::read_file(std::string(kPdfFontPath));
    if (!font) {
        fmt::print(stderr, "Unable to export PDF: cannot read {}\n", kPdfFontPath);
        return {false, not_written(language, path,
                                   translate(language, "pdf_font_unreadable",
                                             {{"file", std::string(kPdfFontPath)}}))};
    }
    const ExportBytes pdf = puzzles_pdf(puzzles, pages, language, *font, std::string(kPdfUnicodeFontPath));
    if (!pdf.bytes) {
        fmt::print(stderr, "Unable to export PDF: {}\n", pdf.error);
        // An error that belongs to no puzzle is shown as it is.
        if (pdf.left_out.empty()) return {false, not_written(language, path, pdf.error + ".")};
        // puzzles_pdf stops at its first failure, so this is the only puzzle to name.
        const PuzzleLeftOut& puzzle = pdf.left_out.front();
        return {false, not_written(
                           language, path,
                           translate(language, "pdf_puzzle_unplayable",
                                     {{"number", std::to_string(puzzle.number)}, {"id", puzzle.puzzle_id}}))};
    }
    const auto written = write_whole(path, *pdf.bytes, "PDF");
    if (!written.ok()) return {false, write_failure(language, path, written)};
    return {true, {}};
}

// Writes every puzzle that could be made, even if some were left out. The outcome is true whenever
// a file was written, and its text names the left-out puzzles together with a written/total count.
ExportOutcome export_puzzles_pgn(std::span<const Puzzle> puzzles, Language language, const fs::path& path) {
    const ExportBytes pgn = puzzles_pgn(puzzles, local_date_text);
    if (!pgn.left_out.empty()) fmt::print(stderr, "Unable to export PGN: {}\n", pgn.error);
    if (pgn.bytes) {
        const auto written = write_whole(path, *pgn.bytes, "PGN");
        if (!written.ok()) return {false, write_failure(language, path, written)};
    }
    // When no puzzle was left out, the written file is the whole list.
    if (pgn.left_out.empty()) return {true, {}};
    std::string named;
    for (const PuzzleLeftOut& puzzle : pgn.left_out) {
        if (!named.empty()) named += ", ";
        named += fmt::format("{} ({})", puzzle.number, puzzle.puzzle_id);
    }
    // False only when the list was not empty and every puzzle failed, because then no bytes remain
    // to write.
    return {pgn.bytes.has_value(),
            translate(language, "pgn_puzzles_left_out",
                      {{"file", path.string()},
                       {"written", std::to_string(puzzles.size() - pgn.left_out.size())},
                       {"total", std::to_string(puzzles.size())},
                       {"puzzles", named}})};
}

namespace {

constexpr std::string_view kNoLegalMoveText = "Unable to save the game: its positions follow no legal move";

// A game from a PGN keeps its own tags; one made here is a game against the engine.
std::optional<std::string> whole_game_pgn(const App& app, GamePgnForm form) {
    // A game loaded from a PGN keeps its tags and its result. Otherwise the engine's tags are
    // used, and they carry no result.
    const BoardGame& game = app.game;
    const PgnTagList tags = game.pgn_tags ? pgn_game_tags(*game.pgn_tags, game.game_result)
                                          : engine_game_tags(app.user_color, form);
    return game_pgn(whole_game(app).positions, tags, form);
}

// A failure also goes to stderr. The text and the failed flag are what the file status line shows.
void tell_file_outcome(App& app, std::string text, bool failed) {
    if (failed) fmt::print(stderr, "{}\n", text);
    app.game.file_status.text = std::move(text);
    app.game.file_status.failed = failed;
}

}  // namespace

// Returns no value on success, or the text to show. A game whose positions cannot be linked by
// legal moves is not written.
std::optional<std::string> save_game_pgn(const App& app, const fs::path& path) {
    const auto text = whole_game_pgn(app, GamePgnForm::Save);
    if (!text) return std::string(kNoLegalMoveText);
    const auto written = runtime::replace_file(path, *text, runtime::FileMode::Usual);
    if (written.ok()) return std::nullopt;
    return fmt::format("The game was not saved to {}. {}", path.string(),
                       runtime::write_failure_reason(path, written));
}

// A save dialog that suggests "puzzles." plus the extension and filters on it. answer turns the
// chosen path, or its absence, into a message.
Task pick_puzzles_file(std::string extension, std::function<Message(std::optional<std::string>)> answer) {
    runtime::FileDialog dialog;
    dialog.kind = runtime::FileDialog::Kind::Save;
    dialog.suggested_name = "puzzles." + extension;
    dialog.filters = {{extension, {extension}}};
    return runtime::pick_file<Message>(std::move(dialog), std::move(answer));
}

Task pick_pdf_path() {
    return pick_puzzles_file("pdf", [](std::optional<std::string> path) -> Message {
        return msg::PdfPathChosen{std::move(path)};
    });
}

Task pick_puzzle_pgn_path() {
    return pick_puzzles_file("pgn", [](std::optional<std::string> path) -> Message {
        return msg::PuzzlePgnPathChosen{std::move(path)};
    });
}

Task pick_game_save_path() {
    runtime::FileDialog dialog;
    dialog.kind = runtime::FileDialog::Kind::Save;
    dialog.suggested_name = "game.pgn";
    dialog.filters = {{"pgn", {"pgn"}}};
    return runtime::pick_file<Message>(std::move(dialog), [](std::optional<std::string> path) -> Message {
        return msg::GamePgnPathChosen{std::move(path)};
    });
}

Task pick_pgn_to_append() {
    runtime::FileDialog dialog;
    dialog.title = "Select PGN file to append game";
    dialog.filters = {{"pgn", {"pgn"}}};
    return runtime::pick_file<Message>(std::move(dialog), [](std::optional<std::string> path) -> Message {
        return msg::AppendPgnPathChosen{std::move(path)};
    });
}

// A cancelled dialog changes nothing. The page setting goes through pdf_page_count, so a value
// that is not a valid unsigned 32-bit count exports 50 pages.
void on_pdf_path_chosen(App& app, const std::optional<std::string>& path) {
    if (!path) return;
    app.puzzle_export_status =
        export_puzzles_pdf(app.puzzles.get(), pdf_page_count(std::to_string(app.settings.export_pgs)),
                           app.current_language, *path)
            .told;
}

void on_puzzle_pgn_path_chosen(App& app, const std::optional<std::string>& path) {
    if (path)
        app.puzzle_export_status = export_puzzles_pgn(app.puzzles.get(), app.current_language, *path).told;
}

void on_game_pgn_path_chosen(App& app, const std::optional<std::string>& path) {
    if (!path) return;
    ++app.game.file_status.request;  // an append still on its way no longer speaks for the line
    if (auto error = save_game_pgn(app, *path)) {
        tell_file_outcome(app, std::move(*error), true);
        return;
    }
    tell_file_outcome(app, fmt::format("Game saved to {}", *path), false);
}

// The request number goes up before anything else, so older appends are dropped even if this one
// fails at once. The write runs as a blocking task with a stop token, and the status line is
// cleared while it runs.
Task on_append_pgn_path_chosen(App& app, const std::optional<std::string>& path) {
    if (!path) return Task::none();
    // The request number and the game generation go with the path, so that the answer can be
    // matched to what was asked.
    msg::GamePgnAppended asked{++app.game.file_status.request, app.game.generation, *path,
                               "the append did not finish"};
    auto text = whole_game_pgn(app, GamePgnForm::Append);
    if (!text) {
        tell_file_outcome(app, std::string(kNoLegalMoveText), true);
        return Task::none();
    }
    app.game.file_status.text.clear();
    app.game.file_status.failed = false;
    // The worker gets only copies, the asked message and the text, and never the App. Its answer
    // comes back as a message.
    return Task::blocking(
        [asked, text = std::move(*text)](std::stop_token stop) -> Message {
            msg::GamePgnAppended answer = asked;
            const auto appended = runtime::append_to_file(answer.path, text, stop);
            // The preset "did not finish" text is cleared here, so a finished append reports only
            // its own outcome.
            answer.error.reset();
            if (!appended.ok()) answer.error = appended.error;
            return answer;
        },
        asked);
}

// Every failure is logged, even a stale one. The status line changes only when no later save or
// append was asked for and the game is still the same generation.
void on_game_pgn_appended(App& app, const msg::GamePgnAppended& appended) {
    if (appended.error)
        fmt::print(stderr, "Unable to append to PGN file: {}: {}\n", appended.path, *appended.error);
    if (appended.request != app.game.file_status.request || appended.generation != app.game.generation)
        return;
    app.game.file_status.failed = appended.error.has_value();
    app.game.file_status.text =
        appended.error ? fmt::format("Unable to append to PGN file: {}: {}", appended.path, *appended.error)
                       : fmt::format("Game appended to {}", appended.path);
}

}  // namespace velmora
