// What the level needs of the device beyond the engine core: a connection probe (one plain
// web GET whose only outcome is "it answered or not"), opening a link in the store or the
// browser, and the application's package identifier. It is an engine module so the app
// installs the platform's own (Android, desktop) and tests a recording one; without one the
// probe reports "not connected" and links are not opened, each with one log line.
// Depends on ks_core only. Never blocks the game thread: the probe reports through its
// AsyncOperation, which the caller awaits from a timed sequence.
#pragma once
#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace ks {

// A probe in flight: `isDone` once the request ended, `failed` when it ended with an error.
struct ConnectionProbe : AsyncOperation {
  bool failed = false;
};

class LevelPlatform : public EngineModule {
public:
  virtual std::shared_ptr<ConnectionProbe> StartProbe(const std::string& url) = 0;
  // False when the link could not be handed to the system.
  virtual bool OpenURL(const std::string& url) = 0;
  virtual std::string ApplicationIdentifier() const = 0;
};

}  // namespace ks
