// The entry of every test program: GoogleTest's run of the program's tests.
#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    // Under Wine, the teardown of a process whose tests have all run (its libraries' detach and the
    // runtime's exit) now and then faults on Wine's own side under load, with nothing raised in the
    // program: the results are out by then, so the program ends with them, without that teardown.
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(result));
#endif
    return result;
}
