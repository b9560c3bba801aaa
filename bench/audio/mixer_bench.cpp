// Mixer cost: one 1024-frame device buffer at 48 kHz with N looping voices (22050 Hz clips,
// different pitches), mixed; and the headless shortcut that only keeps time for a 1/60 s frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/mixer.h"

namespace {

std::shared_ptr<const ks::AudioClip> Clip() {
  std::vector<float> s(22050);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.05f * std::sin(0.05f * static_cast<float>(i));
  return ks::AudioClip::FromSamples("bench", std::move(s), 1, 22050).clip;
}

void Setup(ks::Mixer& mixer, int voices) {
  auto clip = Clip();
  for (int i = 0; i < voices; ++i) {
    ks::SourceId id = mixer.CreateSource();
    mixer.SetClip(id, clip);
    mixer.SetLoop(id, true);
    mixer.SetPitch(id, 1.0f + 0.1f * static_cast<float>(i));
    mixer.Play(id);
  }
}

void BM_MixBuffer(benchmark::State& state) {
  ks::Mixer mixer(48000);
  Setup(mixer, static_cast<int>(state.range(0)));
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    mixer.Render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024 * state.range(0));
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(4)->Arg(16);

void BM_HeadlessFrame(benchmark::State& state) {
  ks::Mixer mixer(48000);
  Setup(mixer, static_cast<int>(state.range(0)));
  for (auto _ : state) mixer.Advance(800);  // 1/60 s
}
BENCHMARK(BM_HeadlessFrame)->Arg(4)->Arg(16);

}  // namespace
