// A private session bus for one test: its own dbus-daemon on a socket in a temporary folder,
// with XDG_RUNTIME_DIR, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_STATE_HOME pointing into that folder
// for every program started on it (the bus's activated programs included).
#pragma once

#include "platform/automation/temp_env.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <memory>
#include <signal.h>
#include <vector>

namespace orvane::testing {

inline void EnsureApplication()
{
    static int argc = 1;
    static char arg0[] = "orvane-test";
    static char *argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

class BusSession {
public:
    BusSession()
    {
        EnsureApplication();
        for (const char *sub : {"run", "data", "config", "state"})
            std::filesystem::create_directory(folder_ / sub);
        std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
        address_ = QString::fromStdString("unix:path=" + (folder_ / "bus"));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_ / "run"));
        env_.insert("XDG_DATA_HOME", QString::fromStdString(folder_ / "data"));
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString(folder_ / "config"));
        env_.insert("XDG_STATE_HOME", QString::fromStdString(folder_ / "state"));
        env_.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.remove("DISPLAY");
        env_.remove("WAYLAND_DISPLAY");
        daemon_.setProcessEnvironment(env_);
        daemon_.start("dbus-daemon",
                      {"--session", "--nofork", "--address=" + address_, "--print-address"});
        if (daemon_.waitForStarted(30000) && daemon_.waitForReadyRead(30000)) {
            daemon_.readAllStandardOutput();
            connName_ = QStringLiteral("test-bus-%1").arg(quintptr(this));
            ok_ = Connection().isConnected();
        }
    }

    ~BusSession()
    {
        for (auto &p : processes_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        // Programs the bus started itself are not our children.
        for (const QString &name : activated_)
            KillOwner(name);
        QDBusConnection::disconnectFromBus(connName_);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    bool Ok() const { return ok_; }
    const TempDir &Folder() const { return folder_; }
    std::string RuntimeDir() const { return folder_ / "run"; }
    std::string DataHome() const { return folder_ / "data"; }
    std::string StateHome() const { return folder_ / "state"; }
    QProcessEnvironment Environment() const { return env_; }

    QDBusConnection Connection() { return QDBusConnection::connectToBus(address_, connName_); }

    // Starts a program on this bus; it is killed when the session ends.
    QProcess *Start(const QString &program, const QStringList &args,
                    const QProcessEnvironment *env = nullptr)
    {
        processes_.push_back(std::make_unique<QProcess>());
        QProcess *p = processes_.back().get();
        p->setProcessEnvironment(env ? *env : env_);
        p->start(program, args);
        p->waitForStarted(30000);
        return p;
    }

    // Runs a program to its end and returns its exit code (-1 when it did not end in time).
    int Run(const QString &program, const QStringList &args, QString *err = nullptr,
            int timeoutMs = 60000, const QProcessEnvironment *env = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env ? *env : env_);
        p.start(program, args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    bool WaitForName(const QString &name, int timeoutMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (Connection().interface()->isServiceRegistered(name))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Kills whatever owns name when the session ends, for programs the bus activated.
    void KillOwnerAtEnd(const QString &name) { activated_.push_back(name); }

    void KillOwner(const QString &name)
    {
        QDBusReply<uint> pid = Connection().interface()->servicePid(name);
        if (pid.isValid() && pid.value() > 0)
            ::kill(pid_t(pid.value()), SIGKILL);
    }

private:
    TempDir folder_;
    QString address_, connName_;
    QProcessEnvironment env_;
    QProcess daemon_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::vector<QString> activated_;
    bool ok_ = false;
};

} // namespace orvane::testing
