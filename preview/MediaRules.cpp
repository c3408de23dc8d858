// The media player's rules.
#include "preview/MediaRules.h"

#include "platform/Format.h"

#include <algorithm>

namespace {

// Turns what the player knows into values its window and stream can use: an extension into a
// subtype, a volume index into an attenuation, a position into a seek target, a progress value or
// a label. The functions keep no state and read only their arguments and constants, so they can be
// called in any order. Positions are counts of 100-nanosecond units, and a seek or step result is
// clamped to 0..duration before it is returned.
struct tagVolumeRow {
    int index;
    int32_t attenuation;
};

// The rows the volume scale has always had; the entries between them rise along straight lines.
constexpr tagVolumeRow kVolumeRows[] = {{0, -10000}, {10, -3614}, {20, -2755}, {30, -2170}, {40, -1780}, {50, -1408},
                                        {60, -1003}, {70, -667},  {80, -403},  {90, -187},  {98, 0},     {99, 0}};

struct tagSubtypeRow {
    const char16_t* extension;
    EMediaSubtype subtype;
};

// Extensions must be entered in lower case and without a dot, because the lookup folds only its
// argument. The first matching row wins.
constexpr tagSubtypeRow kSubtypes[] = {
    {u"mpg", EMediaSubtype::kMpeg1System}, {u"mpa", EMediaSubtype::kMpeg1Audio},
    {u"mp3", EMediaSubtype::kMpeg1Audio},  {u"wma", EMediaSubtype::kWave},
    {u"wav", EMediaSubtype::kWave},        {u"mpv", EMediaSubtype::kMpeg1Video},
    {u"mp4", EMediaSubtype::kQuickTime},   {u"mov", EMediaSubtype::kQuickTime},
    {u"m4v", EMediaSubtype::kQuickTime},   {u"wmv", EMediaSubtype::kAsf},
    {u"dat", EMediaSubtype::kMpeg1VideoCd}, {u"avi", EMediaSubtype::kAvi},
    {u"pcm", EMediaSubtype::kPcm},         {u"aif", EMediaSubtype::kAiff},
    {u"au", EMediaSubtype::kAu},           {u"ac3", EMediaSubtype::kDolbyAc3},
    {u"rm", EMediaSubtype::kSplitterContainer},   {u"3gp", EMediaSubtype::kSplitterContainer},
    {u"swf", EMediaSubtype::kSplitterContainer},  {u"mkv", EMediaSubtype::kSplitterContainer},
    {u"rmvb", EMediaSubtype::kSplitterContainer}, {u"m2ts", EMediaSubtype::kSplitterContainer},
    {u"webm", EMediaSubtype::kSplitterContainer}, {u"wv", EMediaSubtype::kSplitterAudio},
    {u"mp2", EMediaSubtype::kSplitterAudio},      {u"amr", EMediaSubtype::kSplitterAudio},
    {u"flac", EMediaSubtype::kSplitterAudio},     {u"ape", EMediaSubtype::kSplitterAudio},
    {u"mmf", EMediaSubtype::kSplitterAudio},
};

} // namespace

EMediaSubtype MediaSubtypeForExtension(const CString& extension) {
    std::u16string lower = extension.Str();
    // Only A to Z are folded, so the result does not depend on the locale. "MP4" finds its row,
    // while ".mp4" with its dot gives kUnknown.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (const tagSubtypeRow& row : kSubtypes)
        if (lower == row.extension)
            return row.subtype;
    return EMediaSubtype::kUnknown;
}

int32_t MediaVolumeForIndex(int index) {
    // Keeps the index between the table's first and last rows, so the loop below finds a segment
    // for it.
    index = std::clamp(index, 0, 99);
    // The first row at or above the index closes its segment. Index 45 lies between 40 (-1780) and
    // 50 (-1408), giving -1780 + 372 * 5 / 10 = -1594. Multiplying before the integer division
    // keeps the slope's fraction.
    for (size_t i = 1; i < std::size(kVolumeRows); ++i) {
        const tagVolumeRow& low = kVolumeRows[i - 1];
        const tagVolumeRow& high = kVolumeRows[i];
        if (index <= high.index)
            return low.attenuation + (high.attenuation - low.attenuation) * (index - low.index) / (high.index - low.index);
    }
    return 0;
}

int64_t MediaSeekPosition(int perMille, int64_t duration) {
    if (duration <= 0)
        return 0;
    const double seconds = static_cast<double>(duration) / kMediaUnitsPerSecond;
    const double target = perMille * seconds / 1000;
    // With perMille 250 and a duration of 600000000, seconds is 60, target is 15 and position is
    // 150000000.
    const auto position = static_cast<int64_t>(kMediaUnitsPerSecond * target);
    // The play slider asks for value + 1 per mille, which at its end lies past the end.
    return std::clamp<int64_t>(position, 0, duration);
}

int64_t MediaStepPosition(int64_t position, int64_t duration, bool forward) {
    const int64_t moved = forward ? position + kMediaStep : position - kMediaStep;
    // A negative duration counts as 0, because std::clamp requires an upper bound that is not
    // below the lower one.
    return std::clamp<int64_t>(moved, 0, std::max<int64_t>(duration, 0));
}

int MediaProgress(int64_t position, int64_t duration) {
    if (duration <= 0)
        return 0;
    const float at = static_cast<float>(position) / kMediaUnitsPerSecond;
    const float total = static_cast<float>(duration) / kMediaUnitsPerSecond;
    // The fraction is dropped and the result is not clamped: a position past the duration gives
    // more than 1000.
    return static_cast<int>(at * 1000 / total);
}

CString MediaTimeText(int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    // Hours do not wrap at 24: 3725 gives 01:02:05 and 360000 gives 100:00:00.
    return FormatText(u"%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
}

EMediaPage MediaPageOfKind(int kind) {
    return kind == kMediaKindAudio ? EMediaPage::kMusic : EMediaPage::kVideo;
}

CString MediaTimeLabel(int64_t position, int64_t duration) {
    return MediaTimeText(position / kMediaUnitsPerSecond) + u" / " + MediaTimeText(duration / kMediaUnitsPerSecond);
}

CString MediaExtensionWithoutDots(const CString& extension) {
    std::u16string bare;
    for (char16_t c : extension.Str())
        if (c != u'.')
            bare.push_back(c);
    return CString(bare);
}

CString MediaDecoderPath(const CString& programFiles) {
    return programFiles + u"\\LAV Filters\\x86\\LAVVideo.ax";
}

bool SystemPlaysSubtype(EMediaSubtype subtype) {
    switch (subtype) {
    case EMediaSubtype::kWave:
    case EMediaSubtype::kPcm:
    case EMediaSubtype::kAiff:
    case EMediaSubtype::kAu:
    case EMediaSubtype::kMpeg1Audio:
        return true;
    default:
        return false;
    }
}

EMediaFailure ClassifyMediaFailure(int kind, EMediaSubtype subtype, unsigned soundDevices,
                                   bool decoderPresent) {
    const bool systemPlays = SystemPlaysSubtype(subtype);
    if (soundDevices == 0 && (kind == kMediaKindAudio || systemPlays))
        return EMediaFailure::kNoSoundDevice;
    if (!systemPlays && !decoderPresent)
        return EMediaFailure::kNoDecoder;
    return EMediaFailure::kOther;
}
