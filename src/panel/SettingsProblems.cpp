#include "panel/SettingsProblems.h"

#include "engine/unOrvane_DSF_Consts.h"
#include "panel/unOrvane_RegUtils.h"

#include <filesystem>

namespace orvane {

namespace {

// A problem the store met, on its way to the main thread.
struct TSettingsProblem {
    static constexpr uint32_t Msg = WM_USER + 400;
    std::string Text;
};

// The status line is one short line: the files named in quotes go without their folder, which
// the log keeps.
std::string WithoutFolders(const std::string &Problem)
{
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t open = Problem.find('"', at);
        const size_t close = open == std::string::npos ? open : Problem.find('"', open + 1);
        if (close == std::string::npos)
            return out + Problem.substr(at);
        out += Problem.substr(at, open + 1 - at);
        out +=
            std::filesystem::path(Problem.substr(open + 1, close - open - 1)).filename().string();
        out += '"';
        at = close + 1;
    }
}

} // namespace

TSettingsProblems::TSettingsProblems(MessageLoop &Loop,
                                     std::function<void(const std::string &)> Show)
    : FShow(std::move(Show)), FEvents(Loop)
{
    FEvents.On<TSettingsProblem>([this](const TSettingsProblem &P) { FShow(P.Text); });
    // The store may have read its file before anybody listened; made now, it reports once.
    const std::string readProblem = SettingsRegistry().ReadProblem();
    if (!readProblem.empty())
        Post(readProblem);
    SetSettingsProblemHandler([this](const std::string &Problem) { Post(Problem); });
}

TSettingsProblems::~TSettingsProblems()
{
    SetSettingsProblemHandler({});
}

void TSettingsProblems::Post(const std::string &Problem)
{
    PostMessage(FEvents.Window(), TSettingsProblem{WithoutFolders(Problem)});
}

} // namespace orvane
