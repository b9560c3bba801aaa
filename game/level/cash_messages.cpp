// The coordinator's message table. One block per message; inside a block the ten texts are
// always in this order: English, Russian, Spanish, French, Chinese, Arabic, Portuguese,
// Turkish, Japanese, German. Arabic is written in typing order; the game shapes it for
// display. Rows stay in the order of CashMessage (checked when this file compiles).
#include "game/level/cash_messages.h"

#include <iterator>

namespace ks {
namespace {

struct Row {
  CashMessage id;
  LocalizedMessage texts;
};

constexpr Row kRows[] = {
    {CashMessage::NotEnoughCashTitle,
     {
         /* English    */ "Not Enough Cash",
         /* Russian    */ "Недостаточно денег",
         /* Spanish    */ "Dinero insuficiente",
         /* French     */ "Pas assez d'argent",
         /* Chinese    */ "现金不足",
         /* Arabic     */ "النقود غير كافية",
         /* Portuguese */ "Dinheiro insuficiente",
         /* Turkish    */ "Yetersiz Para",
         /* Japanese   */ "お金が足りません",
         /* German     */ "Nicht genug Geld",
     }},
    {CashMessage::NotEnoughCashText,
     {
         /* English    */ "You need more cash for this. Complete levels to earn more.",
         /* Russian    */ "Для этого нужно больше денег. Проходите уровни, чтобы заработать ещё.",
         /* Spanish    */ "Necesitas más dinero para esto. Completa niveles para ganar más.",
         /* French     */ "Il vous faut plus d'argent pour cela. Terminez des niveaux pour en gagner davantage.",
         /* Chinese    */ "你需要更多现金才能这样做。完成关卡即可赚取更多现金。",
         /* Arabic     */ "تحتاج إلى مزيد من النقود لهذا. أكمل المراحل لتكسب المزيد.",
         /* Portuguese */ "Você precisa de mais dinheiro para isso. Complete fases para ganhar mais.",
         /* Turkish    */ "Bunun için daha fazla paraya ihtiyacın var. Daha fazla kazanmak için bölümleri tamamla.",
         /* Japanese   */ "もっとお金が必要です。ステージをクリアして稼ぎましょう。",
         /* German     */ "Dafür brauchst du mehr Geld. Schließe Level ab, um mehr zu verdienen.",
     }},
    {CashMessage::Ok,
     {
         /* English    */ "OK",
         /* Russian    */ "ОК",
         /* Spanish    */ "Aceptar",
         /* French     */ "OK",
         /* Chinese    */ "确定",
         /* Arabic     */ "حسنًا",
         /* Portuguese */ "OK",
         /* Turkish    */ "Tamam",
         /* Japanese   */ "OK",
         /* German     */ "OK",
     }},
};

constexpr bool InOrder() {
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    if (std::size_t(kRows[i].id) != i) return false;
  return std::size(kRows) == std::size_t(CashMessage::Count);
}
static_assert(InOrder(), "one row per CashMessage, in enum order");

}  // namespace

const LocalizedMessage& Message(CashMessage m) { return kRows[std::size_t(m)].texts; }

}  // namespace ks
