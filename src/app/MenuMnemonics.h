// The mnemonics of one menu (or of the menu bar's titles): each text gets the
// first letter not yet taken in that menu, preferring the first letters of
// its words, so that Alt and that letter (on the menu bar) or the letter
// alone (in an open menu) chooses it. Qt reads the letter after "&"; the
// text a user reads, and a screen reader hears, stays as it was.
//
//     MenuMnemonics bar;
//     bar.mark("Modbus Quillon"); // "&Modbus Quillon"
//     bar.mark("Help");           // "&Help"
#pragma once

#include <QSet>
#include <QString>

class MenuMnemonics {
public:
    // `text` with its mnemonic marked (and any "&" of its own doubled); the
    // text unmarked when every letter of it is taken.
    QString mark(const QString& text);

private:
    QSet<QChar> m_taken;
};
