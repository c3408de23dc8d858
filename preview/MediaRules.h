// The media player's rules: the stream's subtype by extension, the volume scale, seeking and progress,
// and what the player window shows.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// The subtypes of the memory source's stream, by extension.
enum class EMediaSubtype : uint8_t {
    kUnknown,
    kMpeg1System,
    kMpeg1Audio,
    kWave,
    kMpeg1Video,
    kQuickTime,
    kAsf,
    kMpeg1VideoCd,
    kAvi,
    kPcm,
    kAiff,
    kAu,
    kDolbyAc3,
    kSplitterContainer, ///< {ee30215d-164f-4a92-a4eb-9d4c13390f9f}: left to an installed splitter
    kSplitterAudio,     ///< {e8e73b6b-4cb3-44a4-be99-4f7bcb96e491}
};

/// The subtype of an extension without its dot, compared without case; kUnknown outside the table.
EMediaSubtype MediaSubtypeForExtension(const CString& extension);

/// Media positions are in 100-nanosecond units.
constexpr int64_t kMediaUnitsPerSecond = 10000000;
/// Forward and Backward step 5 seconds.
constexpr int64_t kMediaStep = 5 * kMediaUnitsPerSecond;

/// The attenuation of a volume index (hundredths of a decibel), the index clamped to 0..99:
/// silence at 0, full volume from 98.
int32_t MediaVolumeForIndex(int index);
/// The absolute position of a per-mille value of the duration, never past the duration nor before 0.
int64_t MediaSeekPosition(int perMille, int64_t duration);
/// Five seconds on or back from position, within 0..duration.
int64_t MediaStepPosition(int64_t position, int64_t duration, bool forward);
/// The position in per mille of the duration (0 for a duration of 0), in single precision as the
/// player has always shown it.
int MediaProgress(int64_t position, int64_t duration);
/// "hh:mm:ss" of a count of whole seconds.
CString MediaTimeText(int64_t seconds);

/// The pages of the player window's "tabCaption".
enum class EMediaPage : int { kMusic = 0, kVideo = 1, kError = 2, kWaiting = 3 };
/// The media kinds of the opener's map.
constexpr int kMediaKindAudio = 0;
constexpr int kMediaKindVideo = 1;
/// The page a loaded file plays on: the picture for audio, the video window for video.
EMediaPage MediaPageOfKind(int kind);
/// The time label: the position and the duration (100-ns units) in whole seconds, "hh:mm:ss / hh:mm:ss".
CString MediaTimeLabel(int64_t position, int64_t duration);
/// The extension the player is given: every '.' taken out ("mp4" of ".mp4").
CString MediaExtensionWithoutDots(const CString& extension);
/// The video decoder pack's filter, whose presence says that video can be decoded, under the 32-bit
/// program files folder.
CString MediaDecoderPath(const CString& programFiles);

/// Why a file does not play: the error page says which.
enum class EMediaFailure : uint8_t {
    kOther,         ///< the system's own error text says why
    kNoSoundDevice, ///< the system has no sound output
    kNoDecoder,     ///< the format needs the decoder pack, which is not installed
};
/// True for the subtypes the system's own filters decode (wave, PCM, AIFF, AU, MPEG-1 audio): they
/// never need the decoder pack.
bool SystemPlaysSubtype(EMediaSubtype subtype);
/// Why a file failed to open: no sound device when the system has no sound output and the file is
/// a sound (or a format the system plays), no decoder when the format is not one the system plays
/// and the decoder pack is missing; only that last one offers the pack's download.
EMediaFailure ClassifyMediaFailure(int kind, EMediaSubtype subtype, unsigned soundDevices,
                                   bool decoderPresent);
