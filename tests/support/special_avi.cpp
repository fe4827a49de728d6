/*
 * Builds test files through the program's own code. MakeSpecialAVI runs the generator against a
 * window on a private message loop and waits for its done message, and WriteLinkedProjectFile
 * saves a linked project config through a host with no selection and nothing playing.
 */
#include "support/special_avi.h"

#include "capture/unOrvane_AviGen2.h"
#include "connections/LinkedProjectFile.h"
#include "engine/WindowMessages.h"
#include "platform/desktop/message_loop.h"

#include <optional>

namespace orvane::testing {

bool MakeSpecialAVI(const std::string &Path, const std::string &DVFile, RefTime Duration,
                    TDVStandard Standard)
{
    QueuedMessageLoop loop;
    std::optional<bool> generated;
    HWND wnd = loop.CreateWindow([&](const Message &M) {
        if (const auto *done = M.As<TAVIGenDone>())
            generated = done->Generated;
    });
    // gen lives until the function returns, so the generator exists for the whole wait on the
    // loop.
    TAVIGen2 gen(Path, DVFile, Duration, Standard, wnd, 100);
    // *generated is read only after RunUntil returns true, and only its Generated value decides
    // the result.
    return loop.RunUntil([&] { return generated.has_value(); }) && *generated;
}

void WriteLinkedProjectFile(const std::string &DVFile, const std::string &ProjectName,
                            const std::string &Shift)
{
    // Nothing is selected and nothing plays: saving asks the host nothing.
    struct NoHost : ILinkedProjectHost {
        bool GetSelectedConnection(TSelectedConnection &) override { return false; }
        std::string PlayFile() override { return {}; }
        void SetTCStartForDVFile(const std::string &, RefTime) override {}
    } host;
    TLinkedProjectFile(host).SaveLinkedProjectConfig(DVFile, ProjectName, Shift, true, true, true);
}

} // namespace orvane::testing
