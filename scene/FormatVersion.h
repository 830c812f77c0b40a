#pragma once
// The format version of the archive being read or last written. Readers of the scene, the model
// and the cell consult it to skip items older writers did not write. It is process-wide on
// purpose: it is observable state between an open and the next one.

namespace scene {

inline constexpr float kWrittenFormatVersion = 2.0f;

float FormatVersion();
void SetFormatVersion(float version);

// True when the version being read is at least threshold (both as float32).
inline bool VersionAtLeast(float threshold) { return FormatVersion() >= threshold; }

}  // namespace scene
