// Durability under SIGKILL: a forked writer sets keys in a loop and acknowledges each write
// over a pipe once the setter has returned true; it is killed at a random moment, the store is
// reopened, and every acknowledged write must be there, the one in flight old or new.
// KS_PREFS_KILLS sets the number of kills (default 50); KS_PREFS_SEED replays a run.
#include "engine/prefs/prefs.h"
#include "prefs_test_util.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

namespace ks {
namespace {
namespace fs = std::filesystem;

struct Write {
  std::string key;
  PrefValue value;
};

// Write n of the one sequence every writer follows, so the checker knows from n alone what
// each key must hold. Types rotate under each key and some strings span several pages.
Write NthWrite(long n) {
  Write w{"k" + std::to_string(n % 13), 0};
  switch (n % 3) {
    case 0: w.value = int(n); break;
    case 1: w.value = float(n) + 0.5f; break;
    default: w.value = "s" + std::to_string(n) + std::string(n % 5 == 0 ? 9000 + n % 977 : n % 40, 'a' + char(n % 26));
  }
  return w;
}

bool Apply(Prefs& p, const Write& w) {
  if (const int* i = std::get_if<int>(&w.value)) return p.SetInt(w.key, *i);
  if (const float* f = std::get_if<float>(&w.value)) return p.SetFloat(w.key, *f);
  return p.SetString(w.key, std::get<std::string>(w.value));
}

std::optional<PrefValue> Read(const Prefs& p, const std::string& key) {
  if (!p.HasKey(key)) return std::nullopt;
  // Exactly one typed read gives something other than its default for a present key.
  if (p.GetInt(key, 1) == p.GetInt(key, 2)) return p.GetInt(key);
  if (p.GetFloat(key, 1) == p.GetFloat(key, 2)) return p.GetFloat(key);
  return p.GetString(key);
}

[[noreturn]] void RunWriter(const fs::path& file, long first, int ack_fd) {
  Prefs p(file);
  for (long n = first;; ++n) {
    if (!Apply(p, NthWrite(n))) _exit(3);
    if (::write(ack_fd, &n, sizeof n) != sizeof n) _exit(4);
  }
}

std::string Show(const std::optional<PrefValue>& v) {
  if (!v) return "(absent)";
  if (const int* i = std::get_if<int>(&*v)) return Cat("int ", *i);
  if (const float* f = std::get_if<float>(&*v)) return Cat("float ", *f);
  const std::string& s = std::get<std::string>(*v);
  return Cat("string of ", s.size(), " '", s.substr(0, 12), "'");
}

bool Same(const std::optional<PrefValue>& a, const std::optional<PrefValue>& b) {
  return a.has_value() == b.has_value() && (!a || SameValue(*a, *b));
}

TEST(PrefsCrash, AcknowledgedWritesSurviveSigkill) {
  const char* env = std::getenv("KS_PREFS_KILLS");
  const int kills = env ? std::atoi(env) : 50;
  const char* seed_env = std::getenv("KS_PREFS_SEED");
  const unsigned seed = seed_env ? unsigned(std::strtoul(seed_env, nullptr, 10)) : std::random_device{}();
  SCOPED_TRACE(Cat("KS_PREFS_SEED=", seed));
  std::mt19937 rng(seed);

  test::TempDir dir;
  const fs::path file = dir / "prefs.db";
  std::map<std::string, PrefValue> model;  // what the store must hold
  long next = 0, acked_total = 0, in_flight_landed = 0;
  const auto start = std::chrono::steady_clock::now();

  for (int round = 0; round < kills; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      RunWriter(file, next, fds[1]);
    }
    ::close(fds[1]);
    // Mostly short runs, which land in the writer's open and first commits; some long ones
    // that reach WAL checkpoints.
    int us = rng() % 100 < 85 ? int(rng() % 8000) : 8000 + int(rng() % 72000);
    std::this_thread::sleep_for(std::chrono::microseconds(us));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit " << WEXITSTATUS(status) << " in round " << round;

    long n = 0, last = next - 1;
    while (::read(fds[0], &n, sizeof n) == sizeof n) {
      ASSERT_EQ(n, last + 1) << "acks out of order";
      last = n;
      const Write w = NthWrite(n);
      model.insert_or_assign(w.key, w.value);
      ++acked_total;
    }
    ::close(fds[0]);

    const long flight = last + 1;
    const Write pending = NthWrite(flight);
    test::LogCapture log;
    Prefs p(file);
    ASSERT_TRUE(log.Take().empty()) << "reopening after a kill logged a problem, round " << round;
    for (const auto& [key, value] : model) {
      if (key == pending.key) continue;
      ASSERT_TRUE(Same(Read(p, key), value)) << "round " << round << " key " << key << ": got " << Show(Read(p, key))
                                              << ", acknowledged " << Show(value);
    }
    auto old_value = model.count(pending.key) ? std::optional<PrefValue>(model[pending.key]) : std::nullopt;
    auto got = Read(p, pending.key);
    bool landed = Same(got, pending.value);
    ASSERT_TRUE(landed || Same(got, old_value))
        << "round " << round << " in-flight write " << flight << " to " << pending.key << " left " << Show(got)
        << "; expected " << Show(old_value) << " or " << Show(pending.value);
    if (landed) {
      model.insert_or_assign(pending.key, pending.value);
      ++in_flight_landed;
    }
    for (int k = 0; k < 13; ++k) {
      std::string key = "k" + std::to_string(k);
      ASSERT_EQ(p.HasKey(key), model.count(key) == 1) << "round " << round << " key " << key;
    }
    next = flight + 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[ prefs ] %d kills, %ld acknowledged writes, %ld unacknowledged writes found landed, %.1f s\n", kills,
              acked_total, in_flight_landed, seconds);
}

}  // namespace
}  // namespace ks
