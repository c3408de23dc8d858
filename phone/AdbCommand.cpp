// The checked command lines of the adb shell.
#include "phone/AdbCommand.h"

// Builds single command lines for the computer's interpreter and the phone's shell from the
// caller's texts, or refuses them. A builder first checks its texts, with the quoted-path rule for
// computer paths and the narrower rule for unquoted phone texts, and hands the joined line to
// Finish, which adds CR LF and measures the converted bytes. A refusal returns false, leaves the
// output line untouched and records the reason in m_Error; a finished line resets it. The
// converter set up here produces UTF-8 and refuses half a surrogate pair, which has no exact form.
CAdbCommandBuilder::CAdbCommandBuilder()
    : m_Convert([](const CString& text, std::string* bytes) {
          for (int i = 0; i < text.GetLength(); ++i) {
              const char16_t c = text[i];
              if (c >= 0xD800 && c <= 0xDFFF) {
                  // A high half needs a low half right behind it: D83D DE00 passes as one
                  // character, while DE00 alone or D83D at the end of the text is refused.
                  const bool pair = c < 0xDC00 && i + 1 < text.GetLength() && text[i + 1] >= 0xDC00 &&
                                    text[i + 1] <= 0xDFFF;
                  if (!pair)
                      return false;
                  // Steps over the low half, which would fail the pair test if it were looked at
                  // by itself.
                  ++i;
              }
          }
          *bytes = text.ToUtf8();
          return true;
      }) {}

// Spaces, "&", "|", "<" and ">" pass because the builders put this text between quotes. An empty
// text passes too, unlike in CheckPhoneText.
bool CAdbCommandBuilder::CheckPcText(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u'"' || c == u'%' || c == u'!' || c == u'^' || c == u'\r' || c == u'\n' || c == 0) {
            m_Error = EAdbCommandError::kUnsafeCharacter;
            return false;
        }
    }
    std::string bytes;
    if (!m_Convert(text, &bytes)) {
        m_Error = EAdbCommandError::kNotConvertible;
        return false;
    }
    return true;
}

// Phone texts stand in the line without quotes, so a blank would split one into two arguments. An
// empty text is refused because an empty name would turn "rm folder/name" into "rm folder/".
bool CAdbCommandBuilder::CheckPhoneText(const CString& text) {
    if (text.IsEmpty()) {
        m_Error = EAdbCommandError::kNotPhoneText;
        return false;
    }
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'.' || c == u'_' || c == u'/' || c == u'-';
        if (!ok) {
            m_Error = EAdbCommandError::kNotPhoneText;
            return false;
        }
    }
    return true;
}

bool CAdbCommandBuilder::Finish(const CString& text, CString* line) {
    const CString full = text + u"\r\n";
    std::string bytes;
    if (!m_Convert(full, &bytes)) {
        m_Error = EAdbCommandError::kNotConvertible;
        return false;
    }
    // The limit counts converted bytes with CR LF included: 257 ASCII characters make exactly 259
    // bytes and pass, 258 are refused. Characters that take several bytes reach it sooner.
    if (bytes.size() > kMaxAdbCommandBytes) {
        m_Error = EAdbCommandError::kTooLong;
        return false;
    }
    m_Error = EAdbCommandError::kNone;
    *line = full;
    return true;
}

bool CAdbCommandBuilder::ChangeFolder(const CString& programFolder, CString* line) {
    if (!CheckPcText(programFolder))
        return false;
    return Finish(u"cd /d \"" + programFolder + u"/ADBshell\"", line);
}

bool CAdbCommandBuilder::Pull(const CString& phoneFolder, const CString& name, const CString& localPath,
                              CString* line) {
    if (!CheckPhoneText(phoneFolder) || !CheckPhoneText(name) || !CheckPcText(localPath))
        return false;
    return Finish(u"adb pull " + phoneFolder + u"/" + name + u" \"" + localPath + u"\"", line);
}

bool CAdbCommandBuilder::Remove(const CString& phoneFolder, const CString& name, CString* line) {
    if (!CheckPhoneText(phoneFolder) || !CheckPhoneText(name))
        return false;
    return Finish(u"adb shell rm " + phoneFolder + u"/" + name, line);
}

// The line has no "adb shell" in front, so it works only when typed into a phone shell that is
// already running; there ">" writes a file on the phone.
bool CAdbCommandBuilder::CopyToCard(const CString& phoneFile, const CString& phoneFolder, const CString& name,
                                    CString* line) {
    if (!CheckPhoneText(phoneFile) || !CheckPhoneText(phoneFolder) || !CheckPhoneText(name))
        return false;
    return Finish(u"cat " + phoneFile + u" > " + phoneFolder + u"/" + name, line);
}

bool CAdbCommandBuilder::PhoneListen(const CString& phoneFile, CString* line) {
    if (!CheckPhoneText(phoneFile))
        return false;
    // Bound to the phone's loopback: the forward reaches it there, the phone's network does not.
    return Finish(u"busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=" + phoneFile, line);
}

// The port has to stay the same as in PhoneListen, whose dd output arrives over this connection.
bool CAdbCommandBuilder::Receive(const CString& localPath, CString* line) {
    if (!CheckPcText(localPath))
        return false;
    return Finish(u"nc 127.0.0.1 52330 > \"" + localPath + u"\"", line);
}

CString CAdbCommandBuilder::GetLastErrorText() const {
    switch (m_Error) {
    case EAdbCommandError::kNone:
        return CString();
    case EAdbCommandError::kUnsafeCharacter:
        return u"the text holds a character the command interpreter would act on";
    case EAdbCommandError::kNotConvertible:
        return u"the text holds a character the command interpreter's code page cannot carry exactly";
    case EAdbCommandError::kNotPhoneText:
        return u"the phone-side text holds more than letters, digits and \"._/-\"";
    case EAdbCommandError::kTooLong:
        return u"the command line would be longer than 259 bytes";
    }
    return CString();
}
