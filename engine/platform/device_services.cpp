/*
 * Checks URLs and passes the game's platform requests on to a replaceable backend. OpenURL runs
 * CheckUrl first, so the backend is handed a URL only once it has passed. The sleep and frame-rate
 * settings are compared at each frame end with the values last seen, and the backend is called
 * when one differs. Replacing the backend resets those remembered values, so the settings are
 * applied again to the new one.
 */
#include "engine/platform/device_services.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace ks {

std::string CheckUrl(const std::string& url) {
  if (url.empty()) return "the URL is empty";
  if (url.size() > 2048) return Cat("the URL is ", url.size(), " bytes long; at most 2048 are opened");
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return Cat("the URL '", url, "' holds a space or a control character");
  const std::size_t colon = url.find(':');
  const std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
  std::string lower;
  for (char c : scheme) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower != "http" && lower != "https" && lower != "mailto" && lower != "market")
    return Cat("the URL '", url, "' has no http, https, mailto or market scheme");
  // One of the four schemes matched above, so colon is a real position here and compare cannot
  // throw.
  if ((lower == "http" || lower == "https") && url.compare(colon, 3, "://") != 0) return Cat("the URL '", url, "' has no host");
  if (colon + 1 >= url.size() || ((lower == "http" || lower == "https") && colon + 3 >= url.size()))
    return Cat("the URL '", url, "' has nothing after its scheme");
  return {};
}

bool SdlDeviceBackend::OpenUrl(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    error = Cat("the platform cannot open it: ", SDL_GetError());
    return false;
  }
  return true;
}

void SdlDeviceBackend::KeepScreenOn(bool on) {
  if (on) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

void SdlDeviceBackend::SetFrameCap(int fps) {
  if (setFrameCap_) setFrameCap_(fps);
}

DeviceServices::DeviceServices(std::unique_ptr<DeviceBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<RecordingDeviceBackend>()) {}

void DeviceServices::SetBackend(std::unique_ptr<DeviceBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingDeviceBackend>();
  // The new backend has heard nothing yet.
  seenTarget_ = 0x7fffffff;
  seenSleep_ = SleepTimeout(0);
}

bool DeviceServices::OpenURL(const std::string& url) {
  std::string error = CheckUrl(url);
  if (error.empty() && backend_->OpenUrl(url, error)) return true;
  Log::Warning("OpenURL: ", error);
  return false;
}

void DeviceServices::OnFrameEnd(Engine& engine) {
  const EngineSettings& s = engine.settings();
  if (s.sleepTimeout != seenSleep_) {
    seenSleep_ = s.sleepTimeout;
    backend_->KeepScreenOn(s.sleepTimeout == SleepTimeout::Never);
  }
  if (s.targetFrameRate != seenTarget_) {
    // Remembers the raw setting rather than the cap worked out from it, so an out-of-range value
    // is not handled again at every frame end.
    seenTarget_ = s.targetFrameRate;
    int cap = s.targetFrameRate;
    if (cap == -1 || cap == 0) {
      cap = displayRate_;
    } else if (cap < 1 || cap > 1000) {
      if (!warnedTarget_) Log::Warning("targetFrameRate ", cap, " is outside 1..1000 (or -1); the display's rate is used");
      warnedTarget_ = true;
      cap = displayRate_;
    }
    appliedCap_ = cap;
    backend_->SetFrameCap(cap);
  }
}

}  // namespace ks
