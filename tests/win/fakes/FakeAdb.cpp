// A fake adb for the phone tests under Wine: answers the command lines of the phone engine from the
// scenario folder, runs a phone shell that echoes what is typed (as a phone's shell does), serves a
// partition or a database over the loopback port as the phone's nc would, and journals every
// command it receives.
#include "FakePhone.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

using namespace fakephone;

namespace {

bool Flag(const char* key, bool fallback) { return Setting(key, fallback ? "1" : "0") == "1"; }

/// Reads one line from standard input (without its line end); false at the end of the input.
bool ReadLine(std::string* line) {
    line->clear();
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD read = 0;
    while (::ReadFile(in, &c, 1, &read, nullptr) && read == 1) {
        if (c == '\n') {
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            return true;
        }
        *line += c;
    }
    return !line->empty();
}

/// The PC file that stands for a phone path ("serve.txt": lines "phonepath=pcpath").
std::string ServedFile(const std::string& phonePath) {
    std::string map;
    if (!ReadFileBytes(Folder() + "serve.txt", &map))
        return std::string();
    size_t at = 0;
    while (at < map.size()) {
        size_t end = map.find('\n', at);
        if (end == std::string::npos)
            end = map.size();
        std::string line = map.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, phonePath.size() + 1, phonePath + "=") == 0)
            return line.substr(phonePath.size() + 1);
        at = end + 1;
    }
    return std::string();
}

/// busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=X: listens, echoes the line once it does, serves X.
void ServeOverNc(const std::string& line, const std::string& phonePath) {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The forward of port 52330 is the fake's own affair: it listens on a free loopback port and
    // tells the fake nc which (port.txt), so that tests running at once never meet on one port.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool listening = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(listener, 1) == 0;
    int length = sizeof(address);
    listening = listening && ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                WriteFileBytes(Folder() + "port.txt", std::to_string(ntohs(address.sin_port)));
    Out(line + "\r\r\n");
    if (!listening) {
        Out("nc: bind: Address already in use\r\r\n");
        ::closesocket(listener);
        return;
    }
    SOCKET client = ::accept(listener, nullptr, nullptr);
    std::string bytes;
    ReadFileBytes(ServedFile(phonePath), &bytes);
    const int delay = atoi(Setting("serve_delay_ms", "0").c_str());
    size_t at = 0;
    while (client != INVALID_SOCKET && at < bytes.size()) {
        const int chunk = static_cast<int>(bytes.size() - at < 65536 ? bytes.size() - at : 65536);
        const int sent = ::send(client, bytes.data() + at, chunk, 0);
        if (sent <= 0)
            break;
        at += static_cast<size_t>(sent);
        if (delay > 0)
            ::Sleep(static_cast<DWORD>(delay));
    }
    if (client != INVALID_SOCKET) {
        ::shutdown(client, SD_SEND);
        ::closesocket(client);
    }
    ::closesocket(listener);
    ::DeleteFileA((Folder() + "port.txt").c_str());
    Out(Terminal(std::to_string(bytes.size() / 512) + "+0 records in\n" + std::to_string(bytes.size() / 512) +
                 "+0 records out\n"));
}

/// The interactive "adb shell".
int PhoneShell() {
    const std::string device = Setting("device", "found");
    if (device != "found") {
        Out(device == "offline" ? "error: device offline\r\n" : "error: device not found\r\n");
        return 1;
    }
    bool root = false;
    const std::string user = "shell@fake:/ $ ", rootPrompt = "root@fake:/ # ";
    Out(user);
    std::string line;
    while (ReadLine(&line)) {
        Journal("phone> " + line);
        if (line == "su") {
            Out("su\r\r\n");
            if (Flag("rooted", true)) {
                root = true;
                Out(rootPrompt);
            } else {
                Out("/system/bin/sh: su: not found\r\r\n127|" + user);
            }
        } else if (line == "exit") {
            Out("exit\r\r\n");
            if (!root)
                return 0;
            root = false;
            Out(user);
        } else if (line.compare(0, 45, "busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=") == 0) {
            ServeOverNc(line, line.substr(45));
            Out(root ? rootPrompt : user);
        } else if (line.compare(0, 4, "cat ") == 0) {
            // cat PHONEFILE > /mnt/sdcard/NAME
            Out(line + "\r\r\n");
            const size_t gt = line.find(" > /mnt/sdcard/");
            std::string bytes;
            if (gt != std::string::npos && ReadFileBytes(ServedFile(line.substr(4, gt - 4)), &bytes))
                WriteFileBytes(Folder() + "card\\" + line.substr(gt + 15), bytes);
            else
                Out("cat: " + line.substr(4) + ": No such file or directory\r\r\n");
            Out(root ? rootPrompt : user);
        } else {
            Out(line + "\r\r\n" + (root ? rootPrompt : user));
        }
    }
    return 0;
}

std::string Join(int argc, char** argv, int from) {
    std::string text;
    for (int i = from; i < argc; ++i)
        text += (i > from ? " " : "") + std::string(argv[i]);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::string args = Join(argc, argv, 1);
    Journal("adb " + args);
    if (args == "kill-server" || args == "start-server" || args == "forward tcp:52330 tcp:52330")
        return 0;
    if (args == "shell")
        return PhoneShell();
    if (Setting("device", "found") != "found") {
        Out("error: device not found\r\n");
        return 1;
    }
    std::string text;
    if (args == "shell busybox") {
        Out(Flag("busybox", true) ? "BusyBox v1.22.1 (2014-01-25 17:27:18 CST) multi-call binary.\r\r\n"
                                  : "/system/bin/sh: busybox: not found\r\r\n");
    } else if (args == "shell cat /proc/partitions" || args == "shell mount" || args == "shell df") {
        const char* file = args == "shell mount" ? "mount.txt" : args == "shell df" ? "df.txt" : "partitions.txt";
        ReadFileBytes(Folder() + file, &text);
        Out(Terminal(text));
    } else if (args == "shell /mnt/sdcard") {
        Out(Flag("sdcard", true) ? "/system/bin/sh: /mnt/sdcard: can't execute: Is a directory\r\r\n"
                                 : "/system/bin/sh: /mnt/sdcard: not found\r\r\n");
    } else if (args.compare(0, 17, "pull /mnt/sdcard/") == 0) {
        // pull /mnt/sdcard/NAME LOCAL (the quotes are gone by now)
        const size_t space = args.find(' ', 17);
        const std::string name = args.substr(17, space - 17);
        const std::string local = space == std::string::npos ? std::string() : args.substr(space + 1);
        if (Flag("pull_fails", false) || !ReadFileBytes(Folder() + "card\\" + name, &text) || !WriteFileBytes(local, text)) {
            Out("remote object '/mnt/sdcard/" + name + "' does not exist\r\nerror: failed\r\n");
            return 1;
        }
        Out("1024 KB/s (" + std::to_string(text.size()) + " bytes in 0.010s)\r\n");
    } else if (args.compare(0, 21, "shell rm /mnt/sdcard/") == 0) {
        ::DeleteFileA((Folder() + "card\\" + args.substr(21)).c_str());
    } else if (args == "install busybox.apk") {
        Out("\tpkg: /data/local/tmp/busybox.apk\r\nSuccess\r\n");
    } else if (args.compare(0, 10, "uninstall ") == 0) {
        Out("Success\r\n");
    } else if (args.compare(0, 15, "shell am start ") == 0) {
        Out("Starting: Intent { cmp=com.yoq.recovertool/.MainActivity }\r\r\n");
    } else {
        Out("adb: unknown command " + args + "\r\n");
        return 1;
    }
    return 0;
}
