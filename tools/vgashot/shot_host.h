#pragma once
// The headless host, watched: what each retrace showed, with the whole adapter state (the
// font included), and what was on the screen when each scripted key was taken.
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/headless/headless_host.h"
#include "pc/vga_raster.h"

namespace vgashot {

struct Shown {
    std::int64_t retrace;  // shown from this retrace on, until the next one recorded
    pc::VideoState state;
};

struct KeyMoment {
    pc::Time at;
    std::int64_t retrace;
    pc::VideoState state;  // as the program left the screen before it took the key
};

class ShotHost : public pc::headless::HeadlessHost {
  public:
    explicit ShotHost(pc::Machine& machine) : HeadlessHost(machine), machine_(machine) {}

    void WaitUntil(pc::Time t) override;
    void PollInput() override;
    void WaitForKey() override;

    // Records the end of the run, as a retrace after it would show it.
    void RecordEnd();

    const std::vector<Shown>& shown() const { return shown_; }
    const std::vector<KeyMoment>& key_moments() const { return key_moments_; }
    // The state shown in frame `retrace`; none before the first frame.
    const pc::VideoState* StateAt(std::int64_t retrace) const;

  private:
    void Look();
    int Delivered() const;
    void NoteKeys(int before, const pc::VideoState& state);

    pc::Machine& machine_;
    std::vector<Shown> shown_;
    std::vector<KeyMoment> key_moments_;
};

}  // namespace vgashot
