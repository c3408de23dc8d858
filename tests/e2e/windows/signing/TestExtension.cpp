// A library that does nothing but exist, signed in several ways for the tests of the signature check.
#include <windows.h>

extern "C" __declspec(dllexport) int DravolinTestExtension() {
    return 42;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
