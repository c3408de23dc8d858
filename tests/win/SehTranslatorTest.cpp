// Hardware faults turned into CSEHException on the threads that install the translation.
#include "app/win32/SEHException.h"
#include "app/win32/SehTranslator.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

volatile int* volatile g_Bad = reinterpret_cast<int*>(0x10);
volatile int g_Zero = 0;

__attribute__((noinline)) void WriteBad() {
    *g_Bad = 7;
}

volatile int g_Quotient = 0;

__attribute__((noinline)) void DivideByZero() {
    g_Quotient = 100 / g_Zero;
}

struct tagCounted {
    int* count;
    ~tagCounted() { ++*count; }
};

// A fault in a function with an object to destroy: the unwinding must run its destructor.
__attribute__((noinline)) void FaultWithCleanup(int* destroyed) {
    tagCounted guard{destroyed};
    WriteBad();
    ++*destroyed; // never reached
}

} // namespace

TEST(SehTranslator, TurnsFaultsIntoExceptionsWithTheSystemsRecord) {
    CSehTranslatorScope translation;
    struct {
        const char* what;
        void (*fault)();
        uint32_t code;
    } cases[] = {
        {"write to 0x10", [] { WriteBad(); }, EXCEPTION_ACCESS_VIOLATION},
        {"integer division by zero", [] { DivideByZero(); }, EXCEPTION_INT_DIVIDE_BY_ZERO},
    };
    for (const auto& c : cases) {
        bool caught = false;
        try {
            c.fault();
        } catch (const CSEHException& e) {
            caught = true;
            EXPECT_EQ(e.GetCode(), c.code) << c.what;
            EXPECT_EQ(e.GetRecord().ExceptionCode, c.code) << c.what;
            // The copied context is the one at the fault.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(e.GetAddress()), e.GetContext().Eip) << c.what;
            if (c.code == EXCEPTION_ACCESS_VIOLATION) {
                EXPECT_EQ(e.GetRecord().ExceptionInformation[0], 1u) << "a write";
                EXPECT_EQ(e.GetRecord().ExceptionInformation[1], 0x10u);
            }
        }
        EXPECT_TRUE(caught) << c.what;
    }
}

TEST(SehTranslator, UnwindsThroughFramesWithObjectsAndKeepsWorking) {
    CSehTranslatorScope translation;
    for (int round = 0; round < 3; ++round) {
        int destroyed = 0;
        try {
            FaultWithCleanup(&destroyed);
            FAIL() << "the fault was not turned into an exception";
        } catch (...) {
        }
        EXPECT_EQ(destroyed, 1) << "round " << round;
    }
}

namespace {

bool g_WorkerFaultSeen = false;

[[noreturn]] void EndWorker() {
    ::ExitThread(3);
}

// Steps over the worker's faulting write by ending the worker.
LONG CALLBACK CatchWorkerFault(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
        info->ExceptionRecord->ExceptionInformation[1] != 0x10)
        return EXCEPTION_CONTINUE_SEARCH;
    g_WorkerFaultSeen = true;
    info->ContextRecord->Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&EndWorker));
    return EXCEPTION_CONTINUE_EXECUTION;
}

DWORD WINAPI FaultingWorker(void*) {
    try {
        WriteBad();
    } catch (...) {
        return 1;
    }
    return 0;
}

} // namespace

TEST(SehTranslator, LeavesThreadsThatDidNotAskAlone) {
    // On a thread without the translation the fault goes on untranslated, to the next handler: here
    // one of the test's own that ends the worker with code 3.
    CSehTranslatorScope translation; // this thread's, not the worker's
    void* handler = ::AddVectoredExceptionHandler(0, &CatchWorkerFault);
    ASSERT_NE(handler, nullptr);
    HANDLE worker = ::CreateThread(nullptr, 0, &FaultingWorker, nullptr, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(::WaitForSingleObject(worker, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(worker, &code);
    ::CloseHandle(worker);
    ::RemoveVectoredExceptionHandler(handler);
    EXPECT_TRUE(g_WorkerFaultSeen);
    EXPECT_EQ(code, 3u) << "the worker's fault was translated (1) or went unnoticed (0)";
}
