// A fake nc for the phone tests under Wine: "nc 127.0.0.1 52330" connects to the loopback port and
// copies what it receives to its standard output, which the interpreter has redirected to a file.
#include "FakePhone.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

using namespace fakephone;

int main(int argc, char** argv) {
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? " " : "") + std::string(argv[i]);
    Journal("nc " + args);
    if (argc != 3)
        return 2;
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    if (std::string(argv[1]) != "127.0.0.1" || std::string(argv[2]) != "52330")
        return 2;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr(argv[1]);
    SOCKET s = INVALID_SOCKET;
    // The fake adb writes the loopback port that stands for the forwarded 52330 before the phone
    // side's line is echoed, which is before this nc is started.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string port;
        if (!ReadFileBytes(Folder() + "port.txt", &port) || atoi(port.c_str()) <= 0) {
            ::Sleep(50);
            continue;
        }
        address.sin_port = htons(static_cast<u_short>(atoi(port.c_str())));
        s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            break;
        ::closesocket(s);
        s = INVALID_SOCKET;
        ::Sleep(50);
    }
    if (s == INVALID_SOCKET)
        return 1;
    char buffer[65536];
    int n = 0;
    while ((n = ::recv(s, buffer, sizeof(buffer), 0)) > 0)
        Out(std::string(buffer, static_cast<size_t>(n)));
    ::closesocket(s);
    return 0;
}
