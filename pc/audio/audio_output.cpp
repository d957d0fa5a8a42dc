#include "pc/audio/audio_output.h"

#include <SDL.h>

#include <cstdlib>

#include "pc/opl2_chip.h"
#include "pc/sound_stream.h"

namespace pc::audio {

namespace {
constexpr int kWantedRate = 48'000;
constexpr int kBufferFrames = 1024;  // about 21 ms: a tick's writes are heard that late at most

// The device open now. It is closed at exit too, so that a run ended by exit() leaves no
// audio thread playing into objects being destroyed.
SDL_AudioDeviceID open_id = 0;

void CloseOpenDevice() {
    if (!open_id) return;
    // Waits for a callback under way, so no tick and no sample follows.
    SDL_CloseAudioDevice(open_id);
    open_id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
}  // namespace

struct AudioOutput::Device {
    // Made once the device has said its rate, before it starts to call back.
    std::unique_ptr<Opl2Chip> chip;
    std::unique_ptr<SoundStream> stream;

    static void Callback(void* self, Uint8* bytes, int length) {
        auto& device = *static_cast<Device*>(self);
        device.stream->Fill(reinterpret_cast<std::int16_t*>(bytes),
                            length / static_cast<int>(2 * sizeof(std::int16_t)));
    }
};

AudioOutput::AudioOutput(Machine& machine, void (*tick)()) : machine_(machine) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &Device::Callback;
    auto device = std::make_unique<Device>();
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // The rate is the device's choice; the chip resamples to whatever it is. The device
    // opens paused.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!id) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    device->chip = std::make_unique<Opl2Chip>(have.freq);
    device->stream = std::make_unique<SoundStream>(*device->chip, tick);
    device_ = std::move(device);
    machine_.fm = device_->chip.get();
    static const bool registered = std::atexit(CloseOpenDevice) == 0;
    (void)registered;
    open_id = id;
    SDL_PauseAudioDevice(id, 0);
}

void AudioOutput::Hold(bool held) {
    if (open_id) SDL_PauseAudioDevice(open_id, held ? 1 : 0);
}

AudioOutput::~AudioOutput() {
    if (!device_) return;
    CloseOpenDevice();
    if (machine_.fm == device_->chip.get()) machine_.fm = nullptr;
}

}  // namespace pc::audio
