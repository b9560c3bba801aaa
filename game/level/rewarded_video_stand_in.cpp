// The stand-in's overlay and countdown, and its two messages in all ten languages (English,
// Russian, Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German; Arabic in
// typing order, shaped for display here). "{0}" in the countdown is the seconds left.
#include "game/level/rewarded_video_stand_in.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/text/arabic_shaper.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "game/level/language_rule.h"

namespace ks {

namespace {

constexpr LocalizedMessage kWatching = {
    /* English    */ "Watching a video",
    /* Russian    */ "Просмотр видео",
    /* Spanish    */ "Viendo un vídeo",
    /* French     */ "Lecture de la vidéo",
    /* Chinese    */ "正在观看视频",
    /* Arabic     */ "جارٍ عرض الفيديو",
    /* Portuguese */ "Assistindo a um vídeo",
    /* Turkish    */ "Video izleniyor",
    /* Japanese   */ "動画を再生中",
    /* German     */ "Video läuft",
};

constexpr LocalizedMessage kRewardIn = {
    /* English    */ "Reward in {0} s",
    /* Russian    */ "Награда через {0} с",
    /* Spanish    */ "Recompensa en {0} s",
    /* French     */ "Récompense dans {0} s",
    /* Chinese    */ "{0} 秒后获得奖励",
    /* Arabic     */ "المكافأة بعد {0} ث",
    /* Portuguese */ "Recompensa em {0} s",
    /* Turkish    */ "Ödül {0} sn sonra",
    /* Japanese   */ "あと{0}秒で報酬を獲得",
    /* German     */ "Belohnung in {0} s",
};

// The message in `language` with "{0}" replaced, shaped when it is Arabic (after the number
// is in, so the shaper orders the whole line).
std::string Localized(const LocalizedMessage& m, const std::string& language, const std::string& arg = {}) {
  const MessageLanguage l = MessageLanguageOf(language);
  std::string s(m[std::size_t(l)]);
  if (const auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, arg);
  return l == MessageLanguage::Arabic ? ArabicShaper::Shape(s) : s;
}

std::string RegionalGlyphs(const std::string& language) {
  switch (MessageLanguageOf(language)) {
    case MessageLanguage::Chinese: return "zh";
    case MessageLanguage::Japanese: return "ja";
    default: return "";
  }
}

UIText& Label(Engine& e, Object* parent, const char* name, float y, int size) {
  Object* o = e.CreateObject(name, parent);
  o->AddComponent<UIRect>()->Anchor({0, 0.5f}, {1, 0.5f}).At({0, y}).Size({-80, 80});
  auto* t = o->AddComponent<UIText>();
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  t->language = RegionalGlyphs(e.device().systemLanguage());
  return *t;
}

}  // namespace

void RewardedVideoStandIn::Reflect(ClassBuilder<RewardedVideoStandIn>& c) {
  c.Field("seconds", &RewardedVideoStandIn::seconds)
      .Field("receiver", &RewardedVideoStandIn::receiver)
      .Op("ShowWrapperRewardedVideo", &RewardedVideoStandIn::ShowWrapperRewardedVideo);
}
KS_DEFINE_COMPONENT(RewardedVideoStandIn)

RewardedVideoStandIn* RewardedVideoStandIn::Play(Engine& engine, Object* receiver) {
  Object* o = engine.CreateObject("RewardedVideoStandIn");
  auto* video = o->AddComponent<RewardedVideoStandIn>();
  video->ShowWrapperRewardedVideo(receiver);
  return video;
}

void RewardedVideoStandIn::ShowWrapperRewardedVideo(Object* target) {
  receiver = target;
  if (!countdown_) BuildOverlay();
  Log::Info("RewardedVideoStandIn: no ad network in this build; a ", seconds, " s countdown stands for the video");
  endsAt_ = engine().time().realtimeExact() + std::max(0.0f, seconds);
  shown_ = -1;
  ShowCountdown(int(std::ceil(std::max(0.0f, seconds))));
}

void RewardedVideoStandIn::Update() {
  if (endsAt_ < 0) return;
  const double left = endsAt_ - engine().time().realtimeExact();
  if (left > kTimeEpsilon) {
    ShowCountdown(int(std::ceil(left - kTimeEpsilon)));
    return;
  }
  Finish();
}

void RewardedVideoStandIn::BuildOverlay() {
  Engine& e = engine();
  // Above every panel of the level, and it takes every touch while it runs.
  auto* canvas = gameObject()->AddComponent<Canvas>();
  canvas->sortingOrder = 1000;
  Object* screen = e.CreateObject("Screen", gameObject());
  screen->AddComponent<UIRect>()->Anchor({0, 0}, {1, 1}).Size({0, 0});
  screen->AddComponent<UIImage>()->color = Color(0.02f, 0.03f, 0.05f, 0.96f);
  const std::string& language = e.device().systemLanguage();
  Label(e, screen, "Title", 50, 44).text = Localized(kWatching, language);
  countdown_ = &Label(e, screen, "Countdown", -40, 32);
}

void RewardedVideoStandIn::ShowCountdown(int secondsLeft) {
  if (secondsLeft == shown_) return;
  shown_ = secondsLeft;
  if (UIText* t = countdown_.get()) t->text = Localized(kRewardIn, engine().device().systemLanguage(), std::to_string(secondsLeft));
}

void RewardedVideoStandIn::Finish() {
  endsAt_ = -1;
  engine().Destroy(gameObject());
  Object* to = receiver.get();
  Component* target = nullptr;
  if (to)
    for (std::size_t i = 0; i < to->componentCount() && !target; ++i) {
      const OpInfo* op = to->componentAt(i)->GetClass().FindOp("RewardAction");
      if (op && op->arg && op->arg->kind == Kind::Bool) target = to->componentAt(i);
    }
  if (!target) {
    link_.Miss("receiver", "the video ended but nobody declares RewardAction(bool) to hear it");
    return;
  }
  link_.Call(target, "RewardAction", Value(true));
}

}  // namespace ks
