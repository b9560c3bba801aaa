// Device services the game asks of the platform: opening a URL (the store page, a web
// link), keeping the screen awake, and the frame-rate cap.
//
// DeviceServices is an engine module. At each frame end it applies EngineSettings'
// sleepTimeout (Never keeps the screen on, System leaves it to the device) and
// targetFrameRate (frames a second, -1 or 0 the display's rate) when they change, so the
// game only writes settings. The work is done by a backend:
// - SdlDeviceBackend: SDL_OpenURL (a desktop opens the browser; Android its intent),
//   SDL_DisableScreenSaver / SDL_EnableScreenSaver, and the window's frame cap;
// - RecordingDeviceBackend: remembers every request (headless runs and tests).
// URLs are checked where they enter: a scheme of http, https, mailto or market, no spaces or
// control characters, at most 2048 bytes.
// Depends on ks_core (and SDL2 for the SDL backend). Never blocks.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace ks {

class DeviceBackend {
public:
  virtual ~DeviceBackend() = default;
  virtual bool OpenUrl(const std::string& url, std::string& error) = 0;
  virtual void KeepScreenOn(bool on) = 0;
  // framesPerSecond 0: no cap beyond the display's.
  virtual void SetFrameCap(int framesPerSecond) = 0;
};

class RecordingDeviceBackend final : public DeviceBackend {
public:
  bool OpenUrl(const std::string& url, std::string&) override {
    urls.push_back(url);
    return true;
  }
  void KeepScreenOn(bool on) override { screenKeptOn = on; }
  void SetFrameCap(int fps) override { frameCap = fps; }

  std::vector<std::string> urls;
  bool screenKeptOn = false;
  int frameCap = -1;  // -1: never set
};

class SdlDeviceBackend final : public DeviceBackend {
public:
  // `setFrameCap` reaches the window (Window::SetFrameCap); may be empty.
  explicit SdlDeviceBackend(std::function<void(int)> setFrameCap) : setFrameCap_(std::move(setFrameCap)) {}
  bool OpenUrl(const std::string& url, std::string& error) override;
  void KeepScreenOn(bool on) override;
  void SetFrameCap(int fps) override;

private:
  std::function<void(int)> setFrameCap_;
};

// Empty when `url` may be opened; otherwise why not.
std::string CheckUrl(const std::string& url);

class DeviceServices final : public EngineModule {
public:
  // Without a backend, a recording one.
  explicit DeviceServices(std::unique_ptr<DeviceBackend> backend = nullptr);
  void SetBackend(std::unique_ptr<DeviceBackend> backend);
  DeviceBackend& backend() { return *backend_; }

  // Opens `url` in the device's browser or store; false (with one log line) when the URL is
  // refused or the platform cannot open it.
  bool OpenURL(const std::string& url);
  // The display's refresh rate used for targetFrameRate -1 or 0.
  void SetDisplayRate(int hz) { displayRate_ = hz > 0 ? hz : 60; }
  // The frame cap in force (after the last frame end).
  int appliedFrameCap() const { return appliedCap_; }

  void OnFrameEnd(Engine& engine) override;

private:
  std::unique_ptr<DeviceBackend> backend_;
  int displayRate_ = 60;
  int appliedCap_ = -1;
  int seenTarget_ = 0x7fffffff;
  SleepTimeout seenSleep_ = SleepTimeout(0);  // neither value: the first frame applies
  bool warnedTarget_ = false;
};

}  // namespace ks
