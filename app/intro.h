#pragma once
namespace app {
void RunIntro();
}
