#pragma once
// The device buffers, in samples, that the settings may ask for (0 lets the audio choose):
// below 256 the music breaks up on a loaded machine; above 16384 it lags the buttons by
// most of a second.

namespace hosts {

inline constexpr int kMinAudioBufferSamples = 256;
inline constexpr int kMaxAudioBufferSamples = 16384;

}  // namespace hosts
