/*
 * Picks one mnemonic per call from letters and digits, ranking word starts before the rest, and
 * records it lowercased in m_taken so that upper and lower case collide.
 */
#include "app/MenuMnemonics.h"

#include <QList>

QString MenuMnemonics::mark(const QString& text) {
    // Word starts first, then every other letter or digit, in reading order.
    QList<qsizetype> candidates;
    QList<qsizetype> others;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLetterOrNumber()) {
            continue;
        }
        const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
        (wordStart ? candidates : others).append(i);
    }
    candidates += others;

    qsizetype chosen = -1;
    // For "File" and then "Find": F is taken, so Find's only word start fails and the first other
    // letter wins, giving "F&ind".
    for (const qsizetype i : std::as_const(candidates)) {
        const QChar key = text[i].toLower();
        if (!m_taken.contains(key)) {
            m_taken.insert(key);
            chosen = i;
            break;
        }
    }
    QString marked;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == chosen) {
            marked += QLatin1Char('&');
        }
        marked += text[i];
        // Literal ampersands are doubled, so Qt shows them as text and not as a mnemonic.
        if (text[i] == QLatin1Char('&')) {
            marked += QLatin1Char('&');
        }
    }
    return marked;
}
