// Every language key that the program's code names is present in the shipped language file.
#include "app/LangFile.h"

#include "support/TestSupport.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

/// The folders of the program's own code (tests and tools are not part of it).
const char* const kCodeFolders[] = {"app", "platform", "disk",    "fs",     "engine", "phone",
                                    "dui", "ui",       "preview", "online", "plugins"};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// The calls of function in text whose first count arguments are all string literals, each given
/// as the list of those literals.
std::vector<std::vector<std::string>> LiteralCalls(const std::string& text, const std::string& function,
                                                   size_t count) {
    std::vector<std::vector<std::string>> calls;
    for (size_t at = text.find(function); at != std::string::npos; at = text.find(function, at + 1)) {
        if ((at > 0 && IsNameChar(text[at - 1])) ||
            (at + function.size() < text.size() && IsNameChar(text[at + function.size()])))
            continue;
        size_t p = at + function.size();
        auto skipBlanks = [&] {
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                ++p;
        };
        skipBlanks();
        if (p >= text.size() || text[p++] != '(')
            continue;
        std::vector<std::string> literals;
        while (literals.size() < count) {
            skipBlanks();
            if (p < text.size() && (text[p] == 'u' || text[p] == 'L'))
                ++p;
            if (p >= text.size() || text[p] != '"')
                break;
            const size_t close = text.find('"', p + 1);
            if (close == std::string::npos)
                break;
            literals.push_back(text.substr(p + 1, close - p - 1));
            p = close + 1;
            skipBlanks();
            if (literals.size() < count && (p >= text.size() || text[p++] != ','))
                break;
        }
        if (literals.size() == count)
            calls.push_back(literals);
    }
    return calls;
}

} // namespace

TEST(LangKeys, EveryKeyTheCodeLooksUpIsInTheShippedFile) {
    // Calls that take a literal key, by section; the Base64 table entries are checked with the table.
    const std::pair<const char*, const char*> byFunction[] = {
        {"GetLangText", "UI"},
        {"FormatLangTextOf", "UI"},
        {"SetRemainPathCheckText", "UI"},
        {"GetLangMessage", "Message"},
        {"ShowLangMessage", "Message"},
        {"ShowLangError", "Message"},
        {"ShowLangMessageFmt", "Message"},
        {"ShowLangErrorFmt", "Message"},
    };
    std::set<std::pair<std::string, std::string>> keys; // section, key
    for (const char* folder : kCodeFolders) {
        const fs::path root(SourcePath(folder).Str());
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string text = ReadText(it->path());
            for (const auto& f : byFunction) {
                for (const auto& call : LiteralCalls(text, f.first, 1))
                    keys.insert({f.second, call[0]});
            }
            for (const auto& call : LiteralCalls(text, "ReadLangString", 2))
                keys.insert({call[0], call[1]});
        }
    }
    // The cached texts are looked up by literal keys, so an empty scan means the scan is broken.
    ASSERT_EQ(keys.count({"UI", "Byte"}), 1u)
        << "the source tree was not scanned: " << SourcePath("app").ToUtf8();
    const CString path = BuildPath("language/cn.dat");
    for (const auto& key : keys) {
        char16_t buffer[8] = {};
        EXPECT_TRUE(
            ReadLangString(CString::FromUtf8(key.first), CString::FromUtf8(key.second), u"", buffer, 8, path))
            << key.first << "/" << key.second << " is looked up by the code but missing in " << path.ToUtf8();
    }
}
