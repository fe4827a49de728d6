#include "panel/QtLogSink.h"

#include "platform/logging/log.h"

#include <QLoggingCategory>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace orvane {

namespace {

// Qt keeps a category's name by pointer, so each name lives as long as its category.
struct TQtCategory {
    std::string Name;
    std::unique_ptr<QLoggingCategory> Category;
};

QLoggingCategory &CategoryFor(std::string_view Name)
{
    static std::mutex m;
    static std::map<std::string, TQtCategory, std::less<>> categories;
    std::lock_guard<std::mutex> l(m);
    auto it = categories.find(Name);
    if (it == categories.end()) {
        it = categories.emplace(std::string(Name), TQtCategory{}).first;
        it->second.Name = std::string("orvane.").append(Name);
        it->second.Category = std::make_unique<QLoggingCategory>(it->second.Name.c_str());
    }
    return *it->second.Category;
}

} // namespace

void InstallQtLogSink()
{
    logging::SetLogSink([](logging::Level L, std::string_view Category, std::string_view Message) {
        QLoggingCategory &c = CategoryFor(Category);
        const QString text = QString::fromUtf8(Message.data(), qsizetype(Message.size()));
        switch (L) {
        case logging::Level::Debug:
            qCDebug(c).noquote() << text;
            break;
        case logging::Level::Info:
            qCInfo(c).noquote() << text;
            break;
        case logging::Level::Warning:
            qCWarning(c).noquote() << text;
            break;
        case logging::Level::Error:
            qCCritical(c).noquote() << text;
            break;
        }
    });
}

} // namespace orvane
