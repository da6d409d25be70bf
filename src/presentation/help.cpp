// The help page (F1): how the program estimates pi, where to send comments,
// framed by a yellow box; it waits for a key, which it leaves for the next run.
#include <string>

#include "presentation/author.h"
#include "presentation/presentation.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace tropf {

void HelpPage() {
  // The board's viewport may be in force; the page takes the whole screen.
  ResetViewport();
  SetTextColor(kLightGreen);
  ClearScreen();
  Locate(12);

  const auto line = [](std::string_view text) { PrintText(text, true); };

  line("        --------------Funktionsweise des Tropfmeisters:--------------"_cp437);
  line("");
  line("");
  line("");
  line("  Dieses Brolix-Programm dient dazu die Kreiszahl Pi zu berechnen und"_cp437);
  line("  benutzt dabei das Monte-Carlo Annäherungsverfahren."_cp437);
  line("");
  line("  1. Das Programmm zeichnet ein Quadrat mit Innenkreis."_cp437);
  line("  2. Eine einstellbare Anzahl von Pixeln (=Tropfen) werden mit Hilfe des"_cp437);
  line("     Zufallsgenerators in das Quadrat gesetzt."_cp437);
  line("  3. Das Programm überprüft, ob der gefallene Tropfen im Kreis liegt oder"_cp437);
  line("     außerhalb."_cp437);
  line("      - Tropfenzahl im Kreis = k"_cp437);
  line("      - Zahl der insgesamt gefallenen Tropfen im Quadrat = n"_cp437);
  line("  4. Durch die Formel Pi=4*k/n wird Pi bestimmt."_cp437);
  line("");
  line("  Anmerkung:"_cp437);
  line("  Da es (fast) unmöglich ist, einen 100% Zufallsgenerator auf einem Computer"_cp437);
  line("  zu programmieren, wird es meinem Programm natürlich nicht gelingen die"_cp437);
  line("  Kreistzahl Pi sehr exakt zu bestimmen."_cp437);
  line("  Wenn man genau darauf achtet kann man sogar ein Muster in den (zufällig)"_cp437);
  line("  gesetzten Pixeln erkennen."_cp437);
  line("");
  line("");
  line("  ___________________________________________________________________________"_cp437);
  line("");
  PrintText("    Verbeserungsvorschläge und Kommentare an    :"_cp437, false);
  SetTextColor(kLightBlue);
  line(" " + author::kEmail.str());
  line("");
  SetTextColor(kLightGreen);
  line("    Wennn Sie mehr über die Programmiersprache"_cp437);
  line("    Brolix wissen möchten, dann besuchen Sie"_cp437);
  PrintText("    meine Homepage                              :"_cp437, false);
  SetTextColor(kLightBlue);
  line(" " + author::kHomepage.str());
  SetTextColor(kLightGreen);
  line("  ___________________________________________________________________________"_cp437);
  line("");
  line("");
  line("");
  line("    --------Viel Spaß mit dem Tropfmeister wünscht Zandrilumex ! ---------"_cp437);

  SetTextColor(kYellow);
  DrawBox(4, 12, 626, 478, kYellow);

  // Across the box's bottom edge, on the last row: without a line end, which
  // would scroll the page.
  Locate(60, 30);
  PrintText(" ............. zurück mit beliebiger Taste  "_cp437, false);

  // Only a key going down from now on ends the page; it stays in the buffer.
  SleepSeconds(0);
}

}  // namespace tropf
