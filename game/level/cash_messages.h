// The coordinator's messages in all ten languages, one row per message (the table itself is
// in cash_messages.cpp, laid out for translators): the texts of the not-enough-cash panel.
#pragma once
#include "game/level/language_rule.h"

namespace ks {

enum class CashMessage {
  NotEnoughCashTitle,
  NotEnoughCashText,
  Ok,
  Count
};

const LocalizedMessage& Message(CashMessage m);

}  // namespace ks
