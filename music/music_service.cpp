#include <mutex>

#include "music/hsc_player.h"
#include "music/music.h"
#include "pc/machine.h"

namespace music {

namespace {

// The player's writes go to the card's two ports of the machine the song was started on.
class PortWriter : public OplWriter {
  public:
    void Write(std::uint8_t reg, std::uint8_t value) override {
        machine->Out(pc::kPortAdlibAddress, reg);
        machine->Out(pc::kPortAdlibData, value);
    }
    pc::Machine* machine = nullptr;
};

struct Service {
    PortWriter writer;
    HscPlayer player{writer};
    bool playing = false;
    bool routine_enabled = false;
    void (*routine)() = nullptr;
};

Service& TheService() {
    static Service service;
    return service;
}

void Stop(Service& s) {
    if (!s.playing) return;
    // The tick is released before the chip is cleared, so nothing sounds again.
    s.playing = false;
    s.player.Silence();
}

}  // namespace

std::recursive_mutex& MusicLock() {
    static std::recursive_mutex lock;
    return lock;
}

void MusicStart(std::span<const std::uint8_t> module) {
    std::lock_guard lock(MusicLock());
    Service& s = TheService();
    Stop(s);
    s.writer.machine = &pc::Current();
    s.player.Start(module);
    s.playing = true;
}

void MusicSetTickRoutine(bool enable, void (*routine)()) {
    std::lock_guard lock(MusicLock());
    TheService().routine_enabled = enable;
    TheService().routine = routine;
}

void MusicFade() {
    std::lock_guard lock(MusicLock());
    if (TheService().playing) TheService().player.Fade();
}

void MusicStop() {
    std::lock_guard lock(MusicLock());
    Stop(TheService());
}

void MusicTimerTick() {
    std::lock_guard lock(MusicLock());
    Service& s = TheService();
    if (!s.playing) return;
    s.player.Tick();
    if (s.routine_enabled && s.routine) s.routine();
}

}  // namespace music
