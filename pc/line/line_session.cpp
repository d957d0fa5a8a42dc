/*
 * Brackets a program's run so that its different endings share one order of teardown.
 */
#include "pc/line/line_session.h"

#include "pc/host.h"

namespace pc::line {

int RunOnLine(LineSession& session, const std::function<int()>& program,
              const std::function<void(bool failed)>& finish) {
    int code = 0;
    try {
        code = program();
    } catch (const RunEnd& end) {
        // An ordinary ending: it goes on to finish(false) below.
        code = end.exit_code;
    } catch (...) {
        finish(true);
        session.End(true);
        throw;
    }
    finish(false);
    session.End(false);
    return code;
}

}  // namespace pc::line
