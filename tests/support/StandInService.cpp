// Starting the stand-in service and reading its log. Natively the service is a child process whose
// standard input is a pipe: when the test program ends, the pipe closes and the service ends.
// Under Wine the service is started by a ctest fixture (tests/win/online).
#include "support/StandInService.h"

#include "platform/FileOps.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <unistd.h>
// Gives a test program one shared local service and reads back what that service logged. Get finds
// the port and log folder once, from a spawned script or a running fixture, and hands every caller
// the same object or failure. A test takes a name from NewSession, puts it into the address built
// by Base, and passes the same name to Requests or Hits, which read that session's log file.
extern char** environ;
#else
#include <windows.h>
#endif

namespace {

// Turns escapes back into the characters they stand for: a backslash and t become a tab. Any other
// escaped character stands for itself, so a doubled backslash gives one, and a lone backslash at
// the end is kept.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
    }
    return out;
}

// Cuts at the real tabs first and unescapes each piece afterwards; the other way round, an escaped
// tab inside a field would split it. Empty fields are kept, so even an empty line gives one field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

#ifndef _WIN32
// The environment variable, when set, wins over the default compiled in.
std::string BuildDir() {
    const char* build = std::getenv("DRAVOLIN_BUILD");
    return build ? build : DRAVOLIN_DEFAULT_BUILD_DIR;
}

std::string SourceDir() {
    const char* source = std::getenv("DRAVOLIN_SOURCE");
    return source ? source : DRAVOLIN_DEFAULT_SOURCE_DIR;
}
#endif

std::string ReadSmallFile(const std::string& linuxPath) {
    const std::vector<uint8_t> bytes = ReadBytes(HostPath(linuxPath));
    return std::string(bytes.begin(), bytes.end());
}

/// Waits for the service to name its port (a condition, not a time: it ends as soon as the file is there).
int WaitForPort(const std::string& portFile) {
    // The steady clock keeps changes of the system time from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = ReadSmallFile(portFile);
        // Text that does not start with a number gives 0, the same answer as a timeout, and Get
        // treats both as a failed start.
        if (!text.empty())
            return std::atoi(text.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

#ifndef _WIN32
// Owns the child, the write end of its input pipe and its folder. An input of -1 means there is
// nothing to clean up. The pipe must be closed before the wait, since the child runs until its
// input ends, and the folder goes last, when the child no longer uses it.
struct CServiceProcess {
    pid_t pid = 0;
    int input = -1;
    std::string folder;
    ~CServiceProcess() {
        if (input < 0)
            return;
        ::close(input);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};
#endif

} // namespace

// Returns null on failure and then fills reason if one is given. call_once makes simultaneous
// first callers wait for a single start, and a failure is remembered, so later calls do not try
// again. The object is never deleted.
CStandInService* CStandInService::Get(std::string* reason) {
    static std::once_flag once;
    static CStandInService* service = nullptr;
    static std::string failure;
    std::call_once(once, [] {
#ifndef _WIN32
        const std::string build = BuildDir();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        const std::string dir = build + "/standin/" + std::to_string(static_cast<long>(::getpid()));
        // Deleted before the start, so that a port left by an earlier process with the same id is
        // not taken for the new one.
        const std::string portFile = dir + "/port";
        const std::string logDir = dir + "/log";
        const std::string files = build + "/testdata/online";
        const std::string script = SourceDir() + "/tests/online/standin.py";
        (void)CreateFolders(HostPath(logDir));
        (void)DeleteFileAt(HostPath(portFile));
        // fds[0] becomes the child's standard input and fds[1] stays here. The child sees the end
        // of its input only when every copy of fds[1] is closed.
        int fds[2];
        if (::pipe(fds) != 0) {
            failure = "no pipe for the stand-in service";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        // Without this the child would hold its own write end open and never see its input end.
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<std::string> args = {"python3", script, "--port-file", portFile, "--log-dir", logDir,
                                         "--files-dir", files};
        // These pointers lead into the strings of args, which must stay unchanged until the spawn
        // has returned.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // The result is itself the error number, 0 on success; errno is not used.
        const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (spawned != 0) {
            ::close(fds[1]);
            failure = "python3 could not be started";
            return;
        }
        // The write end stays open for the life of the test program; at its end the service is
        // told to stop, waited for, and its folder removed.
        ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        // Constructed only when control gets here, so a failed spawn leaves no destructor to run.
        // It is filled before the wait for the port, so a child that never names one is still
        // stopped at exit.
        static CServiceProcess process;
        process.pid = pid;
        process.input = fds[1];
        process.folder = dir;
#else
        // Under Wine the service runs beside the test program, started by the ctest fixture of
        // tests/win/online in this folder.
        const std::string shared = DRAVOLIN_STANDIN_DIR;
        const std::string portFile = shared + "/port";
        const std::string logDir = shared + "/log";
        // Checked at once instead of waiting the full 30 seconds: the fixture must have written
        // the port before the test starts.
        if (ReadSmallFile(portFile).empty()) {
            failure = "the stand-in service is not running: it runs under its ctest fixture (online.standin.start)";
            return;
        }
#endif
        const int port = WaitForPort(portFile);
        if (port == 0) {
            failure = "the stand-in service did not start";
            return;
        }
        service = new CStandInService;
        service->m_Port = port;
        service->m_LogDir = logDir;
    });
    if (!service && reason)
        *reason = failure;
    return service;
}

// Session and options become the two path segments as they stand, without escaping.
CString CStandInService::Base(const std::string& session, const std::string& options) const {
    return CString::FromUtf8("http://127.0.0.1:" + std::to_string(m_Port) + "/" + session + "/" + options);
}

// Reads the log afresh on each call and keeps its order, so the result holds just what has been
// logged by then.
std::vector<tagStandInRequest> CStandInService::Requests(const std::string& session) const {
    std::vector<tagStandInRequest> requests;
    std::istringstream lines(ReadSmallFile(m_LogDir + "/" + session + ".log"));
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        // The first five fields are fixed; a shorter line is skipped.
        if (f.size() < 5)
            continue;
        tagStandInRequest r;
        r.endpoint = f[0];
        // "a,b" gives two keys, and an empty field gives none.
        std::istringstream keys(f[1]);
        std::string key;
        while (std::getline(keys, key, ','))
            r.keys.push_back(key);
        r.host = f[2];
        r.userAgent = f[3];
        r.rawQuery = f[4];
        for (size_t i = 5; i < f.size(); ++i) {
            // Only the first equals sign separates: "q=a=b" stores "a=b" under "q". A field
            // without one is ignored.
            const size_t eq = f[i].find('=');
            if (eq != std::string::npos)
                r.values[f[i].substr(0, eq)] = f[i].substr(eq + 1);
        }
        requests.push_back(r);
    }
    return requests;
}

int CStandInService::Hits(const std::string& session, const std::string& endpoint) const {
    int n = 0;
    for (const tagStandInRequest& r : Requests(session))
        n += r.endpoint == endpoint ? 1 : 0;
    return n;
}

std::string CStandInService::NewSession(const char* name) {
    // Under Wine one service serves every test program at once, and a repeated run of a test meets
    // the log of its earlier run: a name is this process's id and start time, then a counter.
    static const std::string process = [] {
#ifndef _WIN32
        const unsigned long id = static_cast<unsigned long>(::getpid());
#else
        const unsigned long id = ::GetCurrentProcessId();
#endif
        const auto start = std::chrono::system_clock::now().time_since_epoch();
        return std::to_string(id) + "-" +
               std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(start).count());
    }();
    static std::atomic<int> counter{0};
    return std::string(name) + "-" + process + "-" + std::to_string(++counter);
}
