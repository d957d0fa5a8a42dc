#pragma once
// The AdLib card as the machine's ports see it. Time is passed in so that the chip's timers
// run on the machine's clock, virtual or real.
#include <cstdint>

#include "pc/clock.h"

namespace pc {

class FmChip {
  public:
    virtual ~FmChip() = default;
    virtual void WritePort(std::uint16_t port, std::uint8_t value, Time now) = 0;
    virtual std::uint8_t ReadPort(std::uint16_t port, Time now) = 0;
};

}  // namespace pc
