#include "pc/web/run_in_page.h"

#include <emscripten.h>

#include "pc/shared_folder.h"
#include "pc/web/web_host.h"

// Claims the name of a file just created in the form folder for this tab, in the browser's
// storage that every tab of the page shares: 0 where another tab, live or gone, has that name.
EM_ASYNC_JS(int, ravivozu_claim_file, (int fd),
            { return await Module.page.claimFile(FS.getStream(fd).path) ? 1 : 0; });

namespace pc::web {

int Run(Machine& machine, void (*tick)(), const std::function<int()>& program) {
    WebHost host(machine, tick);
    machine.host = &host;
    // Every tab of the page writes in the one folder the browser keeps for the site, each in a
    // copy of its own: a name is held through the browser's storage, which all of them see.
    SetFolderShared(true);
    SetHoldTaker([](int fd) { return ravivozu_claim_file(fd) != 0; });
    const int code = program();
    host.ShowNow();
    machine.host = nullptr;
    return code;
}

}  // namespace pc::web
