/*
 * Tests how a move is turned into a sound effect and how effects reach an audio output. The plain
 * tests check move_sound's order of precedence (checkmate over check over capture over one piece),
 * the text-only short_move_sound, and the file name of each effect. The fixture tests copy the
 * generated sound files into a sandbox and set SDL_AUDIODRIVER. They then tell which sounds played
 * by reading the per-effect counters that sound_files_opened returns, taking differences between
 * calls.
 */
#include "app/sound.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/boot.h"
#include "app/update.h"
#include "support/app_fixtures.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// move_sound takes the position after the move plus the move's text; the board's state or a # or +
// in the text can each raise the effect. For example "Qxh4#" holds both an x and a #, yet gives
// Checkmate, and "e4+" on a quiet board gives Check from the text alone.
TEST(MoveSound, FollowsTheOrderMateCheckCaptureOnePiece) {
    struct Case {
        const char* name;
        std::string fen_after;
        std::string text;
        SoundEffect expected;
    };
    // Judged by the expected results, the first position yields Checkmate even with plain text,
    // the second Check, and the third neither.
    const std::string mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
    const std::string in_check = "rnbqkbnr/ppp2ppp/3p4/1B2p3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3";
    const std::string quiet = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    const Case cases[] = {
        {"a checkmate on the board", mated, "Qh4", SoundEffect::Checkmate},
        {"a capture that mates", mated, "Qxh4#", SoundEffect::Checkmate},
        {"a text with # only", quiet, "Qh4#", SoundEffect::Checkmate},
        {"a check on the board", in_check, "Bb5", SoundEffect::Check},
        {"a capture that checks", in_check, "Bxb5+", SoundEffect::Check},
        {"a text with + only", quiet, "e4+", SoundEffect::Check},
        {"a capture", quiet, "exd5", SoundEffect::Capture},
        {"a quiet move", quiet, "e4", SoundEffect::OnePiece},
        {"no text", quiet, "", SoundEffect::OnePiece},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(move_sound(test::position(c.fen_after), c.text), c.expected);
    }
}

// This overload takes the position before the move and a parsed move, so a capture is seen on the
// board. In the en passant case the target square is empty, and the capture shows only as a pawn
// changing file.
TEST(MoveSound, AMoveWithoutTextJudgesItsCaptureOnTheBoard) {
    struct Case {
        const char* name;
        std::string fen_before;
        const char* uci;
        SoundEffect expected;
    };
    const Case cases[] = {
        {"onto a piece", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5",
         SoundEffect::Capture},
        {"en passant: a pawn changing file", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         "e5f6", SoundEffect::Capture},
        {"a quiet move", std::string(chess::Position::kStartFen), "g1f3", SoundEffect::OnePiece},
        {"a check", "rnbqkbnr/ppp2ppp/3p4/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", "f1b5",
         SoundEffect::Check},
        {"a mate", "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4",
         SoundEffect::Checkmate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const chess::Position before = test::position(c.fen_before);
        const auto move = chess::parse_uci(before, c.uci);
        // ASSERT_TRUE returns from the whole test, not just this case, so the cases after an
        // unparsable UCI text are not run.
        ASSERT_TRUE(move);
        EXPECT_EQ(move_sound(before, *move), c.expected);
    }
}

// On a board holding only two kings, the result comes from the text alone: "Qxh4#" gives Capture,
// so here a # is not read as mate, while a + still gives Check.
TEST(MoveSound, InTheMiddleOfAPuzzleTheMateTestIsLeftOut) {
    EXPECT_EQ(short_move_sound(test::position("8/8/8/8/8/8/8/K6k w - - 0 1"), "Qxh4#"), SoundEffect::Capture);
    EXPECT_EQ(short_move_sound(test::position("8/8/8/8/8/8/8/K6k w - - 0 1"), "Rh1+"), SoundEffect::Check);
}

TEST(SoundFiles, AreTheSevenNamedFiles) {
    const char* expected[] = {"1piece.ogg",  "2pieces.ogg", "checkmate.mp3", "illegal.mp3",
                              "promote.mp3", "check.mp3",   "capture.mp3"};
    // The names are indexed by SoundEffect's values from 0, so their order must match the
    // enumerators.
    for (std::size_t i = 0; i < kSoundEffectCount; ++i)
        EXPECT_EQ(sound_file(static_cast<SoundEffect>(i)), expected[i]);
}

// A working folder holding the generated sounds, with the given SDL audio driver.
class Sounds : public ::testing::Test {
  protected:
    // driver_ holds SDL_AUDIODRIVER set to the given name; "dummy" is the default, which the tests
    // below expect to give an output.
    explicit Sounds(const char* driver = "dummy") : driver_("SDL_AUDIODRIVER", driver) {}
    void SetUp() override {
        const fs::path assets = fs::path(VELMORA_SOURCE_DIR) / "build" / "assets";
        // Only files present in build/assets are copied, to a bare name relative to the current
        // directory; tests that need them skip when they are absent.
        for (std::size_t i = 0; i < kSoundEffectCount; ++i) {
            const std::string name(sound_file(static_cast<SoundEffect>(i)));
            if (fs::exists(assets / name)) fs::copy_file(assets / name, name);
        }
    }

    // Members are built in declaration order, so the sandbox exists before the driver variable is
    // set and is destroyed after it.
    test::Sandbox sandbox_;
    test::ScopedEnv driver_;
};

class SoundsWithoutDevice : public Sounds {
  protected:
    // An unknown driver name, used to make opening the device fail.
    SoundsWithoutDevice() : Sounds("no-such-driver") {}
};

TEST_F(Sounds, OverlappingVoicesPlayWithoutWaitingAndAMissingFilePlaysNothing) {
    if (!fs::exists("1piece.ogg") || !fs::exists("capture.mp3")) GTEST_SKIP() << "sounds not generated";
    const auto output = open_audio_output();
    ASSERT_TRUE(output) << "the dummy driver gives an output";
    // A second open returns the same output as the first.
    EXPECT_EQ(open_audio_output(), output) << "one device for the process";

    // Each call returns while its sound still plays, so the voices overlap.
    for (int i = 0; i < 40; ++i)
        play_sound_effect(*output, i % 2 ? SoundEffect::OnePiece : SoundEffect::Capture);
    // After 40 calls alternating OnePiece and Capture, more than one voice still playing shows
    // that the calls did not wait for their sounds to finish.
    EXPECT_GT(playing_voices(*output), 1);

    fs::remove("checkmate.mp3");
    // With checkmate.mp3 removed, the counter still reaches 1, so it counts attempts to open a
    // file, and the call must return without a sound.
    play_sound_effect(*output, SoundEffect::Checkmate);
    EXPECT_EQ(sound_files_opened(*output)[static_cast<std::size_t>(SoundEffect::Checkmate)], 1u);
}

TEST_F(Sounds, WithSoundsOffNoFileIsOpened) {
    App app;
    app.audio_output = open_audio_output();
    ASSERT_TRUE(app.audio_output);
    // Index 0 is OnePiece, the first entry in the sound file order, which maps it to 1piece.ogg.
    const auto opened = [&] { return sound_files_opened(*app.audio_output)[0]; };
    const auto before = opened();

    app.settings.play_sound = false;
    play_sound(app, SoundEffect::OnePiece);
    EXPECT_EQ(opened(), before);

    app.settings.play_sound = true;
    play_sound(app, SoundEffect::OnePiece);
    EXPECT_EQ(opened(), before + 1);

    app.audio_output.reset();
    // play_sound must return without using a device when audio_output is empty.
    play_sound(app, SoundEffect::OnePiece);  // no output: nothing to call
}

// Walking through a game plays the sound of the move that led to the board: one step forward plays
// it, a jump first plays one piece, and a jump to where the board stands plays only the move's sound.
TEST_F(Sounds, SteppingThroughAGamePlaysTheMoveSounds) {
    App app;
    app.mode = BoardMode::Analysis;
    app.explorer_on = false;
    app.settings.play_sound = true;
    app.audio_output = open_audio_output();
    ASSERT_TRUE(app.audio_output);
    for (const char* san : {"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"})
        update(app, msg::PlayMoveText{san});
    ASSERT_TRUE(app.game.board.is_checkmate());
    using Counts = std::array<std::uint64_t, kSoundEffectCount>;
    // Each call returns the per-effect counts played since the previous call; the mutable captured
    // snapshot last is replaced each time.
    auto played = [&, last = sound_files_opened(*app.audio_output)]() mutable {
        const Counts now = sound_files_opened(*app.audio_output);
        Counts since{};
        for (std::size_t i = 0; i < kSoundEffectCount; ++i) since[i] = now[i] - last[i];
        last = now;
        return since;
    };
    // Builds an expected count array with the given counts and zeros for every other effect.
    const auto only = [](std::initializer_list<std::pair<SoundEffect, std::uint64_t>> sounds) {
        Counts counts{};
        for (const auto& [sound, n] : sounds) counts[static_cast<std::size_t>(sound)] = n;
        return counts;
    };
    // Discards the counts from playing the seven moves, so the first case starts from zero.
    played();

    struct Case {
        const char* name;
        Message message;
        Counts sounds;
    };
    // A jump away plays OnePiece and then the sound of the move leading to the new ply: 7 to 6
    // (3... Nf6, a quiet move) gives OnePiece twice, and 1 to 7 gives OnePiece plus Checkmate. A
    // step forward at the last ply replays the mate's sound.
    const Case cases[] = {
        {"a jump to the start", msg::GoToPly{0}, only({{SoundEffect::OnePiece, 2}})},
        {"a step to 1. e4", msg::StepForward{}, only({{SoundEffect::OnePiece, 1}})},
        {"a jump to the mate", msg::GoToPly{7},
         only({{SoundEffect::OnePiece, 1}, {SoundEffect::Checkmate, 1}})},
        {"a jump to where it stands", msg::GoToPly{7}, only({{SoundEffect::Checkmate, 1}})},
        {"a jump to 3... Nf6", msg::GoToPly{6}, only({{SoundEffect::OnePiece, 2}})},
        {"a step to the mate", msg::StepForward{}, only({{SoundEffect::Checkmate, 1}})},
        {"a step with nothing to step to", msg::StepForward{}, only({{SoundEffect::Checkmate, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        update(app, c.message);
        EXPECT_EQ(played(), c.sounds);
    }
}

// The state starts without a device; the start task opens it and its answer puts it in, after
// which moves are heard.
TEST_F(Sounds, TheDeviceOpenedAfterStartIsTheOneSoundsPlayOn) {
    // boot(true) leaves audio_output empty; open_audio is a job that run_jobs runs, and it must
    // give exactly one AudioOpened message.
    App app = boot(true);
    EXPECT_FALSE(app.audio_output) << "boot opens no device";
    const auto answers = test::run_jobs(open_audio());
    ASSERT_EQ(answers.size(), 1u);
    const auto* opened = std::get_if<msg::AudioOpened>(&answers[0]);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->output) << "the dummy driver gives an output";
    EXPECT_EQ(opened->output, open_audio_output()) << "the process's one device";

    app.mode = BoardMode::Analysis;
    app.explorer_on = false;
    app.settings.play_sound = true;
    struct Case {
        const char* name;
        std::optional<Message> before;  // handled before the move
        const char* move;
        bool heard;
    };
    // An AudioOpened with no output, handled after the successful one, leaves the state without a
    // device, so the third move is not heard.
    const Case cases[] = {
        {"a move before the device is in", std::nullopt, "e4", false},
        {"a move once it is in", answers[0], "e5", true},
        {"a move after a failed opening", msg::AudioOpened{}, "Nf3", false},
    };
    std::uint64_t heard_so_far = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) update(app, *c.before);
        update(app, msg::PlayMoveText{c.move});
        ASSERT_EQ(app.game.san_moves.back(), c.move);
        // The count is read from the answer's output rather than app.audio_output, so it can still
        // be read after the state has dropped its device.
        const std::uint64_t heard = sound_files_opened(*opened->output)[0];
        EXPECT_EQ(heard - heard_so_far, c.heard ? 1u : 0u);
        heard_so_far = heard;
    }
}

TEST_F(SoundsWithoutDevice, AnUnknownDriverGivesNoOutput) {
    // With an unknown driver, open_audio_output gives a null output.
    EXPECT_EQ(open_audio_output(), nullptr);
}

}  // namespace
}  // namespace velmora
