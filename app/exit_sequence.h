#pragma once
namespace app {
[[noreturn]] void RunExit();
}
