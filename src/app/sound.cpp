#include "app/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

namespace velmora {

// The sound library, opened with the first device rather than linked: loading it and the libraries
// it brings (decoders, sound servers, synthesizers) took a fifth of the program's start, and the
// window needs none of it. Opened once and kept until the process ends.
struct SoundLibrary {
    decltype(&SDL_InitSubSystem) init_subsystem = nullptr;
    decltype(&SDL_QuitSubSystem) quit_subsystem = nullptr;
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_OpenAudio) open_audio = nullptr;
    decltype(&Mix_CloseAudio) close_audio = nullptr;
    decltype(&Mix_AllocateChannels) allocate_channels = nullptr;
    decltype(&Mix_HaltChannel) halt_channel = nullptr;
    decltype(&Mix_LoadWAV) load_wav = nullptr;
    decltype(&Mix_FreeChunk) free_chunk = nullptr;
    decltype(&Mix_PlayChannel) play_channel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
};

namespace {

template <class F>
bool take(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// Null when the library or one of its functions is missing: then there is no output device.
const SoundLibrary* sound_library() {
    static const std::optional<SoundLibrary> loaded = []() -> std::optional<SoundLibrary> {
        // The mixer brings SDL itself, whose functions are found through it.
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return std::nullopt;
        SoundLibrary l;
        const bool all =
            take(library, "SDL_InitSubSystem", l.init_subsystem) &&
            take(library, "SDL_QuitSubSystem", l.quit_subsystem) && take(library, "Mix_Init", l.init) &&
            take(library, "Mix_Quit", l.quit) && take(library, "Mix_OpenAudio", l.open_audio) &&
            take(library, "Mix_CloseAudio", l.close_audio) &&
            take(library, "Mix_AllocateChannels", l.allocate_channels) &&
            take(library, "Mix_HaltChannel", l.halt_channel) && take(library, "Mix_LoadWAV", l.load_wav) &&
            take(library, "Mix_FreeChunk", l.free_chunk) &&
            take(library, "Mix_PlayChannel", l.play_channel) && take(library, "Mix_Playing", l.playing);
        if (!all) return std::nullopt;
        return l;
    }();
    return loaded ? &*loaded : nullptr;
}

}  // namespace

// One output device; every voice is a chunk of its own, freed once its channel has finished.
struct AudioOutput {
    const SoundLibrary& sdl;
    std::vector<Mix_Chunk*> voices;  // by channel: the chunk last started there
    std::array<std::uint64_t, kSoundEffectCount> opened{};

    explicit AudioOutput(const SoundLibrary& library) : sdl(library) {}
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput() {
        sdl.halt_channel(-1);
        for (Mix_Chunk* chunk : voices) sdl.free_chunk(chunk);
        sdl.close_audio();
        sdl.quit();
        sdl.quit_subsystem(SDL_INIT_AUDIO);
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
        if (out.sdl.playing(static_cast<int>(c))) continue;
        out.sdl.free_chunk(out.voices[c]);
        out.voices[c] = nullptr;
        if (channel < 0) channel = static_cast<int>(c);
    }
    if (channel >= 0) return channel;
    const int count = static_cast<int>(out.voices.size());
    if (count >= kMostVoices) return -1;
    out.sdl.allocate_channels(count * 2);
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
    const SoundLibrary* sdl = sound_library();
    if (!sdl || sdl->init_subsystem(SDL_INIT_AUDIO) != 0) return nullptr;
    sdl->init(MIX_INIT_OGG | MIX_INIT_MP3);  // a decoder that is missing only silences its files
    if (sdl->open_audio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        sdl->quit();
        sdl->quit_subsystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto out = std::make_shared<AudioOutput>(*sdl);
    sdl->allocate_channels(kFirstVoices);
    out->voices.assign(kFirstVoices, nullptr);
    device = out;
    return out;
}

Task open_audio() {
    return Task::blocking([](std::stop_token) -> Message { return msg::AudioOpened{open_audio_output()}; },
                          msg::AudioOpened{});
}

void play_sound_effect(AudioOutput& output, SoundEffect sound) {
    const std::string_view file = sound_file(sound);
    if (file.empty()) return;
    ++output.opened[static_cast<std::size_t>(sound)];
    Mix_Chunk* chunk = output.sdl.load_wav(std::string(file).c_str());
    if (!chunk) return;
    const int channel = free_channel(output);
    if (channel < 0 || output.sdl.play_channel(channel, chunk, 0) < 0) {
        output.sdl.free_chunk(chunk);
        return;
    }
    output.voices[static_cast<std::size_t>(channel)] = chunk;
}

int playing_voices(const AudioOutput& output) {
    return output.sdl.playing(-1);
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
