/*
 * Routes the platform's log lines into Qt's logging and can also copy every Qt message into a file
 * with a size cap. InstallQtLogSink maps each platform level to a Qt macro on a category that
 * CategoryFor makes once per name. InstallLogFile opens the file and stores it in the shared
 * TLogFile. It then installs FileHandler, which writes each message as "category level: text" and
 * passes it on to the handler installed before. All logging threads share that state, so every
 * access takes its mutex.
 */
#include "panel/QtLogSink.h"

#include "platform/files/user_folders.h"
#include "platform/logging/log.h"

#include <QLoggingCategory>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

namespace orvane {

namespace {

// Qt keeps a category's name by pointer, so each name lives as long as its category.
struct TQtCategory {
    std::string Name;
    std::unique_ptr<QLoggingCategory> Category;
};

// std::less<> lets a string_view be looked up without copying it. Map nodes never move, so the
// c_str pointer given to Qt stays valid for the program's life. The mutex covers first uses from
// several threads.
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

// written counts the bytes appended since the file was opened. full stops all writes once the cap
// is hit. previous receives each message after the file.
struct TLogFile {
    std::mutex m; // one writer at a time, so lines do not interleave
    int fd = -1;
    size_t written = 0;
    bool full = false;
    QtMessageHandler previous = nullptr;
};

TLogFile &LogFile()
{
    static TLogFile file;
    return file;
}

const char *LevelText(QtMsgType Type)
{
    switch (Type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    return "error";
}

// Retries when a signal interrupts the write and resumes after partial writes; any other error or
// a zero-byte write drops the rest.
void WriteAll(int Fd, const char *Data, size_t Size)
{
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, Size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        Data += n;
        Size -= size_t(n);
    }
}

void AppendLine(TLogFile &File, const std::string &Line)
{
    if (File.fd < 0 || File.full)
        return;
    // A line that would pass the cap is never written; one notice goes in its place. The file can
    // therefore exceed kMaxLogFileSize only by the notice's length.
    if (File.written + Line.size() > kMaxLogFileSize) {
        static constexpr char Full[] = "orvane.log warning: the log file is full; the rest goes "
                                       "to standard error only\n";
        WriteAll(File.fd, Full, sizeof Full - 1);
        File.full = true;
        return;
    }
    WriteAll(File.fd, Line.data(), Line.size());
    File.written += Line.size();
}

void FileHandler(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    TLogFile &file = LogFile();
    std::string line = Context.category ? Context.category : "default";
    line.append(" ").append(LevelText(Type)).append(": ").append(Message.toStdString());
    line.push_back('\n');
    // The previous handler runs outside the lock, so a slow or re-entering handler never holds the
    // file's mutex.
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> l(file.m);
        AppendLine(file, line);
        previous = file.previous;
    }
    if (previous)
        previous(Type, Context, Message);
}

} // namespace

std::string DefaultLogFilePath()
{
    // Never a folder under /tmp that another account may have made first: without a home
    // there is no log file, only standard error.
    const std::string state = files::StateHome();
    return state.empty() ? state : state + "/orvane/orvane.log";
}

bool InstallLogFile(const std::string &Path, const std::string &StartLine)
{
    if (Path.empty())
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(Path);
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return false;
    fs::permissions(path.parent_path(), fs::perms::owner_all, ec);
    // symlink_status does not follow links, so only a real file is kept as .old before O_TRUNC
    // empties it. O_NOFOLLOW makes open fail on a symlink at Path.
    if (fs::is_regular_file(fs::symlink_status(path, ec)))
        fs::rename(path, Path + ".old", ec);
    const int fd =
        ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    TLogFile &file = LogFile();
    {
        std::lock_guard<std::mutex> l(file.m);
        // A second install closes the earlier file and restarts the size count.
        if (file.fd >= 0)
            ::close(file.fd);
        file.fd = fd;
        file.written = 0;
        file.full = false;
        AppendLine(file, "orvane.start info: " + StartLine + "\n");
    }
    QtMessageHandler previous = qInstallMessageHandler(FileHandler);
    // Stops a repeated install from making FileHandler its own previous handler, which would
    // recurse without end.
    if (previous != FileHandler) {
        std::lock_guard<std::mutex> l(file.m);
        file.previous = previous;
    }
    return true;
}

void InstallQtLogSink()
{
    // Error maps to Qt's critical level and the other levels to their namesakes. noquote stops Qt
    // from quoting the text.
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
