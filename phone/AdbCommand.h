// CAdbCommandBuilder: the one place where the command lines of the adb shell are made from text.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <functional>
#include <string>

/// Why a command was refused.
enum class EAdbCommandError : uint8_t {
    kNone,
    kUnsafeCharacter, ///< a text holds '"', '%', '!', '^', CR, LF or NUL
    kNotConvertible,  ///< a character has no exact form in the interpreter's code page
    kNotPhoneText,    ///< a phone-side text holds more than letters, digits and "._/-"
    kTooLong,         ///< the line would not fit the 259 bytes the interpreter is given
};

/// Builds the command lines the phone engine types into the hidden interpreter. The interpreter
/// reads "&", "|", "<", ">" and "^" as its own, expands "%NAME%" even inside quotes (and "!" with
/// delayed expansion), and a character that has no exact form in its code page may turn into a
/// quote when converted; so every text put into a line is checked: a computer path is quoted and may
/// hold none of '"', '%', '!', '^', CR, LF, NUL or a character that does not convert exactly; a text
/// for the phone's shell holds only letters, digits and "._/-". A line longer than 259 bytes is
/// refused, never cut. Valid texts give the lines as the engine has always typed them, with the
/// folder of "cd" quoted and the phone's listener bound to its loopback.
class CAdbCommandBuilder {
public:
    /// The conversion to the interpreter's code page: false when a character has no exact form.
    using Converter = std::function<bool(const CString& text, std::string* bytes)>;
    /// A builder with the system's conversion (natively UTF-8, which converts every text exactly).
    CAdbCommandBuilder();
    explicit CAdbCommandBuilder(Converter converter) : m_Convert(std::move(converter)) {}

    /// "cd /d "%s/%s"\r\n": the program folder and "ADBshell".
    bool ChangeFolder(const CString& programFolder, CString* line);
    /// "adb pull %s/%s "%s"\r\n": a phone folder, a file name and the local path.
    bool Pull(const CString& phoneFolder, const CString& name, const CString& localPath, CString* line);
    /// "adb shell rm %s/%s\r\n".
    bool Remove(const CString& phoneFolder, const CString& name, CString* line);
    /// "cat %s > %s/%s\r\n" typed in the root shell.
    bool CopyToCard(const CString& phoneFile, const CString& phoneFolder, const CString& name, CString* line);
    /// "busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=%s\r\n" typed in the root shell.
    bool PhoneListen(const CString& phoneFile, CString* line);
    /// "nc 127.0.0.1 52330 > "%s"\r\n" on the receiving shell.
    bool Receive(const CString& localPath, CString* line);

    EAdbCommandError GetLastError() const { return m_Error; }
    /// A short English description of the last refusal, for traces.
    CString GetLastErrorText() const;
    /// The bytes of a finished line in the interpreter's code page; false when it does not convert.
    bool ToInterpreterBytes(const CString& line, std::string* bytes) const { return m_Convert(line, bytes); }

private:
    bool CheckPcText(const CString& text);
    bool CheckPhoneText(const CString& text);
    bool Finish(const CString& text, CString* line);

    Converter m_Convert;
    EAdbCommandError m_Error = EAdbCommandError::kNone;
};

/// The longest line the interpreter is given, in bytes of its code page, line end included.
constexpr size_t kMaxAdbCommandBytes = 259;
