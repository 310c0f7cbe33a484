#include "app/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"

namespace velmora {

// One output device; every voice is a chunk of its own, freed once its channel has finished.
struct AudioOutput {
    std::vector<Mix_Chunk*> voices;  // by channel: the chunk last started there
    std::array<std::uint64_t, kSoundEffectCount> opened{};

    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput() {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : voices) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

namespace {

constexpr std::array<std::string_view, kSoundEffectCount> kFiles = {
    "1piece.ogg", "2pieces.ogg", "checkmate.mp3", "illegal.mp3", "promote.mp3", "check.mp3", "capture.mp3"};

constexpr int kFirstVoices = 16;
constexpr int kMostVoices = 64;

std::mutex device_mutex;
std::weak_ptr<AudioOutput> device;

// The first channel that is not playing, after freeing the chunks of every finished voice; more
// channels when all are busy; -1 when even the most are.
int free_channel(AudioOutput& out) {
    int channel = -1;
    for (std::size_t c = 0; c < out.voices.size(); ++c) {
        if (Mix_Playing(static_cast<int>(c))) continue;
        Mix_FreeChunk(out.voices[c]);
        out.voices[c] = nullptr;
        if (channel < 0) channel = static_cast<int>(c);
    }
    if (channel >= 0) return channel;
    const int count = static_cast<int>(out.voices.size());
    if (count >= kMostVoices) return -1;
    Mix_AllocateChannels(count * 2);
    out.voices.resize(static_cast<std::size_t>(count) * 2, nullptr);
    return count;
}

bool contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

}  // namespace

std::string_view sound_file(SoundEffect sound) {
    const auto i = static_cast<std::size_t>(sound);
    return i < kFiles.size() ? kFiles[i] : std::string_view();
}

std::shared_ptr<AudioOutput> open_audio_output() {
    std::lock_guard lock(device_mutex);
    if (auto open = device.lock()) return open;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // a decoder that is missing only silences its files
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto out = std::make_shared<AudioOutput>();
    Mix_AllocateChannels(kFirstVoices);
    out->voices.assign(kFirstVoices, nullptr);
    device = out;
    return out;
}

void play_sound_effect(AudioOutput& output, SoundEffect sound) {
    const std::string_view file = sound_file(sound);
    if (file.empty()) return;
    ++output.opened[static_cast<std::size_t>(sound)];
    Mix_Chunk* chunk = Mix_LoadWAV(std::string(file).c_str());
    if (!chunk) return;
    const int channel = free_channel(output);
    if (channel < 0 || Mix_PlayChannel(channel, chunk, 0) < 0) {
        Mix_FreeChunk(chunk);
        return;
    }
    output.voices[static_cast<std::size_t>(channel)] = chunk;
}

int playing_voices(const AudioOutput&) {
    return Mix_Playing(-1);
}

std::array<std::uint64_t, kSoundEffectCount> sound_files_opened(const AudioOutput& output) {
    return output.opened;
}

SoundEffect move_sound(const chess::Position& after, std::string_view english_text) {
    if (after.is_checkmate() || contains(english_text, '#')) return SoundEffect::Checkmate;
    return short_move_sound(after, english_text);
}

SoundEffect move_sound(const chess::Position& before, chess::Move move) {
    const chess::Position after = before.play(move);
    if (after.is_checkmate()) return SoundEffect::Checkmate;
    if (after.in_check()) return SoundEffect::Check;
    const chess::Piece moved = before.piece_at(move.from());
    const bool pawn_changed_file = moved != chess::Piece::None &&
                                   chess::type_of(moved) == chess::PieceType::Pawn &&
                                   chess::file_of(move.from()) != chess::file_of(move.to());
    const bool onto_piece = before.piece_at(move.to()) != chess::Piece::None;
    return onto_piece || pawn_changed_file ? SoundEffect::Capture : SoundEffect::OnePiece;
}

SoundEffect short_move_sound(const chess::Position& after, std::string_view english_text) {
    if (after.in_check() || contains(english_text, '+')) return SoundEffect::Check;
    if (contains(english_text, 'x')) return SoundEffect::Capture;
    return SoundEffect::OnePiece;
}

bool sounds_play(const App& app) {
    return app.settings.play_sound && app.audio_output;
}

void play_sound(const App& app, SoundEffect sound) {
    if (sounds_play(app)) play_sound_effect(*app.audio_output, sound);
}

}  // namespace velmora
