#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/message.h"
#include "chess/position.h"
#include "chess/types.h"

namespace velmora {

struct App;
struct AudioOutput;

enum class SoundEffect : std::uint8_t { OnePiece, TwoPieces, Checkmate, Illegal, Promote, Check, Capture };

inline constexpr std::size_t kSoundEffectCount = 7;

// The sound's file name, relative to the working folder ("1piece.ogg", ...).
std::string_view sound_file(SoundEffect sound);

// The default output device, opened once for the whole process and closed when the last holder lets
// go; null when no device could be opened.
std::shared_ptr<AudioOutput> open_audio_output();

// open_audio_output on a thread of its own, answered by AudioOpened: opening a device can take a
// tenth of a second, which the window's start does not wait for. Sounds are silent until then.
Task open_audio();

// Opens the sound's file and starts it as a new voice beside those still playing; returns at once.
// A file that is missing or not OGG Vorbis or MP3 plays nothing.
void play_sound_effect(AudioOutput& output, SoundEffect sound);

// Voices that are still playing.
int playing_voices(const AudioOutput& output);

// How many times play_sound_effect opened each sound's file, by SoundEffect value.
std::array<std::uint64_t, kSoundEffectCount> sound_files_opened(const AudioOutput& output);

// The sound after a move from the position it reached and its English move text: Checkmate, Check,
// Capture ("x" in the text) or OnePiece.
SoundEffect move_sound(const chess::Position& after, std::string_view english_text);

// The same rule for a move that has no text yet (the engine's): a capture is a move onto an occupied
// square or a pawn changing file.
SoundEffect move_sound(const chess::Position& before, chess::Move move);

// move_sound without its checkmate test, for the moves in the middle of a puzzle.
SoundEffect short_move_sound(const chess::Position& after, std::string_view english_text);

// Sounds play while the working settings have them on and an output device is open.
bool sounds_play(const App& app);

// play_sound_effect when sounds play; nothing otherwise.
void play_sound(const App& app, SoundEffect sound);

}  // namespace velmora
