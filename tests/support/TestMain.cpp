// The entry of every test program: GoogleTest's run of the program's tests.
#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>

namespace {

// Threads of this process that have finished starting (their attach has run) and not yet ended.
std::atomic<long> g_StartedThreads{1};
HANDLE g_ThreadEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH)
        g_StartedThreads.fetch_add(1);
    else if (reason == DLL_THREAD_DETACH)
        g_StartedThreads.fetch_sub(1);
    else
        return;
    if (g_ThreadEvent)
        ::SetEvent(g_ThreadEvent);
}

int CountThreadsOfThisProcess() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD self = ::GetCurrentProcessId();
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self)
            ++count;
    ::CloseHandle(snapshot);
    return count;
}

// GoogleTest starts a watcher thread the first time a thread uses one of its thread-local values (a
// scoped trace, a result reporter). A test that ends a few milliseconds later can end the process
// while that thread is still starting, and Wine faults on its own side when it kills a thread in its
// start. So the program ends only once every thread it has has finished starting: each start is an
// event here, and the wait has a bound only so that a thread the system never starts cannot keep the
// program from ending.
void WaitForStartingThreads() {
    const DWORD deadline = ::GetTickCount() + 10000;
    for (;;) {
        const int present = CountThreadsOfThisProcess();
        if (present < 0 || present <= g_StartedThreads.load())
            return;
        const DWORD now = ::GetTickCount();
        if (static_cast<LONG>(deadline - now) <= 0 || !g_ThreadEvent)
            return;
        // A thread that ends without a detach (killed) is seen by the next count; the short wait is
        // only the pace of that recount.
        ::WaitForSingleObject(g_ThreadEvent, 50);
    }
}

} // namespace

// The loader runs this image's thread callbacks in every thread once its start is done.
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK g_TestThreadCallback =
    OnThreadEvent;
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    WaitForStartingThreads();
#endif
    return result;
}
