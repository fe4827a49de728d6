#include "panel/SettingsProblems.h"

#include "panel/unOrvane_RegUtils.h"

#include <QMetaObject>

namespace orvane {

TSettingsProblems::TSettingsProblems(std::function<void(const std::string &)> Show)
    : FShow(std::move(Show))
{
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
    QMetaObject::invokeMethod(
        &FContext, [this, Problem] { FShow(Problem); }, Qt::QueuedConnection);
}

} // namespace orvane
