// A process of its own for the tests of the system's priority path, so that no test changes
// the priority of the process that runs it:
//
//     orvane_priority_probe [--as-user] LEVEL...
//
// LEVEL is a nice value or "rt" (real-time). With --as-user a root probe gives up CAP_SYS_NICE
// first and is refused as an ordinary user is. A thread with a raised level of its own (-10)
// runs from the start; each LEVEL is set for the process in turn, then a thread started last
// takes the process's level. One line per step and one naming the threads, on stdout:
//
//     step LEVEL ok=1 route=N service=N nice=N realtime=0 main=NICE text=...
//     threads main=TID raised=TID later=TID
#include "platform/desktop/system_process_priority.h"

#include <QCoreApplication>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace orvane::desktop;

namespace {

bool DropNiceCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    if (::syscall(SYS_capget, &header, caps) != 0)
        return false;
    caps[0].effective &= ~(1u << CAP_SYS_NICE);
    caps[0].permitted &= ~(1u << CAP_SYS_NICE);
    return ::syscall(SYS_capset, &header, caps) == 0;
}

// A thread that announces itself, says its id and waits for the end.
class Thread {
public:
    template <class Start>
    explicit Thread(Start S)
        : thread_([this, S] {
              S();
              std::unique_lock<std::mutex> l(m_);
              tid_ = gettid();
              cv_.notify_all();
              cv_.wait(l, [this] { return end_; });
          })
    {
    }
    ~Thread()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            end_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    pid_t Tid()
    {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return tid_ != 0; });
        return tid_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    pid_t tid_ = 0;
    bool end_ = false;
    std::thread thread_;
};

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--as-user") == 0) {
        first = 2;
        if (geteuid() == 0 && !DropNiceCapability()) {
            std::fprintf(stderr, "cannot give up CAP_SYS_NICE\n");
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    SystemProcessPriority priority;
    InstallProcessPriority(&priority);
    int result = 0;
    {
        Thread raised([] { RaiseThisThread(-10); });
        raised.Tid();
        for (int i = first; i < argc; ++i) {
            const std::string arg = argv[i];
            const PriorityLevel level =
                arg == "rt" ? PriorityLevel{-20, true} : PriorityLevel{std::stoi(arg), false};
            const PriorityOutcome o = priority.SetProcessLevel(level);
            errno = 0;
            const int mainNice = getpriority(PRIO_PROCESS, id_t(gettid()));
            std::printf("step %s ok=%d route=%d service=%d nice=%d realtime=%d main=%d text=%s\n",
                        arg.c_str(), int(o.ok), int(o.route), int(o.service), o.nice,
                        int(o.realtime), mainNice, DescribePriorityOutcome(o).c_str());
        }
        Thread later([] { TakeProcessLevel(); });
        std::printf("threads main=%d raised=%d later=%d\n", int(gettid()), int(raised.Tid()),
                    int(later.Tid()));
    }
    InstallProcessPriority(nullptr);
    std::fflush(stdout);
    return result;
}
