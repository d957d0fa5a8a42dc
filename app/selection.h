#pragma once
namespace app {
void RunApplication();
}
