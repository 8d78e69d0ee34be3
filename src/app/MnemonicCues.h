// Menu mnemonics are underlined only while Alt is held, as desktops do: a
// reader who does not use them is not distracted by them, and one who does
// sees them when reaching for them. A menu opened from the keyboard (Alt and
// a letter) goes on showing its letters while it is open, since the letter
// alone chooses an item there. The application's style is wrapped once in a
// proxy that answers the underline question with the Alt key's state and
// how the menu asking was opened, and an application-wide filter follows
// that key and the menus shown, and repaints the windows when Alt changes.
#pragma once

class MnemonicCues {
public:
    // Idempotent; after the QApplication exists.
    static void install();
    // Whether Alt is held now, as the filter last saw it.
    static bool altHeld();
};
