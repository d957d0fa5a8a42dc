#include "pc/terminal/terminal_host.h"

#include <chrono>
#include <thread>

#include "pc/host.h"

// Placeholder until the terminal host is built: real time, no picture, no input.
namespace pc {
namespace {
class PlainHost : public Host {
public:
    Time Now() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    void WaitUntil(Time t) override {
        std::this_thread::sleep_for(std::chrono::nanoseconds(t - Now()));
    }
    void PollInput() override {}
    void WaitForKey() override { throw RunEnd{255}; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
}  // namespace

int RunInTerminal(Machine& machine, const std::function<int()>& program) {
    PlainHost host;
    machine.host = &host;
    return program();
}
}  // namespace pc
