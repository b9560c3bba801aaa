/*
 * Registers a loader that turns a clip name into a WAV path below one folder and returns the
 * decoded clip, or null with a reason.
 */
#include "engine/audio/clip_loader.h"

#include "engine/audio/wav_reader.h"
#include "engine/core/log.h"

namespace ks {
namespace {

bool LeavesFolder(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return true;
  std::size_t start = 0;
  // Compares whole path segments: "a/../b" is refused, while "horn..wav" is a single segment and
  // passes. The <= also covers a last segment such as the one in "a/..".
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void RegisterAudioClipLoader(AssetStore& store, std::string directory) {
  store.RegisterLoader(AudioClip::kAssetType, [directory](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    if (LeavesFolder(name)) {
      error = Cat("audio clip name '", name, "' must be a relative path inside the sounds folder");
      return nullptr;
    }
    // The match is case-sensitive, so "horn.WAV" is looked up as "horn.WAV.wav".
    const bool hasExtension = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
    ClipResult r = LoadWavFile(Cat(directory, "/", name, hasExtension ? "" : ".wav"));
    if (!r) {
      error = r.error;
      return nullptr;
    }
    return r.clip;
  });
}

}  // namespace ks
