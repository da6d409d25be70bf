// The texts that name the program's author and addresses, kept in one place.
// The addresses use reserved domains, so they point at no one.
#pragma once

#include "screen/cp437.h"

namespace tropf::author {

// The subtitle's 21-character credit.
inline constexpr auto kSubtitleCredit = "von Zandrilumex, 2026"_cp437;
// The homepage address (21 characters), in the farewell line and on the help page.
inline constexpr auto kHomepage = "www.tropfmeister.test"_cp437;
// The e-mail address on the help page (15 characters).
inline constexpr auto kEmail = "info@pi.example"_cp437;
// The title screen's credit line (17 characters, a blank at each end).
inline constexpr auto kTitleCredit = " von Zandrilumex "_cp437;

static_assert(kSubtitleCredit.size == 21);
static_assert(kHomepage.size == 21);
static_assert(kEmail.size == 15);
static_assert(kTitleCredit.size == 17);

}  // namespace tropf::author
